#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <QString>

#include <optional>
#include <vector>

namespace mv {

class Database;

// Which name files a person in the address book's tree, and how the person's node reads.
enum class NameOrder { LastName, FirstName };

// The address book's tree of names: the root "Address Book", under it the letters A to Z, then
// a group for each other initial that occurs (names in other scripts, in the order the printed
// address book gives them) and last the group "#" of names that begin with a digit or a sign or
// are empty. Under each group are the people its initial files by their last or first name, by
// the one filing rule of TextFolding::filingGroup: everyone is in the tree exactly once.
//
// Each node carries the key the address book has always given it, which the view's commands go
// by: "Root", the group's initial itself, or "'" + NameID + "'" for a person (only a person's
// key holds an apostrophe). A group's people stay in the order of their texts, case and accents
// folded, also when a person is added later.
//
// The model holds one small entry per person and makes no item objects, so the tree of a book
// of a hundred thousand people is built in one pass over the table and shown at once.
class NameTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        KeyRole = Qt::UserRole + 1, // "Root", "A" .. "Z", "'12'"
        ImageRole, // the picture's key: "Closed" or "Leaf"
        ExpandedImageRole, // the picture of an open node: "Open"; none for a person
    };

    explicit NameTreeModel(QObject *parent = nullptr);

    // The text of a person's node: "Last, First" by last name, "First Last" by first name.
    static QString personText(NameOrder order, const QString &firstName, const QString &lastName);
    static QString personKey(qint64 nameId);
    // The NameID between the apostrophes of a person's key; nothing for any other key.
    static std::optional<qint64> nameIdOfKey(const QString &key);

    // Reads every person of TblNameAddress in one pass and files them in `order`: the tree is
    // replaced as a whole, the root and the letters closed. Engine errors reach the caller,
    // and the tree is then left as it was.
    void load(Database &db, NameOrder order);
    // Empties the tree to the root and the 26 letters.
    void clear(NameOrder order);
    NameOrder order() const { return m_order; }

    // Adds a person's node under the group of the name that files it, in its place among the
    // group's people; the group is added first when it is not yet in the tree.
    QModelIndex addPerson(qint64 nameId, const QString &firstName, const QString &lastName);
    // Removes a person's node; false when the tree has none.
    bool removePerson(qint64 nameId);

    QModelIndex rootIndex() const;
    // The node of a letter "A" to "Z"; invalid for anything else.
    QModelIndex letterIndex(QChar letter) const;
    // The node of a group by its initial ("A", "М", "#"); invalid when the tree has none.
    QModelIndex groupIndex(const QString &initial) const;
    // The node of a key ("Root", a letter, a person's key); invalid when there is none.
    QModelIndex indexOfKey(const QString &key) const;
    QString key(const QModelIndex &index) const { return data(index, KeyRole).toString(); }
    int peopleCount() const;

    // The view tells which nodes are open: an open node shows the "Open" picture.
    void setExpanded(const QModelIndex &index, bool expanded);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    struct Person {
        qint64 nameId;
        QString text;
    };
    // A group keeps its id while groups are added before it: a person's index names its group
    // by that id, the group's node by its row under the root.
    struct Group {
        QString initial;
        std::vector<Person> people;
        bool open = false;
    };
    // What an index stands for: the root, a group, or a person of a group.
    enum class Kind { Root, Group, Person };
    static Kind kindOf(const QModelIndex &index);
    int groupIdOf(const QModelIndex &index) const; // the group of a group's node or of a person
    int groupIdOfInitial(const QString &initial) const; // -1 when there is none
    QModelIndex personIndex(int groupId, int row) const;
    // Makes the groups the letters A to Z and then `others` in their order under the root.
    void setGroups(std::vector<Group> others);
    int addGroup(const QString &initial);

    NameOrder m_order = NameOrder::FirstName;
    std::vector<Group> m_groups; // by id: A to Z are 0 to 25
    std::vector<int> m_rowOfGroup; // by id
    std::vector<int> m_groupOfRow; // by row under the root
    bool m_rootOpen = false;
    QIcon m_openIcon, m_closedIcon, m_leafIcon;
};

} // namespace mv
