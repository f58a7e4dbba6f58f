#include "interchange/ImportPlanner.h"

#include "core/engine/Database.h"
#include "core/engine/Sqlite.h"
#include "core/engine/TextFolding.h"
#include "core/engine/YearlessDate.h"
#include "interchange/ContactFields.h"
#include "interchange/formats/VCardWriter.h"

#include <QUuid>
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

bool hasCardUids(sqlite3 *db)
{
    return sql::scalar(
               db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'MvCardUids'"))
               .toInt()
        > 0;
}

// Memvora's own export gives a person a UID made from its row, which another book gives to
// another person: only the UIDs other programs gave their cards are kept.
bool keepsUid(const ContactRecord &record)
{
    if (record.uid.isEmpty())
        return false;
    const QString uuid =
        record.uid.startsWith(QLatin1String("urn:uuid:"), Qt::CaseInsensitive) ? record.uid.mid(9) : QString();
    return uuid.isEmpty() || QUuid::fromString(uuid).version() != QUuid::Sha1;
}

namespace {

bool isPhoneField(int field)
{
    const ContactField &f = contactFields()[field];
    return f.member == &ContactRecord::homePhone || f.member == &ContactRecord::mobilePhone
        || f.member == &ContactRecord::workPhone || f.member == &ContactRecord::carPhone
        || f.member == &ContactRecord::faxNumberHome || f.member == &ContactRecord::faxNumberWork;
}

// The fields whose values a known person's card replaces when it brings new ones: the ways to
// reach them, which change over the years.
bool isContactField(int field)
{
    return isPhoneField(field) || contactFields()[field].member == &ContactRecord::emailAddress;
}

// A field's value as two cards are compared by it: phone numbers by their digits, other texts
// with case, accents and blanks folded; 0 when empty.
quint64 compareValue(int field, const QString &text)
{
    return isPhoneField(field) ? hashed(phoneDigits(text)) : hashed(TextFolding::fold(text.simplified()));
}

// An occasion's kind and day, for telling whether two cards give one person different days.
struct DatedKind {
    quint64 kind;
    PartialDate date;
};

// Two days of one occasion differ unless month and day agree, and the years too where both know it.
bool sameDay(const PartialDate &a, const PartialDate &b)
{
    return a.month == b.month && a.day == b.day && (!a.hasYear() || !b.hasYear() || a.year == b.year);
}

} // namespace

// A person as far as matching and completing needs: who they are reached by, which fields hold
// a value and which occasions they have.
struct ImportPlanner::Known {
    quint64 email = 0;
    QVarLengthArray<quint64, 2> phones; // their digits
    quint32 filled = 0; // a bit per contactFields() index
    QVarLengthArray<quint64, 2> occasions;
    QVarLengthArray<quint64, 32> values; // per contactFields() index, as compareValue() gives it
    QVarLengthArray<DatedKind, 2> dates; // the occasions' kinds with their days

    void setValue(int field, const QString &text)
    {
        if (values.size() < contactFields().size())
            values.resize(contactFields().size());
        values[field] = compareValue(field, text);
        if (values[field])
            filled |= 1u << field;
    }
    void addDate(const ContactOccasion &occasion)
    {
        dates.append({hashed(occasion.kind.trimmed().toCaseFolded()), occasion.date});
    }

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
        m_bookIds << names.column(0).toLongLong();
        name.firstName = names.column(1).toString();
        name.lastName = names.column(2).toString();
        m_byName.insert(hashed(nameKey(name)), names.column(0).toLongLong());
    }

    if (hasCardUids(handle)) {
        sql::Statement uids(handle,
                            QStringLiteral("SELECT u.Uid, u.NameID FROM MvCardUids u JOIN TblNameAddress n "
                                           "ON n.NameID = u.NameID"));
        while (uids.step())
            m_byCardUid.insert(uids.column(0).toString(), uids.column(1).toLongLong());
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

// The book asks every person for a first name, and a card may have none: a company's card
// (whose formatted name is the company's) is filed by the company's name, a card with only a
// last name by that one name. The schema upgrade mends rows stored without one the same way.
void ImportPlanner::giveFirstName(ContactRecord &record) const
{
    if (hasText(record.firstName))
        return;
    if (hasText(record.companyName)) {
        record.firstName = record.companyName.trimmed();
        return;
    }
    record.firstName = record.lastName.trimmed();
    // A name too long for the first name stays whole in the last name too.
    const QList<ContactField> &fields = contactFields();
    int firstNameSize = 0;
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].member == &ContactRecord::firstName)
            firstNameSize = m_fieldSizes[i];
    if (firstNameSize == 0 || record.firstName.size() <= firstNameSize)
        record.lastName.clear();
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
            known.setValue(i, record.*fields[i].member);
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
        if (!date.isValid())
            continue;
        const QString kind = occasions.column(1).toString();
        known.occasions.append(occasionKey(kind, date.month(), date.day()));
        const int year = date.year() == YearlessDate::placeholderYear ? 0 : date.year();
        known.addDate({{year, date.month(), date.day()}, kind, {}, 0});
    }
    occasions.reset();
    return known;
}

