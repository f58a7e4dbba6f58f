#include "addressbook/NameTreeModel.h"

#include "core/engine/Database.h"
#include "core/engine/Recordset.h"
#include "core/engine/TextFolding.h"
#include "resources/icons/Icons.h"

#include <algorithm>

namespace mv {

namespace {

constexpr int kLetters = 26;
// The internal id of an index: the root, a letter, or a person of letter L (kPersonOf + L).
constexpr quintptr kRootId = 0;
constexpr quintptr kLetterId = 1;
constexpr quintptr kPersonOf = 2;

const QString kRootKey = QStringLiteral("Root");

// A letter's people in order: by their texts with case and accents folded (the texts' sort
// keys), then exactly, then by NameID, so that two people of the same name always stand in the
// same order.
struct Ordered {
    const QString &key;
    const QString &text;
    qint64 nameId;
};

bool before(const Ordered &a, const Ordered &b)
{
    if (const int byFold = TextFolding::compareKeys(a.key, b.key))
        return byFold < 0;
    if (const int exactly = a.text.compare(b.text))
        return exactly < 0;
    return a.nameId < b.nameId;
}

// The texts of personText() as SQLite makes them while it reads the people, so that each
// person's text is one string from the start. A missing name counts as an empty one.
QString textColumn(NameOrder order)
{
    return order == NameOrder::LastName ? QStringLiteral("IFNULL(LastName, '') || ', ' || IFNULL(FirstName, '')")
                                        : QStringLiteral("IFNULL(FirstName, '') || ' ' || IFNULL(LastName, '')");
}

} // namespace

NameTreeModel::NameTreeModel(QObject *parent)
    : QAbstractItemModel(parent),
      m_openIcon(Icons::get(QStringLiteral("Open"))),
      m_closedIcon(Icons::get(QStringLiteral("Closed"))),
      m_leafIcon(Icons::get(QStringLiteral("Leaf")))
{}

QString NameTreeModel::personText(NameOrder order, const QString &firstName, const QString &lastName)
{
    return order == NameOrder::LastName ? lastName + QStringLiteral(", ") + firstName
                                        : firstName + QLatin1Char(' ') + lastName;
}

QString NameTreeModel::personKey(qint64 nameId)
{
    return QLatin1Char('\'') + QString::number(nameId) + QLatin1Char('\'');
}

std::optional<qint64> NameTreeModel::nameIdOfKey(const QString &key)
{
    if (key.size() < 3 || !key.startsWith(QLatin1Char('\'')) || !key.endsWith(QLatin1Char('\'')))
        return std::nullopt;
    bool ok = false;
    const qint64 nameId = key.mid(1, key.size() - 2).toLongLong(&ok);
    return ok ? std::optional<qint64>(nameId) : std::nullopt;
}

// ---- filling the tree ------------------------------------------------------------------------

void NameTreeModel::load(Database &db, NameOrder order)
{
    struct Entry {
        QString key;
        Person person;
    };
    std::array<std::vector<Entry>, kLetters> groups;
    {
        std::unique_ptr<Recordset> names = db.openRecordset(
            QStringLiteral("SELECT NameID, %1 FROM TblNameAddress").arg(textColumn(order)), RecordsetType::Snapshot);
        if (names->recordCount() > 0) {
            for (names->moveFirst(); !names->eof(); names->moveNext()) {
                QString text = names->value(1).toString();
                // The text begins with the name that files the person: its initial is theirs.
                const QChar letter = TextFolding::initialLetter(text);
                if (letter.isNull())
                    continue;
                QString key = TextFolding::sortKey(text);
                groups[letter.unicode() - 'A'].push_back(
                    {std::move(key), Person {names->value(0).toLongLong(), std::move(text)}});
            }
        }
        names->close();
    }
    for (auto &group : groups)
        std::sort(group.begin(), group.end(), [](const Entry &a, const Entry &b) {
            return before({a.key, a.person.text, a.person.nameId}, {b.key, b.person.text, b.person.nameId});
        });

    beginResetModel();
    m_order = order;
    for (int letter = 0; letter < kLetters; ++letter) {
        std::vector<Person> &people = m_people[letter];
        people.clear();
        people.shrink_to_fit();
        people.reserve(groups[letter].size());
        for (Entry &entry : groups[letter])
            people.push_back(std::move(entry.person));
        groups[letter] = {};
    }
    m_letterOpen.fill(false);
    m_rootOpen = false;
    endResetModel();
}

void NameTreeModel::clear(NameOrder order)
{
    beginResetModel();
    m_order = order;
    for (auto &people : m_people)
        people = {};
    m_letterOpen.fill(false);
    m_rootOpen = false;
    endResetModel();
}

QModelIndex NameTreeModel::addPerson(qint64 nameId, const QString &firstName, const QString &lastName)
{
    if (const QModelIndex existing = indexOfKey(personKey(nameId)); existing.isValid())
        return existing;
    const QChar initial = TextFolding::initialLetter(m_order == NameOrder::LastName ? lastName : firstName);
    if (initial.isNull())
        return {};
    const int letter = initial.unicode() - 'A';
    Person person {nameId, personText(m_order, firstName, lastName)};
    const QString key = TextFolding::sortKey(person.text);
    std::vector<Person> &people = m_people[letter];
    const auto place =
        std::upper_bound(people.begin(), people.end(), person, [&](const Person &added, const Person &p) {
            return before({key, added.text, added.nameId}, {TextFolding::sortKey(p.text), p.text, p.nameId});
        });
    const int row = int(place - people.begin());
    beginInsertRows(letterIndex(initial), row, row);
    people.insert(place, std::move(person));
    endInsertRows();
    return personIndex(letter, row);
}

bool NameTreeModel::removePerson(qint64 nameId)
{
    for (int letter = 0; letter < kLetters; ++letter) {
        std::vector<Person> &people = m_people[letter];
        const auto found =
            std::find_if(people.begin(), people.end(), [nameId](const Person &p) { return p.nameId == nameId; });
        if (found == people.end())
            continue;
        const int row = int(found - people.begin());
        beginRemoveRows(letterIndex(QChar(char16_t('A' + letter))), row, row);
        people.erase(found);
        endRemoveRows();
        return true;
    }
    return false;
}

void NameTreeModel::setExpanded(const QModelIndex &index, bool expanded)
{
    switch (kindOf(index)) {
    case Kind::Root: m_rootOpen = expanded; break;
    case Kind::Letter: m_letterOpen[index.row()] = expanded; break;
    case Kind::Person: return;
    }
    Q_EMIT dataChanged(index, index, {Qt::DecorationRole});
}

// ---- finding nodes ---------------------------------------------------------------------------

QModelIndex NameTreeModel::rootIndex() const { return createIndex(0, 0, kRootId); }

QModelIndex NameTreeModel::letterIndex(QChar letter) const
{
    const char16_t u = letter.unicode();
    if (u < 'A' || u > 'Z')
        return {};
    return createIndex(u - 'A', 0, kLetterId);
}

QModelIndex NameTreeModel::personIndex(int letter, int row) const
{
    return createIndex(row, 0, kPersonOf + quintptr(letter));
}

QModelIndex NameTreeModel::indexOfKey(const QString &key) const
{
    if (key == kRootKey)
        return rootIndex();
    if (key.size() == 1)
        return letterIndex(key[0]);
    const std::optional<qint64> nameId = nameIdOfKey(key);
    if (!nameId)
        return {};
    for (int letter = 0; letter < kLetters; ++letter) {
        const std::vector<Person> &people = m_people[letter];
        for (std::size_t row = 0; row < people.size(); ++row)
            if (people[row].nameId == *nameId)
                return personIndex(letter, int(row));
    }
    return {};
}

int NameTreeModel::peopleCount() const
{
    int count = 0;
    for (const auto &people : m_people)
        count += int(people.size());
    return count;
}

// ---- the model -------------------------------------------------------------------------------

NameTreeModel::Kind NameTreeModel::kindOf(const QModelIndex &index)
{
    switch (index.internalId()) {
    case kRootId: return Kind::Root;
    case kLetterId: return Kind::Letter;
    default: return Kind::Person;
    }
}

int NameTreeModel::letterOf(const QModelIndex &index)
{
    return kindOf(index) == Kind::Letter ? index.row() : int(index.internalId() - kPersonOf);
}

QModelIndex NameTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row == 0 ? rootIndex() : QModelIndex();
    switch (kindOf(parent)) {
    case Kind::Root: return row < kLetters ? createIndex(row, 0, kLetterId) : QModelIndex();
    case Kind::Letter: return row < int(m_people[parent.row()].size()) ? personIndex(parent.row(), row) : QModelIndex();
    case Kind::Person: break;
    }
    return {};
}

