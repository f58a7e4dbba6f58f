#include "addressbook/FrmAddressBook.h"

#include "addressbook/PersonActions.h"
#include "addressbook/PersonForm.h"
#include "core/Connection.h"
#include "core/ErrorReport.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/WaitCursor.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"
#include "resources/icons/Icons.h"
#include "ui/Help.h"
#include "ui/RecordEditing.h"
#include "ui/ToolTips.h"
#include "ui/WindowLayout.h"
#include "ui/binding/DataControl.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <optional>

namespace mv {

namespace {

const QString kCaption = QStringLiteral("Address Book");
constexpr int kHelpTopic = 1003;
const QString kTable = QStringLiteral("TblNameAddress");
const QString kByLastName = QStringLiteral("SELECT * FROM [TblNameAddress] ORDER BY [LastName], [FirstName]");
const QString kByFirstName = QStringLiteral("SELECT * FROM [TblNameAddress] ORDER BY [FirstName], [LastName]");

// The fields of the text boxes of txtFields, by index.
const char *const kTextFields[] = {
    "FirstName",   "MiddleInitial", "LastName",   "EmailAddress", "Address1",      "Address2",
    "City",        "State_Region",  "PostalCode", "Country",      "HomePhone",     "FaxNumberHome",
    "MobilePhone", "CompanyName",   "Title",      "WorkPhone",    "FaxNumberWork", "CarPhone",
};

// The toolbar's groups: a new one begins at each of these tool indexes.
const QList<int> kToolGroupStarts = {4, 8, 10, 12, 13};

// The tree's height and width as the window is built; the tree never grows taller.
constexpr int kTreeHeight = 500;
constexpr int kTreeWidth = 270;
constexpr int kDetailsWidth = 600;

RecordWindowTraits viewTraits()
{
    RecordWindowTraits t;
    t.objectName = QStringLiteral("FrmAddressBook");
    t.caption = kCaption;
    t.helpTopic = kHelpTopic;
    t.loadErrorTitle = QStringLiteral("Address-Book Load Error");
    t.shownFlag = &ProgramState::instance().viewShown;
    t.deleteDefaultsToNo = true;
    t.deleteQuestion = QStringLiteral("Are you sure you want to delete this record and associated details? This will "
                                      "permanently delete this entry and associated special occasion details.");
    return t;
}

} // namespace

FrmAddressBook::FrmAddressBook(QWidget *parent) : RecordWindow(viewTraits(), parent)
{
    setWindowIcon(Icons::get(QStringLiteral("AddressBook")));
    m_names = new DataControl(this);
    m_names->setObjectName(QStringLiteral("dctlNameAddress"));
    m_names->setRecordSource(kTable);
    setRecords(m_names);

    addCommands();
    buildMenus();
    m_toolbar = addCommandToolbar("TbAddressBook", kToolGroupStarts);
    buildArea();
    setTabOrderChain();

    // Bound before the window's own change handlers are connected, so that those find the
    // controls' changed flags already set.
    m_names->bindChildren(m_frameName);
    m_names->bindChildren(m_frameDetails);
    connectEvents();
    resize(kTreeWidth + kDetailsWidth + 40, 600);

    load();
}

FrmAddressBook::~FrmAddressBook() { detachHandlers(); }

// ---- building the window ---------------------------------------------------------------

void FrmAddressBook::addCommands()
{
    using namespace EnableRules;
    CommandTable &table = commands();
    const QKeySequence none;
    // clang-format off
    // key, handler, enabling rule, tool index, tool tip,
    // menu item, its caption, shortcut, pop-up item, its caption (, icon when not the key's)
    table.add({"New", [this] { newRecord(); }, nullptr, 0, QStringLiteral("New entry"),
               "mnuRecordsNew", QStringLiteral("&New"), none, "PopUp_New", QStringLiteral("&New record")});
    table.add({"Save", [this] { saveRecord(); }, whileUnsaved, 1, QStringLiteral("Save record"),
               "mnuFileSave", QStringLiteral("&Save record"), QKeySequence(Qt::CTRL | Qt::Key_S),
               "PopUp_Save", QStringLiteral("&Save record")});
    table.add({"Print", [this] { print(false); }, withRecords, 2, QStringLiteral("Print"),
               "mnuFilePrint", QStringLiteral("&Print..."), QKeySequence(Qt::CTRL | Qt::Key_P)});
    table.add({"Delete", [this] { deleteRecord(); }, onStoredRecord, 3, QStringLiteral("Delete record"),
               "mnuEditDelete", QStringLiteral("&Delete record"), none, "PopUp_Delete", QStringLiteral("&Delete record")});
    table.add({"Cut", [this] { cut(); }, nullptr, 4, QStringLiteral("Cut"),
               "mnuEditCut", QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X)});
    table.add({"Copy", [this] { copy(); }, nullptr, 5, QStringLiteral("Copy"),
               "mnuEditCopy", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C)});
    table.add({"Paste", [this] { paste(); }, nullptr, 6, QStringLiteral("Paste"),
               "mnuEditPaste", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V)});
    table.add({"Undo", [this] { undoRecord(); }, whileUnsaved, 7, QStringLiteral("Undo record"),
               "mnuEditUndo", QStringLiteral("&Undo record"), QKeySequence(Qt::CTRL | Qt::Key_Z),
               "PopUp_Undo", QStringLiteral("&Undo record")});
    table.add({"SortFirstName", [this] { sortBy(NameOrder::FirstName); }, nullptr, 8, QStringLiteral("Sort by First name"),
               "mnuSortFirstName", QStringLiteral("Sort &First name")});
    table.add({"SortLastName", [this] { sortBy(NameOrder::LastName); }, nullptr, 9, QStringLiteral("Sort by Last name"),
               "mnuSortLastName", QStringLiteral("Sort &Last name")});
    table.add({"SendMail", [this] { sendMail(); }, nullptr, 10, QStringLiteral("Send Mail"),
               "mnuFileSendMail", QStringLiteral("Send &mail...")});
    table.add({"CallUp", [this] { dial(); }, nullptr, 11, QStringLiteral("Dial"),
               "mnuFileCallUp", QStringLiteral("&Dial")});
    table.add({"Close", [this] { close(); }, nullptr, 12, QStringLiteral("Close"),
               "mnuFileClose", QStringLiteral("&Close")});
    table.add({"Help", [this] { Help::contextHelp(this); }, nullptr, 13, QStringLiteral("Help")});
    table.add({"PrintPreview", [this] { print(true); }, withRecords, -1, {},
               "mnuPrintPreview", QStringLiteral("Print Pre&view"), none, nullptr, {}, "Preview"});
    table.add({"Refresh", [this] { refreshTree(); }, nullptr, -1, {}, "mnuRecordsRefresh", QStringLiteral("Refresh")});
    // clang-format on
    addProgramCommands();
    for (const char *item : {"mnuSortFirstName", "mnuSortLastName"})
        table.item(QLatin1String(item))->setCheckable(true);
}

