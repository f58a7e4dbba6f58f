#pragma once

#include "addressbook/NameTreeModel.h"
#include "ui/records/RecordWindow.h"

#include <QHash>
#include <QPersistentModelIndex>

#include <optional>

class QGroupBox;
class QLineEdit;
class QTabWidget;
class QToolBar;
class QTreeView;

namespace mv {

class DataControl;

// The address book as a tree of names: the people filed by the initial of their last or first
// name (the user's choice, kept in the settings), and beside the tree the name, home and
// business details of the person chosen, where they are edited like in the name editor. The
// record protocol is the record-window base's; this window adds the tree, the choice of order,
// and the person's node added after a new person is saved and removed with a deleted one.
class FrmAddressBook : public RecordWindow {
    Q_OBJECT
public:
    explicit FrmAddressBook(QWidget *parent = nullptr);
    ~FrmAddressBook() override;

    // Rebuilds the tree and re-reads the people in the order of the setting; false when the
    // user chose to stay on a record that cannot be left, or the tree could not be built.
    bool buildTree();
    // Stores the order in the settings and rebuilds the tree in it.
    void sortBy(NameOrder order);
    // Shows the person of a node; the root and the letters change nothing. False when the user
    // chose to stay on a record that cannot be left.
    bool selectNode(const QModelIndex &node);
    void refreshTree();
    void print(bool preview);
    void dial();
    void sendMail();
    void cut();
    void copy();
    void paste();

    void saveRecord() override;
    void deleteRecord() override;

    NameTreeModel *nameTree() const { return m_model; }
    QTreeView *treeView() const { return m_tree; }
    // The tree's height when the window was built: it never grows beyond it.
    int largestTreeHeight() const { return m_largestTreeHeight; }

protected:
    QString saveRefusal(bool needsWrite) const override;
    QString leaveQuestion(bool needsWrite) const override;
    bool writeRecord() override;
    void afterNewRecord() override;
    void enableEntries(bool enable) override;
    void unloadWindow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addCommands();
    void buildMenus();
    void buildArea();
    QWidget *buildTreePane();
    QWidget *buildNameFrame();
    QWidget *buildDetailsFrame();
    QLineEdit *textBox(int index);
    void setTabOrderChain();
    void connectEvents();
    void load();

    void showOrder(NameOrder order);
    // The NameID of the person shown; nothing for a new person or an empty book.
    std::optional<qint64> shownNameId() const;
    // Files the person just saved under its letter.
    void addNodeOfCurrent();
    void nodeChosen(const QModelIndex &node, const QModelIndex &previous);
    // Makes `node` the tree's current without choosing it again; an invalid node clears it.
    void setTreeCurrentQuietly(const QModelIndex &node);
    void putTreeBackLater(const QModelIndex &node);
    bool firstNameBlank() const;

    DataControl *m_names = nullptr;
    NameTreeModel *m_model = nullptr;
    QTreeView *m_tree = nullptr;
    int m_largestTreeHeight = 0;
    bool m_quietTree = false;
    QPersistentModelIndex m_currentBeforePress;

    QGroupBox *m_frameName = nullptr;
    QGroupBox *m_frameDetails = nullptr;
    QTabWidget *m_tabs = nullptr;
    QHash<int, QLineEdit *> m_textBoxes; // txtFields by index
    QToolBar *m_toolbar = nullptr;
};

} // namespace mv