// Whether a card can be of the person: every field it gives is empty in the book or the same,
// and no occasion of one kind falls on another day.
bool ImportPlanner::fitsWith(const Known &known, const ContactRecord &record)
{
    const QList<ContactField> &fields = contactFields();
    for (int i = 0; i < fields.size() && i < known.values.size(); ++i) {
        const quint64 value = compareValue(i, record.*fields[i].member);
        if (value && known.values[i] && value != known.values[i])
            return false;
    }
    for (const ContactOccasion &occasion : record.occasions) {
        const quint64 kind = hashed(occasion.kind.trimmed().toCaseFolded());
        for (const DatedKind &dated : known.dates)
            if (dated.kind == kind && !sameDay(dated.date, occasion.date))
                return false;
    }
    return true;
}

bool ImportPlanner::sameBirthday(const Known &known, const ContactRecord &record)
{
    const quint64 birthday = hashed(QString::fromLatin1(birthdayKind).toCaseFolded());
    for (const ContactOccasion &occasion : record.occasions) {
        if (hashed(occasion.kind.trimmed().toCaseFolded()) != birthday)
            continue;
        for (const DatedKind &dated : known.dates)
            if (dated.kind == birthday && sameDay(dated.date, occasion.date))
                return true;
    }
    return false;
}

qint64 ImportPlanner::personOfUid(const QString &uid)
{
    if (!uid.startsWith(QLatin1String("urn:uuid:"), Qt::CaseInsensitive) || m_bookIds.isEmpty())
        return 0;
    if (m_byUid.isEmpty()) {
        m_byUid.reserve(m_bookIds.size());
        for (const qint64 nameId : std::as_const(m_bookIds))
            m_byUid.insert(VCardWriter::personUid(nameId), nameId);
    }
    return m_byUid.value(uid.toLower());
}

ImportPlanner::Found ImportPlanner::findDuplicate(const ContactRecord &record, quint64 key)
{
    // Of the people of that name, the one the strongest rule finds; of two alike, the one met
    // first (the values of a key come newest first).
    Found found;
    const qint64 exported = personOfUid(record.uid);
    for (auto it = m_byName.constFind(key); it != m_byName.constEnd() && it.key() == key; ++it) {
        const Known &known = load(it.value());
        found.namesake = it.value();
        Match match = fitsWith(known, record) ? Match::Fits
            : sameBirthday(known, record)     ? Match::SameBirthday
            : known.reachedAs(record)         ? Match::Reached
                                              : Match::None;
        // Of namesakes the card could each be, the one whose UID it carries.
        if (match != Match::None && it.value() == exported)
            match = Match::Uid;
        if (match != Match::None && match >= found.match) {
            found.match = match;
            found.target = it.value();
        }
    }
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
    giveFirstName(record);
    cutToSize(record, entry.warnings);
    prepareOccasions(record, planned.occasionDates, entry.warnings);

    const qint64 imported = record.uid.isEmpty() ? 0 : m_byCardUid.value(record.uid);
    const Found found = imported ? Found {imported, Match::Uid, 0} : findDuplicate(record, hashed(nameKey(record)));
    if (const qint64 target = found.target) {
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
            } else if (found.match == Match::SameBirthday && isContactField(i) && known->values.size() > i
                       && compareValue(i, record.*fields[i].member)
                       && compareValue(i, record.*fields[i].member) != known->values[i]) {
                // Known by their birthday, with a new address or number: the old one is kept in
                // the notes.
                planned.replacedIndexes << i;
                entry.fieldsReplaced << QLatin1String(fields[i].caption);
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
        entry.action = planned.fieldIndexes.isEmpty() && planned.replacedIndexes.isEmpty() && newOccasions.isEmpty()
            ? ImportEntry::Action::Skip
            : ImportEntry::Action::AddToExisting;
    } else if (found.namesake) {
        // Of the same name but told apart by their details (another birthday): added, and said.
        entry.possibleDuplicateOf = found.namesake;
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
    if (keepsUid(record))
        m_byCardUid.insert(record.uid, nameId);
    // What is in the book is read again from it when the person is met again.
    if (written) {
        m_known.remove(nameId);
        return;
    }
    Known &known = m_known[nameId];
    const QList<ContactField> &fields = contactFields();
    if (entry.action == ImportEntry::Action::Add) {
        for (int i = 0; i < fields.size(); ++i)
            known.setValue(i, record.*fields[i].member);
        known.email = emailHash(record.emailAddress);
        known.addPhonesOf(record);
    } else {
        // Only the fields filled in or replaced are the person's now.
        ContactRecord added;
        for (const QList<int> *indexes : {&planned.fieldIndexes, &planned.replacedIndexes}) {
            for (int i : *indexes) {
                known.setValue(i, record.*fields[i].member);
                added.*fields[i].member = record.*fields[i].member;
            }
        }
        if (!added.emailAddress.isEmpty())
            known.email = emailHash(added.emailAddress);
        known.addPhonesOf(added);
    }
    for (const ContactOccasion &occasion : record.occasions) {
        known.occasions.append(occasionKey(occasion));
        known.addDate(occasion);
    }
}

} // namespace mv::interchange