void FrmAddressBook::buildMenus()
{
    CommandTable &table = commands();
    QMenu *file = addMenu(nullptr, "mnuFile", QStringLiteral("&File"));
    refreshCommandsOnOpen(file);
    table.fillMenu(file,
                   {"mnuPrintPreview", "mnuFilePrint", "", "mnuFileSave", "", "mnuFileSendMail", "mnuFileCallUp", "",
                    "mnuFileClose", "mnuFileExit"});

    QMenu *edit = addMenu(nullptr, "mnuEdit", QStringLiteral("&Edit"));
    table.fillMenu(edit, {"mnuEditUndo", "", "mnuEditCut", "mnuEditCopy", "mnuEditPaste", "", "mnuEditDelete"});
    enableClipboardItemsOnOpen(edit);

    QMenu *records = addMenu(nullptr, "mnuRecords", QStringLiteral("&Records"));
    table.fillMenu(records, {"mnuRecordsNew", "", "mnuSortLastName", "mnuSortFirstName", "", "mnuRecordsRefresh"});

    QMenu *help = addMenu(nullptr, "mnuHelp", QStringLiteral("&Help"));
    table.fillMenu(help, {"mnuHelpContents", "mnuHelpSearch", "mnuHelpTechSup", "", "mnuHelpAbout"});

    // The pop-up menu of the window, never shown on the menu bar.
    table.fillMenu(popupMenu(), {"PopUp_Undo", "", "PopUp_Save", "PopUp_New", "PopUp_Delete"});
}

