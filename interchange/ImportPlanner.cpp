#include "interchange/ImportPlanner.h"

#include "core/engine/Database.h"
#include "core/engine/Sqlite.h"
#include "core/engine/YearlessDate.h"
#include "interchange/ContactFields.h"

#include <QVarLengthArray>

namespace mv::interchange {

namespace {

// Texts are kept as 64-bit hashes of what is compared: a file of a few hundred thousand people
// is matched without holding their texts.
quint64 hashed(QStringView text) { return text.isEmpty() ? 0 : qHash(text, size_t(0x9e3779b97f4a7c15ull)) | 1; }

quint64 emailHash(const QString &email) { return hashed(email.trimmed().toLower()); }

template<typename F> void forEachPhone(const ContactRecord &record, F &&f)
{
    for (const QString *number : {&record.homePhone, &record.faxNumberHome, &record.mobilePhone, &record.workPhone,
                                  &record.faxNumberWork, &record.carPhone}) {
        if (const quint64 digits = hashed(phoneDigits(*number)))
            f(digits);
    }
}

} // namespace

// A person as far as matching and completing needs: who they are reached by, which fields hold
// a value and which occasions they have.
struct ImportPlanner::Known {
    quint64 email = 0;
    QVarLengthArray<quint64, 2> phones; // their digits
    quint32 filled = 0; // a bit per contactFields() index
    QVarLengthArray<quint64, 2> occasions;

