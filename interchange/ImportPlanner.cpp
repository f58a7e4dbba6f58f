#include "interchange/ImportPlanner.h"

#include "core/engine/Database.h"
#include "core/engine/Sqlite.h"
#include "core/engine/YearlessDate.h"
#include "interchange/ContactFields.h"

namespace mv::interchange {

// A person as far as matching and completing needs: who they are reached by, which fields hold
// a value and which occasions they have.
struct ImportPlanner::Known {
    QString email; // lower case
    QStringList phones; // digits
    quint32 filled = 0; // a bit per contactFields() index
    QList<OccasionKey> occasions;

    void addPhonesOf(const ContactRecord &record)
    {
        for (const QString *number : {&record.homePhone, &record.faxNumberHome, &record.mobilePhone, &record.workPhone,
                                      &record.faxNumberWork, &record.carPhone}) {
            const QString digits = phoneDigits(*number);
            if (!digits.isEmpty() && !phones.contains(digits))
                phones << digits;
        }
    }
    bool reachedAs(const ContactRecord &record) const
    {
        const QString otherEmail = record.emailAddress.trimmed().toLower();
        if (!email.isEmpty() && email == otherEmail)
            return true;
        for (const QString *number : {&record.homePhone, &record.faxNumberHome, &record.mobilePhone, &record.workPhone,
                                      &record.faxNumberWork, &record.carPhone}) {
            const QString digits = phoneDigits(*number);
            if (!digits.isEmpty() && phones.contains(digits))
                return true;
        }
        return false;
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

ImportPlanner::ImportPlanner(Database &db) : m_db(db), m_statements(std::make_unique<Statements>())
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
        name.firstName = names.column(1).toString();
        name.lastName = names.column(2).toString();
        m_byName[nameKey(name)] << names.column(0).toLongLong();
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

ImportPlanner::OccasionKey ImportPlanner::occasionKey(const ContactOccasion &occasion)
{
    return {occasion.kind.trimmed().toCaseFolded(), occasion.date.month, occasion.date.day};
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
    QList<OccasionKey> keys;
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
        const OccasionKey key = occasionKey(occasion);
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
    std::shared_ptr<Known> &known = m_known[nameId];
    if (known)
        return *known;
    known = std::make_shared<Known>();
    ContactRecord record;
    sql::Statement &person = m_statements->person;
    person.reset();
    person.bind(1, nameId);
    if (person.step()) {
        const QList<ContactField> &fields = contactFields();
        for (int i = 0; i < fields.size(); ++i) {
            record.*fields[i].member = person.column(i).toString();
            if (hasText(record.*fields[i].member))
                known->filled |= 1u << i;
        }
    }
    person.reset();
    known->email = record.emailAddress.trimmed().toLower();
    known->addPhonesOf(record);

    sql::Statement &occasions = m_statements->occasions;
    occasions.reset();
    occasions.bind(1, nameId);
    while (occasions.step()) {
        const QDate date = QDate::fromString(occasions.column(0).toString().left(10), Qt::ISODate);
        if (date.isValid())
            known->occasions << OccasionKey {occasions.column(1).toString().trimmed().toCaseFolded(), date.month(),
                                             date.day()};
    }
    occasions.reset();
    return *known;
}

qint64 ImportPlanner::findDuplicate(const ContactRecord &record, const QString &key)
{
    const auto candidates = m_byName.constFind(key);
    if (candidates == m_byName.constEnd())
        return 0;
    for (qint64 nameId : *candidates)
        if (load(nameId).reachedAs(record))
            return nameId;
    return 0;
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

    const QString key = nameKey(record);
    if (const qint64 target = findDuplicate(record, key)) {
        const Known *known = m_known.value(target).get();
        planned.target = target;
        // A person added earlier by this same file has no row yet while the preview runs.
        entry.existingNameId = target > 0 ? target : 0;
        entry.duplicateInFile = m_addedHere.contains(target);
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

void ImportPlanner::settle(const PlannedPerson &planned, qint64 nameId)
{
    const ImportEntry &entry = planned.entry;
    const ContactRecord &record = entry.record;
    Known *known = nullptr;
    if (entry.action == ImportEntry::Action::Add) {
        auto added = std::make_shared<Known>();
        known = added.get();
        m_known.insert(nameId, added);
        m_addedHere.insert(nameId);
        m_byName[nameKey(record)] << nameId;
        const QList<ContactField> &fields = contactFields();
        for (int i = 0; i < fields.size(); ++i)
            if (hasText(record.*fields[i].member))
                known->filled |= 1u << i;
        known->email = record.emailAddress.trimmed().toLower();
        known->addPhonesOf(record);
    } else {
        known = m_known.value(planned.target).get();
        if (!known)
            return;
        for (int i : planned.fieldIndexes)
            known->filled |= 1u << i;
        if (known->email.isEmpty())
            known->email = record.emailAddress.trimmed().toLower();
        // Only the numbers written in are the person's now.
        ContactRecord added;
        const QList<ContactField> &fields = contactFields();
        for (int i : planned.fieldIndexes)
            added.*fields[i].member = record.*fields[i].member;
        known->addPhonesOf(added);
    }
    for (const ContactOccasion &occasion : record.occasions)
        known->occasions << occasionKey(occasion);
}

} // namespace mv::interchange