QLineEdit *FrmAddressBook::textBox(int index)
{
    QLineEdit *box = PersonForm::textBox(index, QLatin1String(kTextFields[index]));
    m_textBoxes.insert(index, box);
    return box;
}

QWidget *FrmAddressBook::buildTreePane()
{
    m_model = new NameTreeModel(this);
    m_tree = new QTreeView;
    m_tree->setObjectName(QStringLiteral("TVNames"));
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    // One line a name: the view lays out a letter of thousands of people at once.
    m_tree->setUniformRowHeights(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setIconSize(QSize(16, 16));
    m_tree->setFixedWidth(kTreeWidth);
    m_tree->setMinimumHeight(0);
    m_tree->setMaximumHeight(kTreeHeight);
    m_tree->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_largestTreeHeight = kTreeHeight;
    return m_tree;
}

QWidget *FrmAddressBook::buildNameFrame()
{
    m_frameName = new QGroupBox(QStringLiteral("Name"));
    m_frameName->setObjectName(QStringLiteral("FrameName"));
    QLineEdit *first = textBox(0);
    QLineEdit *middle = textBox(1);
    middle->setFixedWidth(44);
    QLineEdit *last = textBox(2);

    auto *row = new QHBoxLayout(m_frameName);
    row->setSpacing(6);
    row->addWidget(PersonForm::label(0, QStringLiteral("First Name"), first));
    row->addWidget(first, 3);
    row->addSpacing(8);
    row->addWidget(PersonForm::label(1, QStringLiteral("M. Initial"), middle));
    row->addWidget(middle);
    row->addSpacing(8);
    row->addWidget(PersonForm::label(2, QStringLiteral("Last Name"), last));
    row->addWidget(last, 3);
    return m_frameName;
}

QWidget *FrmAddressBook::buildDetailsFrame()
{
    m_frameDetails = new QGroupBox(QStringLiteral("Details"));
    m_frameDetails->setObjectName(QStringLiteral("FrameDetails"));
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("TabInformation"));

    using PersonForm::DetailsPage;
    int labelIndex = 3;
    // A row of one box, or of two with the label of the first; a null caption goes on with
    // the row above.
    const auto line = [this, &labelIndex](DetailsPage &page, const char *caption, int first, int second = -1) {
        QLineEdit *box = textBox(first);
        QLabel *label = caption ? PersonForm::label(labelIndex++, QLatin1String(caption), box) : nullptr;
        page.addLine(label, box, second >= 0 ? textBox(second) : nullptr);
    };
    DetailsPage home(m_tabs, QStringLiteral("Home Address"));
    line(home, "E-mail address", 3);
    line(home, "Address", 4);
    line(home, nullptr, 5);
    line(home, "City / State", 6, 7);
    line(home, "Zip / Country", 8, 9);
    line(home, "Phone/Fax", 10, 11);
    line(home, "Mobile Phone/Car Phone", 12, 17);
    home.finish();

    DetailsPage business(m_tabs, QStringLiteral("Business Address"));
    line(business, "Company name / Title", 13, 14);
    line(business, "Phone / Fax", 15, 16);
    business.finish();

    auto *layout = new QVBoxLayout(m_frameDetails);
    layout->addWidget(m_tabs);
    m_frameDetails->setFixedHeight(m_frameDetails->sizeHint().height());
    return m_frameDetails;
}