    void addPhonesOf(const ContactRecord &record)
    {
        forEachPhone(record, [this](quint64 digits) {
            if (!phones.contains(digits))
                phones.append(digits);
        });
    }
    bool reachedAs(const ContactRecord &record) const
    {
        if (email && email == emailHash(record.emailAddress))
            return true;
        bool found = false;
        forEachPhone(record, [&](quint64 digits) { found = found || phones.contains(digits); });
        return found;
    }
};

struct ImportPlanner::Statements {
    sql::Statement person;
    sql::Statement occasions;
};

namespace {

int columnSize(const QList<FieldInfo> &fields, const QString &column)
{
    for (const FieldInfo &field : fields)
        if (field.name.compare(column, Qt::CaseInsensitive) == 0)
            return field.type == DataType::Text ? field.size : 0;
    return 0;
}

// Cut to `size` characters, never between the two halves of a character outside the basic plane.
QString cut(const QString &text, int size)
{
    int end = size;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

QString cutWarning(const QString &caption, int size)
{
    return QStringLiteral("%1 cut to %2 characters").arg(caption).arg(size);
}

} // namespace

ImportPlanner::ImportPlanner(Database &db) : m_statements(std::make_unique<Statements>())
{
    const QList<FieldInfo> people = db.tableFields(QStringLiteral("TblNameAddress"));
    for (const ContactField &field : contactFields())
        m_fieldSizes << columnSize(people, QLatin1String(field.column));
    const QList<FieldInfo> occasions = db.tableFields(QStringLiteral("TblSpecOccDetails"));
    m_occasionSize = columnSize(occasions, QStringLiteral("Occasion"));
    m_occasionNotesSize = columnSize(occasions, QStringLiteral("Notes"));

    sqlite3 *handle = db.handle();
    sql::Statement kinds(handle, QStringLiteral("SELECT [Desc] FROM TblLkpOccPreRel WHERE Id = 'O' ORDER BY LkpID"));
    while (kinds.step()) {
        const QString kind = kinds.column(0).toString();
        if (!m_occasionKinds.contains(kind.toCaseFolded()))
            m_occasionKinds.insert(kind.toCaseFolded(), kind);
    }

    sql::Statement names(handle, QStringLiteral("SELECT NameID, FirstName, LastName FROM TblNameAddress"));
    ContactRecord name;
    while (names.step()) {
        m_lastInBook = std::max(m_lastInBook, names.column(0).toLongLong());
        name.firstName = names.column(1).toString();
        name.lastName = names.column(2).toString();
        m_byName.insert(hashed(nameKey(name)), names.column(0).toLongLong());
    }

    QStringList columns;
    for (const ContactField &field : contactFields())
        columns << QLatin1String(field.column);
    m_statements->person = sql::Statement(
        handle,
        QStringLiteral("SELECT %1 FROM TblNameAddress WHERE NameID = ?1").arg(columns.join(QStringLiteral(", "))));
    m_statements->occasions = sql::Statement(
        handle, QStringLiteral("SELECT DateToRemember, Occasion FROM TblSpecOccDetails WHERE NameID = ?1"));
}

ImportPlanner::~ImportPlanner() = default;

quint64 ImportPlanner::occasionKey(const QString &kind, int month, int day)
{
    return hashed(kind.trimmed().toCaseFolded() + QChar(0x1f) + QString::number(month * 100 + day));
}

quint64 ImportPlanner::occasionKey(const ContactOccasion &occasion)
{
    return occasionKey(occasion.kind, occasion.date.month, occasion.date.day);
}

void ImportPlanner::cutToSize(ContactRecord &record, QStringList &warnings) const
{
    const QList<ContactField> &fields = contactFields();
    for (int i = 0; i < fields.size(); ++i) {
        QString &value = record.*fields[i].member;
        const int size = m_fieldSizes[i];
        if (size > 0 && value.size() > size) {
            value = cut(value, size);
            warnings << cutWarning(QLatin1String(fields[i].caption), size);
        }
    }
}

void ImportPlanner::prepareOccasions(ContactRecord &record, QList<QDate> &dates, QStringList &warnings) const
{
    QList<ContactOccasion> kept;
    QList<quint64> keys;
    for (ContactOccasion occasion : std::as_const(record.occasions)) {
        occasion.kind = occasion.kind.trimmed();
        const QDate date = !occasion.date.isValid() ? QDate()
            : occasion.date.hasYear()               ? QDate(occasion.date.year, occasion.date.month, occasion.date.day)
                                                    : YearlessDate::make(occasion.date.month, occasion.date.day);
        if (!date.isValid()) {
            warnings << QStringLiteral("%1 left out: its date is not a day of the year")
                            .arg(occasion.kind.isEmpty() ? QStringLiteral("an occasion") : occasion.kind);
            continue;
        }
        // The book's own spelling of a kind it knows, so that the occasion lists group them.
        occasion.kind = m_occasionKinds.value(occasion.kind.toCaseFolded(), occasion.kind);
        if (m_occasionSize > 0 && occasion.kind.size() > m_occasionSize) {
            occasion.kind = cut(occasion.kind, m_occasionSize);
            warnings << cutWarning(QStringLiteral("occasion"), m_occasionSize);
        }
        if (m_occasionNotesSize > 0 && occasion.notes.size() > m_occasionNotesSize) {
            occasion.notes = cut(occasion.notes, m_occasionNotesSize);
            warnings << cutWarning(QStringLiteral("occasion notes"), m_occasionNotesSize);
        }
        // A card that gives the same day twice (a birthday as BDAY and again as a labelled date).
        const quint64 key = occasionKey(occasion);
        if (keys.contains(key))
            continue;
        keys << key;
        kept << occasion;
        dates << date;
    }
    record.occasions = kept;
}

ImportPlanner::Known &ImportPlanner::load(qint64 nameId)
{
    const auto cached = m_known.find(nameId);
    if (cached != m_known.end())
        return *cached;
    Known &known = m_known[nameId];
    ContactRecord record;
    sql::Statement &person = m_statements->person;
    person.reset();
    person.bind(1, nameId);
    if (person.step()) {
        const QList<ContactField> &fields = contactFields();
        for (int i = 0; i < fields.size(); ++i) {
            record.*fields[i].member = person.column(i).toString();
            if (hasText(record.*fields[i].member))
                known.filled |= 1u << i;
        }
    }
    person.reset();
    known.email = emailHash(record.emailAddress);
    known.addPhonesOf(record);

    sql::Statement &occasions = m_statements->occasions;
    occasions.reset();
    occasions.bind(1, nameId);
    while (occasions.step()) {
        const QDate date = QDate::fromString(occasions.column(0).toString().left(10), Qt::ISODate);
        if (date.isValid())
            known.occasions.append(occasionKey(occasions.column(1).toString(), date.month(), date.day()));
    }
    occasions.reset();
    return known;
}

qint64 ImportPlanner::findDuplicate(const ContactRecord &record, quint64 key)
{
    // The person met first: the values of a key come newest first.
    qint64 found = 0;
    for (auto it = m_byName.constFind(key); it != m_byName.constEnd() && it.key() == key; ++it)
        if (load(it.value()).reachedAs(record))
            found = it.value();
    return found;
}

bool ImportPlanner::plan(ContactRecord record, PlannedPerson &planned, ReadProblem &problem)
{
    planned = PlannedPerson();
    if (!hasText(record.firstName) && !hasText(record.lastName) && !hasText(record.companyName)) {
        problem = {record.sourceLine, QStringLiteral("no name or company")};
        return false;
    }
    ImportEntry &entry = planned.entry;
    entry.warnings = record.notices;
    cutToSize(record, entry.warnings);
    prepareOccasions(record, planned.occasionDates, entry.warnings);

    if (const qint64 target = findDuplicate(record, hashed(nameKey(record)))) {
        const Known *known = &load(target);
        planned.target = target;
        // A person added earlier by this same file has no row yet while the preview runs.
        entry.existingNameId = target > 0 ? target : 0;
        entry.duplicateInFile = target < 0 || target > m_lastInBook;
        const QList<ContactField> &fields = contactFields();
        for (int i = 0; i < fields.size(); ++i) {
            if (!(known->filled & (1u << i)) && hasText(record.*fields[i].member)) {
                planned.fieldIndexes << i;
                entry.fieldsAdded << QLatin1String(fields[i].caption);
            }
        }
        QList<ContactOccasion> newOccasions;
        QList<QDate> newDates;
        for (int i = 0; i < record.occasions.size(); ++i) {
            if (!known->occasions.contains(occasionKey(record.occasions[i]))) {
                newOccasions << record.occasions[i];
                newDates << planned.occasionDates[i];
            }
        }
        record.occasions = newOccasions;
        planned.occasionDates = newDates;
        entry.action = planned.fieldIndexes.isEmpty() && newOccasions.isEmpty() ? ImportEntry::Action::Skip
                                                                                : ImportEntry::Action::AddToExisting;
    }
    entry.occasionsAdded = int(record.occasions.size());
    entry.record = std::move(record);
    return true;
}

void ImportPlanner::settle(const PlannedPerson &planned, qint64 nameId, bool written)
{
    const ImportEntry &entry = planned.entry;
    const ContactRecord &record = entry.record;
    if (entry.action == ImportEntry::Action::Add) {
        m_byName.insert(hashed(nameKey(record)), nameId);
    }
    // What is in the book is read again from it when the person is met again.
    if (written) {
        m_known.remove(nameId);
        return;
    }
    Known &known = m_known[nameId];
    if (entry.action == ImportEntry::Action::Add) {
        const QList<ContactField> &fields = contactFields();
        for (int i = 0; i < fields.size(); ++i)
            if (hasText(record.*fields[i].member))
                known.filled |= 1u << i;
        known.email = emailHash(record.emailAddress);
        known.addPhonesOf(record);
    } else {
        // Only the fields filled in are the person's now.
        ContactRecord added;
        const QList<ContactField> &fields = contactFields();
        for (int i : planned.fieldIndexes) {
            known.filled |= 1u << i;
            added.*fields[i].member = record.*fields[i].member;
        }
        if (!known.email)
            known.email = emailHash(added.emailAddress);
        known.addPhonesOf(added);
    }
    for (const ContactOccasion &occasion : record.occasions)
        known.occasions.append(occasionKey(occasion));
}

} // namespace mv::interchange