QModelIndex NameTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    switch (kindOf(child)) {
    case Kind::Root: return {};
    case Kind::Letter: return rootIndex();
    case Kind::Person: return createIndex(letterOf(child), 0, kLetterId);
    }
    return {};
}

int NameTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return 1;
    if (parent.column() != 0)
        return 0;
    switch (kindOf(parent)) {
    case Kind::Root: return kLetters;
    case Kind::Letter: return int(m_people[parent.row()].size());
    case Kind::Person: break;
    }
    return 0;
}

int NameTreeModel::columnCount(const QModelIndex &) const { return 1; }

QVariant NameTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Kind kind = kindOf(index);
    const bool open = kind == Kind::Root ? m_rootOpen : kind == Kind::Letter && m_letterOpen[index.row()];
    const QString letter = kind == Kind::Letter ? QString(QChar(char16_t('A' + index.row()))) : QString();
    switch (role) {
    case Qt::DisplayRole:
        switch (kind) {
        case Kind::Root: return QStringLiteral("Address Book");
        case Kind::Letter: return letter;
        case Kind::Person: return m_people[letterOf(index)][index.row()].text;
        }
        break;
    case Qt::DecorationRole: return kind == Kind::Person ? m_leafIcon : open ? m_openIcon : m_closedIcon;
    case KeyRole:
        switch (kind) {
        case Kind::Root: return kRootKey;
        case Kind::Letter: return letter;
        case Kind::Person: return personKey(m_people[letterOf(index)][index.row()].nameId);
        }
        break;
    case ImageRole: return kind == Kind::Person ? QStringLiteral("Leaf") : QStringLiteral("Closed");
    case ExpandedImageRole: return kind == Kind::Person ? QVariant() : QVariant(QStringLiteral("Open"));
    default: break;
    }
    return {};
}

} // namespace mv