void FrmAddressBook::buildArea()
{
    auto *central = new QWidget;
    central->setObjectName(QStringLiteral("AddressBookArea"));
    auto *outer = new QHBoxLayout(central);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(10);

    // The tree takes the window's height, up to the height it was built with.
    auto *treeColumn = new QVBoxLayout;
    treeColumn->addWidget(buildTreePane(), 1);
    treeColumn->addStretch(0);
    outer->addLayout(treeColumn);

    auto *details = new QVBoxLayout;
    details->setSpacing(8);
    for (QWidget *frame : {buildNameFrame(), buildDetailsFrame()}) {
        frame->setFixedWidth(kDetailsWidth);
        details->addWidget(frame);
    }
    details->addStretch(1);
    outer->addLayout(details);
    outer->addStretch(1);
    setCentralWidget(central);

    for (QWidget *w : {central, static_cast<QWidget *>(m_frameName), static_cast<QWidget *>(m_frameDetails),
                       static_cast<QWidget *>(m_tabs)})
        offerPopupMenuOn(w);
    m_tree->viewport()->installEventFilter(this);
}

void FrmAddressBook::setTabOrderChain()
{
    QList<QWidget *> chain = {m_tree, m_textBoxes[0], m_textBoxes[1], m_textBoxes[2], m_tabs->tabBar()};
    for (int index : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 13, 14, 15, 16})
        chain << m_textBoxes[index];
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void FrmAddressBook::connectEvents()
{
    for (QLineEdit *box : std::as_const(m_textBoxes)) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this, box] { noteFieldChange(box); });
    }
    // Choosing a node, with the mouse or the arrow keys, shows its person.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &FrmAddressBook::nodeChosen);
    // A click on the node that is already the current one chooses it again.
    connect(m_tree, &QTreeView::clicked, this, [this](const QModelIndex &node) {
        if (node == m_currentBeforePress)
            selectNode(node);
    });
    // An open node shows the open book.
    connect(m_tree, &QTreeView::expanded, m_model,
            [this](const QModelIndex &node) { m_model->setExpanded(node, true); });
    connect(m_tree, &QTreeView::collapsed, m_model,
            [this](const QModelIndex &node) { m_model->setExpanded(node, false); });
}

bool FrmAddressBook::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && qobject_cast<QLineEdit *>(watched))
        selectWholeText(watched);
    if (watched == m_tree->viewport() && event->type() == QEvent::MouseButtonPress) {
        // The right button brings up the pop-up menu as it is released; it chooses no node.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
            return true;
        m_currentBeforePress = m_tree->currentIndex();
    }
    if (watched == m_tree->viewport() && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        showPopupMenu(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    }
    return RecordWindow::eventFilter(watched, event);
}

// ---- load -------------------------------------------------------------------------------

void FrmAddressBook::load()
{
    std::optional<WaitCursor> busy;
    showLoadingPointer(busy);
    try {
        setModeQuietly(RecordMode::Browse);
        Database *db = Connection::instance().database();
        if (!db)
            throw EngineError::standard(Err::ObjectInvalid);
        m_names->setDatabase(db);
        m_names->refresh();
    } catch (const std::exception &error) {
        reportLoadFailure(error);
        return;
    }
    buildTree();

    // From here on nothing stops the window from showing.
    ignoringErrors(lcAddressBook(), "refresh the commands", [this] { refreshCommands(); });
    WindowLayout::restoreWindow(this);
    ToolTips::applySetting(m_toolbar);
    busy.reset();
    offerTipWhenEmpty(PersonActions::newEntryTip());
}

// ---- the tree ---------------------------------------------------------------------------------

