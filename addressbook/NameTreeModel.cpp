/*
 * A three-level Qt item model for the address book's name tree: one root, then a group per initial
 * (A to Z first, other initials after, "#" last), then each group's people in sorted order. load
 * reads every person of TblNameAddress at once and resets the model, while addPerson, addGroup and
 * removePerson change it in place with the matching insert and remove signals. Groups are kept by
 * id in m_groups; m_rowOfGroup and m_groupOfRow map ids to the rows shown, because an initial
 * added later takes its sorted row while ids only grow. Each index's internal id says whether it
 * is the root, a group, or a person of a given group.
 */
#include "addressbook/NameTreeModel.h"

#include "core/engine/Database.h"
#include "core/engine/Recordset.h"
#include "core/engine/TextFolding.h"
#include "resources/icons/Icons.h"

#include <QHash>

#include <algorithm>

namespace mv {

namespace {

// The letters A to Z are always group ids 0 to 25, and since setGroups puts them first and
// addGroup inserts only after them, they also keep rows 0 to 25.
constexpr int kLetters = 26;
// The internal id of an index: the root, a group, or a person of the group of id G (kPersonOf + G).
constexpr quintptr kRootId = 0;
// A group's index carries its row, not its id; groupIdOf turns the row into the id through
// m_groupOfRow.
constexpr quintptr kGroupId = 1;
// Carrying the group id in a person's index lets parent() find the group without a search: a
// person of group C (id 2) has internal id 4.
constexpr quintptr kPersonOf = 2;

// The key KeyRole gives the root and indexOfKey accepts back.
const QString kRootKey = QStringLiteral("Root");

// A letter's people in order: by their texts with case and accents folded (the texts' sort
// keys), then exactly, then by NameID, so that two people of the same name always stand in the
// same order.
struct Ordered {
    // The members refer to strings owned elsewhere, so an Ordered lives only for one comparison.
    const QString &key;
    const QString &text;
    qint64 nameId;
};

// Returns true only when a sorts strictly before b, so equal people compare false both ways as
// std::sort and std::upper_bound need.
bool before(const Ordered &a, const Ordered &b)
{
    if (const int byFold = TextFolding::compareKeys(a.key, b.key))
        return byFold < 0;
    if (const int exactly = a.text.compare(b.text))
        return exactly < 0;
    return a.nameId < b.nameId;
}

// The texts of personText() as SQLite makes them while it reads the people, so that each
// person's text is one string from the start. A missing name counts as an empty one. The people
// are filed by the name itself, as a person added later is.
QString textColumn(NameOrder order)
{
    // These strings must equal personText for the same names: with LastName order, FirstName "Ann"
    // and LastName NULL give ", Ann" here and ", Ann" there.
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

// addPerson uses this text to place a person among the loaded ones, so it must match textColumn or
// the new person could sort out of line.
QString NameTreeModel::personText(NameOrder order, const QString &firstName, const QString &lastName)
{
    return order == NameOrder::LastName ? lastName + QStringLiteral(", ") + firstName
                                        : firstName + QLatin1Char(' ') + lastName;
}

// NameID 42 gives "'42'"; the quotes keep a person's key apart from a group's initial in
// indexOfKey.
QString NameTreeModel::personKey(qint64 nameId)
{
    return QLatin1Char('\'') + QString::number(nameId) + QLatin1Char('\'');
}

std::optional<qint64> NameTreeModel::nameIdOfKey(const QString &key)
{
    // Needs two quotes and at least one character between them, so "''" is refused; a non-number
    // such as "'x'" fails toLongLong and is refused too.
    if (key.size() < 3 || !key.startsWith(QLatin1Char('\'')) || !key.endsWith(QLatin1Char('\'')))
        return std::nullopt;
    bool ok = false;
    const qint64 nameId = key.mid(1, key.size() - 2).toLongLong(&ok);
    return ok ? std::optional<qint64>(nameId) : std::nullopt;
}

// ---- filling the tree ------------------------------------------------------------------------

namespace {

// The group that sorts after every other initial.
const QString kOthersKey = QStringLiteral("#");

// The groups after A to Z: the other initials as the printed address book orders its names,
// and "#" last.
bool groupBefore(const QString &a, const QString &b)
{
    // When just one of the two is "#", a comes first only if b is "#"; when both are "#" the fold
    // compare gives 0 and neither comes first.
    if ((a == kOthersKey) != (b == kOthersKey))
        return b == kOthersKey;
    return TextFolding::compare(a, b) < 0;
}

} // namespace

// Empties every group and rebuilds the list as A to Z with no people, then the other initials
// sorted; afterwards each group's row equals its id.
void NameTreeModel::setGroups(std::vector<Group> others)
{
    std::sort(others.begin(), others.end(),
              [](const Group &a, const Group &b) { return groupBefore(a.initial, b.initial); });
    m_groups.clear();
    m_groups.reserve(kLetters + others.size());
    for (int letter = 0; letter < kLetters; ++letter)
        m_groups.push_back({QString(QChar(char16_t('A' + letter))), {}, false});
    for (Group &group : others)
        m_groups.push_back(std::move(group));
    m_rowOfGroup.resize(m_groups.size());
    m_groupOfRow.resize(m_groups.size());
    for (std::size_t id = 0; id < m_groups.size(); ++id)
        m_rowOfGroup[id] = m_groupOfRow[id] = int(id);
}

// Reads and sorts all people before beginResetModel, so views see the old tree until the new one
// is swapped in whole.
void NameTreeModel::load(Database &db, NameOrder order)
{
    struct Entry {
        QString key;
        Person person;
    };
    // The letters' people by letter, the other initials' in the order they are met.
    std::vector<std::vector<Entry>> groups(kLetters);
    // otherInitials[i] names groups[kLetters + i], in the order the initials were first met.
    QStringList otherInitials;
    QHash<QString, int> groupOfInitial;
    for (int letter = 0; letter < kLetters; ++letter)
        groupOfInitial.insert(QString(QChar(char16_t('A' + letter))), letter);
    {
        // The group comes from this column alone (value 2), while the shown text is the joined
        // value 1.
        const QString filedBy = order == NameOrder::LastName ? QStringLiteral("LastName") : QStringLiteral("FirstName");
        std::unique_ptr<Recordset> names = db.openRecordset(
            QStringLiteral("SELECT NameID, %1, %2 FROM TblNameAddress").arg(textColumn(order), filedBy),
            RecordsetType::Snapshot);
        // An empty table skips moveFirst and leaves every group empty.
        if (names->recordCount() > 0) {
            for (names->moveFirst(); !names->eof(); names->moveNext()) {
                // Most names begin with a letter A to Z: their group is found without a text made.
                const QString name = names->value(2).toString();
                // When no letter A to Z is found, filingGroup names the group; an initial not seen
                // before gets the next group id and is remembered for later rows.
                const QChar letter = TextFolding::initialLetter(name);
                const QString initial = letter.isNull() ? TextFolding::filingGroup(name) : QString();
                int group = letter.isNull() ? groupOfInitial.value(initial, -1) : letter.unicode() - 'A';
                if (group < 0) {
                    group = int(groups.size());
                    groupOfInitial.insert(initial, group);
                    otherInitials << initial;
                    groups.emplace_back();
                }
                QString text = names->value(1).toString();
                // Each text's sort key is made once here rather than in every comparison of the
                // sort.
                QString key = TextFolding::sortKey(text);
                groups[group].push_back({std::move(key), Person {names->value(0).toLongLong(), std::move(text)}});
            }
        }
        names->close();
    }
    for (auto &group : groups)
        std::sort(group.begin(), group.end(), [](const Entry &a, const Entry &b) {
            return before({a.key, a.person.text, a.person.nameId}, {b.key, b.person.text, b.person.nameId});
        });
    // Moves the people out of their entries and frees the entries with their keys, which are not
    // kept in the model.
    const auto peopleOf = [](std::vector<Entry> &entries) {
        std::vector<Person> people;
        people.reserve(entries.size());
        for (Entry &entry : entries)
            people.push_back(std::move(entry.person));
        entries = {};
        return people;
    };

    beginResetModel();
    m_order = order;
    std::vector<Group> others;
    // The order met does not matter here: setGroups sorts the other initials itself.
    for (int i = 0; i < otherInitials.size(); ++i)
        others.push_back({otherInitials[i], peopleOf(groups[kLetters + i]), false});
    setGroups(std::move(others));
    for (int letter = 0; letter < kLetters; ++letter)
        m_groups[letter].people = peopleOf(groups[letter]);
    // After a reload the root is shown closed, and setGroups has closed every group.
    m_rootOpen = false;
    endResetModel();
}

// Leaves the 26 empty letters and no other groups.
void NameTreeModel::clear(NameOrder order)
{
    beginResetModel();
    m_order = order;
    setGroups({});
    m_rootOpen = false;
    endResetModel();
}

int NameTreeModel::addGroup(const QString &initial)
{
    // Searches only the rows after the letters. With just "#" at row 26, any other new initial
    // lands at row 26, "#" moves to row 27, and the new group takes the next id.
    const auto place =
        std::upper_bound(m_groupOfRow.begin() + kLetters, m_groupOfRow.end(), initial,
                         [this](const QString &added, int id) { return groupBefore(added, m_groups[id].initial); });
    const int row = int(place - m_groupOfRow.begin());
    const int id = int(m_groups.size());
    beginInsertRows(rootIndex(), row, row);
    m_groups.push_back({initial, {}, false});
    m_groupOfRow.insert(place, id);
    m_rowOfGroup.resize(m_groups.size());
    // Only rows from the insertion on have moved, so only their m_rowOfGroup entries are
    // rewritten.
    for (std::size_t r = row; r < m_groupOfRow.size(); ++r)
        m_rowOfGroup[m_groupOfRow[r]] = int(r);
    endInsertRows();
    return id;
}

QModelIndex NameTreeModel::addPerson(qint64 nameId, const QString &firstName, const QString &lastName)
{
    // A person already present is not added twice; their existing index is returned.
    if (const QModelIndex existing = indexOfKey(personKey(nameId)); existing.isValid())
        return existing;
    const QString initial = TextFolding::filingGroup(m_order == NameOrder::LastName ? lastName : firstName);
    int groupId = groupIdOfInitial(initial);
    if (groupId < 0)
        groupId = addGroup(initial);
    Person person {nameId, personText(m_order, firstName, lastName)};
    const QString key = TextFolding::sortKey(person.text);
    std::vector<Person> &people = m_groups[groupId].people;
    // upper_bound puts the new person after any equal ones; the others' sort keys are remade at
    // each comparison.
    const auto place =
        std::upper_bound(people.begin(), people.end(), person, [&](const Person &added, const Person &p) {
            return before({key, added.text, added.nameId}, {TextFolding::sortKey(p.text), p.text, p.nameId});
        });
    const int row = int(place - people.begin());
    // The parent is built from the group's current row, which addGroup may just have set.
    beginInsertRows(createIndex(m_rowOfGroup[groupId], 0, kGroupId), row, row);
    people.insert(place, std::move(person));
    endInsertRows();
    return personIndex(groupId, row);
}

// Searches every group; a group left empty stays in the tree, and an unknown NameID returns false
// with nothing changed.
bool NameTreeModel::removePerson(qint64 nameId)
{
    for (std::size_t id = 0; id < m_groups.size(); ++id) {
        std::vector<Person> &people = m_groups[id].people;
        const auto found =
            std::find_if(people.begin(), people.end(), [nameId](const Person &p) { return p.nameId == nameId; });
        if (found == people.end())
            continue;
        const int row = int(found - people.begin());
        beginRemoveRows(createIndex(m_rowOfGroup[id], 0, kGroupId), row, row);
        people.erase(found);
        endRemoveRows();
        return true;
    }
    return false;
}

// Only remembers the state for the open or closed icon; people have none and send no signal.
void NameTreeModel::setExpanded(const QModelIndex &index, bool expanded)
{
    switch (kindOf(index)) {
    case Kind::Root: m_rootOpen = expanded; break;
    case Kind::Group: m_groups[groupIdOf(index)].open = expanded; break;
    case Kind::Person: return;
    }
    Q_EMIT dataChanged(index, index, {Qt::DecorationRole});
}

// ---- finding nodes ---------------------------------------------------------------------------

QModelIndex NameTreeModel::rootIndex() const { return createIndex(0, 0, kRootId); }

QModelIndex NameTreeModel::letterIndex(QChar letter) const
{
    const char16_t u = letter.unicode();
    // Lower-case and other characters give an invalid index.
    if (u < 'A' || u > 'Z')
        return {};
    return createIndex(m_rowOfGroup[u - 'A'], 0, kGroupId);
}

QModelIndex NameTreeModel::groupIndex(const QString &initial) const
{
    const int id = groupIdOfInitial(initial);
    return id < 0 ? QModelIndex() : createIndex(m_rowOfGroup[id], 0, kGroupId);
}

int NameTreeModel::groupIdOfInitial(const QString &initial) const
{
    // A to Z map straight to ids 0 to 25; any other initial is searched among the later groups,
    // and -1 means none.
    if (initial.size() == 1 && initial[0] >= QLatin1Char('A') && initial[0] <= QLatin1Char('Z'))
        return initial[0].unicode() - 'A';
    for (std::size_t id = kLetters; id < m_groups.size(); ++id)
        if (m_groups[id].initial == initial)
            return int(id);
    return -1;
}

QModelIndex NameTreeModel::personIndex(int groupId, int row) const
{
    return createIndex(row, 0, kPersonOf + quintptr(groupId));
}

QModelIndex NameTreeModel::indexOfKey(const QString &key) const
{
    if (key == kRootKey)
        return rootIndex();
    const std::optional<qint64> nameId = nameIdOfKey(key);
    // A string holding a quote that is not a valid person key matches nothing; any other string is
    // taken as a group's initial.
    if (!nameId)
        return key.contains(QLatin1Char('\'')) ? QModelIndex() : groupIndex(key);
    // A person is found by a linear search over all groups.
    for (std::size_t id = 0; id < m_groups.size(); ++id) {
        const std::vector<Person> &people = m_groups[id].people;
        for (std::size_t row = 0; row < people.size(); ++row)
            if (people[row].nameId == *nameId)
                return personIndex(int(id), int(row));
    }
    return {};
}

int NameTreeModel::peopleCount() const
{
    int count = 0;
    for (const Group &group : m_groups)
        count += int(group.people.size());
    return count;
}

// ---- the model -------------------------------------------------------------------------------

NameTreeModel::Kind NameTreeModel::kindOf(const QModelIndex &index)
{
    // Every internal id from kPersonOf up is a person.
    switch (index.internalId()) {
    case kRootId: return Kind::Root;
    case kGroupId: return Kind::Group;
    default: return Kind::Person;
    }
}

int NameTreeModel::groupIdOf(const QModelIndex &index) const
{
    // A group's row maps to its id; a person's internal id minus kPersonOf is its group's id.
    return kindOf(index) == Kind::Group ? m_groupOfRow[index.row()] : int(index.internalId() - kPersonOf);
}

QModelIndex NameTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row == 0 ? rootIndex() : QModelIndex();
    switch (kindOf(parent)) {
    case Kind::Root: return row < int(m_groupOfRow.size()) ? createIndex(row, 0, kGroupId) : QModelIndex();
    case Kind::Group: {
        const int id = groupIdOf(parent);
        return row < int(m_groups[id].people.size()) ? personIndex(id, row) : QModelIndex();
    }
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
    case Kind::Group: return rootIndex();
    case Kind::Person: return createIndex(m_rowOfGroup[groupIdOf(child)], 0, kGroupId);
    }
    return {};
}

int NameTreeModel::rowCount(const QModelIndex &parent) const
{
    // The top level holds just the root.
    if (!parent.isValid())
        return 1;
    if (parent.column() != 0)
        return 0;
    switch (kindOf(parent)) {
    case Kind::Root: return int(m_groupOfRow.size());
    case Kind::Group: return int(m_groups[groupIdOf(parent)].people.size());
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
    // For a person this is their group, whose people list the row indexes.
    const Group *group = kind == Kind::Root ? nullptr : &m_groups[groupIdOf(index)];
    const bool open = kind == Kind::Root ? m_rootOpen : kind == Kind::Group && group->open;
    switch (role) {
    case Qt::DisplayRole:
        switch (kind) {
        case Kind::Root: return QStringLiteral("Address Book");
        case Kind::Group: return group->initial;
        case Kind::Person: return group->people[index.row()].text;
        }
        break;
    // People always get the leaf icon; the root and groups get the open or closed icon by their
    // stored state.
    case Qt::DecorationRole: return kind == Kind::Person ? m_leafIcon : open ? m_openIcon : m_closedIcon;
    case KeyRole:
        switch (kind) {
        case Kind::Root: return kRootKey;
        case Kind::Group: return group->initial;
        case Kind::Person: return personKey(group->people[index.row()].nameId);
        }
        break;
    // Icon names rather than icons; people have no expanded image.
    case ImageRole: return kind == Kind::Person ? QStringLiteral("Leaf") : QStringLiteral("Closed");
    case ExpandedImageRole: return kind == Kind::Person ? QVariant() : QVariant(QStringLiteral("Open"));
    default: break;
    }
    return {};
}

} // namespace mv