bool FrmAddressBook::buildTree()
{
    std::optional<WaitCursor> busy(std::in_place);
    try {
        const NameOrder order = Settings::addressBookSortLastName() ? NameOrder::LastName : NameOrder::FirstName;
        m_names->setRecordSource(order == NameOrder::LastName ? kByLastName : kByFirstName);
        // The person shown is left first: a record the user chose to stay on keeps the tree
        // as it is.
        if (!m_names->refresh())
            return false;
        showOrder(order);
        m_quietTree = true;
        m_model->load(*m_names->database(), order);
        m_tree->expand(m_model->rootIndex());
        m_quietTree = false;
        enableEntries(!recordsEmpty());
        refreshCommands();
        return true;
    } catch (const std::exception &error) {
        m_quietTree = false;
        busy.reset();
        ErrorReport::show(error, QStringLiteral("Address-Book Error"));
        return false;
    }
}

void FrmAddressBook::showOrder(NameOrder order)
{
    const bool byLastName = order == NameOrder::LastName;
    commands().item(QStringLiteral("mnuSortLastName"))->setChecked(byLastName);
    commands().item(QStringLiteral("mnuSortFirstName"))->setChecked(!byLastName);
    commands().setToolOffered(QStringLiteral("SortLastName"), !byLastName);
    commands().setToolOffered(QStringLiteral("SortFirstName"), byLastName);
}

void FrmAddressBook::sortBy(NameOrder order)
{
    try {
        // The person shown is settled first (written, or given up at the user's word), so that
        // the order is stored only when the tree is rebuilt in it.
        if (m_names->recordset() && !m_names->saveRecord())
            return;
        Settings::setAddressBookSortLastName(order == NameOrder::LastName);
        buildTree();
    } catch (const std::exception &error) {
        ErrorReport::show(error,
                          order == NameOrder::LastName ? QStringLiteral("Sort Last name Error")
                                                       : QStringLiteral("Sort First name Error"));
    }
}

void FrmAddressBook::refreshTree()
{
    ignoringErrors(lcAddressBook(), "rebuild the tree", [this] { buildTree(); });
}

void FrmAddressBook::nodeChosen(const QModelIndex &node, const QModelIndex &previous)
{
    if (m_quietTree)
        return;
    // The user chose to stay on a record that cannot be left: the tree stays with it too.
    if (!selectNode(node))
        putTreeBackLater(previous);
}

// After the click or key that moved the tree has been handled in full, since the view selects
// the node it was sent to once the move has been told.
void FrmAddressBook::putTreeBackLater(const QModelIndex &node)
{
    QTimer::singleShot(0, this, [this, node = QPersistentModelIndex(node)] { setTreeCurrentQuietly(node); });
}

bool FrmAddressBook::selectNode(const QModelIndex &node)
{
    try {
        const std::optional<qint64> nameId = NameTreeModel::nameIdOfKey(m_model->key(node));
        if (!nameId)
            return true; // the root and the letters
        if (!m_names->findFirst(QStringLiteral("[NameID] = ") + QString::number(*nameId)))
            return false;
        if (m_names->noMatch()) {
            // Deleted since the tree was built (in the name editor, or by another program): the
            // records are read again, and the tree stands on nobody rather than on that person.
            Messages::beep();
            m_names->refresh();
            putTreeBackLater({});
        }
    } catch (const std::exception &error) {
        ErrorReport::show(error, QStringLiteral("Address-Book Error"));
    }
    return true;
}

void FrmAddressBook::setTreeCurrentQuietly(const QModelIndex &node)
{
    m_quietTree = true;
    if (node.isValid()) {
        m_tree->setCurrentIndex(node);
        m_tree->scrollTo(node);
    } else {
        m_tree->selectionModel()->clearCurrentIndex();
        m_tree->clearSelection();
    }
    m_quietTree = false;
}

std::optional<qint64> FrmAddressBook::shownNameId() const
{
    const Recordset *names = m_names->recordset();
    if (!names || !names->isOpen() || names->editMode() == EditMode::Add || names->bof() || names->eof())
        return std::nullopt;
    const QVariant nameId = names->value(QStringLiteral("NameID"));
    return nameId.isNull() ? std::nullopt : std::optional<qint64>(nameId.toLongLong());
}

void FrmAddressBook::addNodeOfCurrent()
{
    WaitCursor busy;
    ignoringErrors(lcAddressBook(), "add the person's node", [this] {
        const Recordset *names = m_names->recordset();
        m_model->addPerson(names->value(QStringLiteral("NameID")).toLongLong(),
                           names->value(QStringLiteral("FirstName")).toString(),
                           names->value(QStringLiteral("LastName")).toString());
    });
}

// ---- the record protocol: what is particular to the view ---------------------------------------

bool FrmAddressBook::firstNameBlank() const { return PersonActions::isBlankName(m_textBoxes.value(0)->text()); }

QString FrmAddressBook::saveRefusal(bool) const
{
    return firstNameBlank() ? PersonActions::blankFirstNameOnSave() : QString();
}

QString FrmAddressBook::leaveQuestion(bool needsWrite) const
{
    return needsWrite && firstNameBlank() ? PersonActions::blankFirstNameOnLeave() : QString();
}

// Writes the person, moves to it, and files a new person in the tree.
bool FrmAddressBook::writeRecord()
{
    const bool added = m_names->editMode() == EditMode::Add;
    if (!m_names->dataChanged() && !added)
        return true;
    if (!m_names->updateRecord())
        return false;
    m_names->setBookmark(m_names->recordset()->lastModified());
    if (added)
        addNodeOfCurrent();
    return true;
}

// The tree stands on nobody while a new person is entered.
void FrmAddressBook::afterNewRecord()
{
    setTreeCurrentQuietly({});
    m_textBoxes.value(0)->setFocus();
}

void FrmAddressBook::enableEntries(bool enable)
{
    ignoringErrors(lcAddressBook(), "enable the entries", [&] { RecordWindow::enableEntries(enable); });
}

void FrmAddressBook::saveRecord()
{
    const bool adding = m_names->editMode() == EditMode::Add;
    RecordWindow::saveRecord();
    // A new person saved: the tree opens its letter and stands on its node.
    if (const std::optional<qint64> saved = shownNameId(); adding && recordMode() == RecordMode::Browse && saved)
        setTreeCurrentQuietly(m_model->indexOfKey(NameTreeModel::personKey(*saved)));
}

void FrmAddressBook::deleteRecord()
{
    const std::optional<qint64> shown = shownNameId();
    bool deleted = false;
    const QMetaObject::Connection noted =
        connect(m_names, &DataControl::recordDeleted, this, [&deleted] { deleted = true; });
    RecordWindow::deleteRecord();
    disconnect(noted);
    if (!deleted || !shown)
        return;
    // The person's node goes, and the tree stands on nobody until a person is chosen again.
    m_quietTree = true;
    m_model->removePerson(*shown);
    m_quietTree = false;
    setTreeCurrentQuietly({});
}

void FrmAddressBook::unloadWindow()
{
    ignoringErrors(lcAddressBook(), "let go of the people", [this] { m_names->unload(); });
    WindowLayout::saveWindow(this);
}

// ---- the window's own commands -------------------------------------------------------------

void FrmAddressBook::print(bool preview) { PersonActions::printAddressBook(preview); }
void FrmAddressBook::dial() { PersonActions::dial(m_names->recordset()); }
void FrmAddressBook::sendMail() { PersonActions::sendMail(m_names->recordset()); }
void FrmAddressBook::cut() { RecordEditing::cut(); }
void FrmAddressBook::copy() { RecordEditing::copy(); }
void FrmAddressBook::paste() { RecordEditing::paste(m_names->recordset()); }

} // namespace mv
