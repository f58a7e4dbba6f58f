/*
 * Edits one person at a time: a name row, four tabbed pages of details, and a grid of the special
 * occasions of the person shown. Five data controls share the connection's database: the people,
 * which drive the RecordWindow base's record protocol, three lookup lists read from one table by a
 * one-letter Id, and the occasion rows. The constructor builds commands, menus, toolbar, frames
 * and tab order, binds the frames, wires the handlers, and loads last. On top of the base, a new
 * person is written before its first occasion row, the grid follows the person shown, and typed
 * values join the lookup lists.
 */
#include "addressbook/FrmNameAddress.h"

#include "addressbook/OccasionsGrid.h"
#include "addressbook/PersonActions.h"
#include "addressbook/PersonForm.h"
#include "core/Connection.h"
#include "core/ErrorReport.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/WaitCursor.h"
#include "core/engine/Criteria.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"
#include "resources/icons/Icons.h"
#include "ui/DialerWindow.h"
#include "ui/FrmTipWizard.h"
#include "ui/Help.h"
#include "ui/RecordEditing.h"
#include "ui/ReportRunner.h"
#include "ui/ToolTips.h"
#include "ui/WindowLayout.h"
#include "ui/binding/DataCombo.h"
#include "ui/binding/DataControl.h"
#include "ui/binding/DataGrid.h"
#include "ui/binding/DropDown.h"
#include "ui/records/FrmFind.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <optional>

namespace mv {

namespace {

const QString kCaption = QStringLiteral("Enter Name/Address details");
constexpr int kHelpTopic = 1002;
const QString kTable = QStringLiteral("TblNameAddress");
const QString kOccasionTable = QStringLiteral("TblSpecOccDetails");

// The three lookup lists share one table and differ only in the Id letter. For example, 'P' gives
// ... WHERE [Id] = "P" ORDER BY [Desc]. addLookupValue writes the same letters P, R and O into Id
// for new entries, so the two must stay in step.
QString lookupSource(char letter)
{
    return QStringLiteral("SELECT * FROM TblLkpOccPreRel WHERE [Id] = \"%1\" ORDER BY [Desc]").arg(QLatin1Char(letter));
}

// The fields of the text boxes of txtFields, by index.
const char *const kTextFields[] = {
    "FirstName",    "MiddleInitial", "LastName",       "NickName",    "SpouseName",   "ChildrenNames",
    "EmailAddress", "Address1",      "Address2",       "City",        "State_Region", "PostalCode",
    "Country",      "HomePhone",     "FaxNumberHome",  "MobilePhone", "CompanyName",  "Title",
    "WorkPhone",    "FaxNumberWork", "HobbiesDetails", "Notes",       "CarPhone",
};

// The toolbar's groups: a new one begins at each of these tool indexes.
const QList<int> kToolGroupStarts = {4, 8, 9, 13, 15, 17, 18};

// The width of the three frames; the window centres them.
constexpr int kFrameWidth = 760;

// The "tag" property holds the field name given to each entry control, for example "City" or
// "Prefix". A null or untagged control gives an empty string, which quickSort and find take to
// mean there is no field to work on.
QString tagOf(const QWidget *control) { return control ? control->property("tag").toString() : QString(); }

// Gathers what the base window needs to know about this window: its object name, caption, help
// topic, title for load errors, and the ProgramState flag it is handed.
RecordWindowTraits editorTraits()
{
    RecordWindowTraits t;
    t.objectName = QStringLiteral("FrmNameAddress");
    t.caption = kCaption;
    t.helpTopic = kHelpTopic;
    t.loadErrorTitle = QStringLiteral("Form Name-Address Load Error");
    t.shownFlag = &ProgramState::instance().editorShown;
    return t;
}

} // namespace

// The data controls are made before the frames because buildGridFrame hands m_occasions and
// m_occasionKinds to the OccasionsGrid. The frames must exist before setTabOrderChain and the
// binding use them. load runs last, once everything is wired.
FrmNameAddress::FrmNameAddress(QWidget *parent) : RecordWindow(editorTraits(), parent)
{
    setWindowIcon(Icons::get(QStringLiteral("NamesAddresses")));

    // Each control gets the window as its QObject parent, so it is deleted with the window.
    auto dataControl = [this](const char *name, const QString &source) {
        auto *control = new DataControl(this);
        control->setObjectName(QLatin1String(name));
        control->setRecordSource(source);
        return control;
    };
    m_names = dataControl("dctlNameAddress", kTable);
    // Prefix, relationship and occasion kind come from the same lookup table, told apart by the
    // letter.
    m_prefixes = dataControl("dctlPrefix", lookupSource('P'));
    m_relationships = dataControl("dctlRelationship", lookupSource('R'));
    m_occasionKinds = dataControl("dctlOccasion", lookupSource('O'));
    m_occasions = dataControl("dctlSpecOccDetails", kOccasionTable);
    // Only the people drive the record protocol. The other four controls are used by the combos,
    // the grid and the lookup additions.
    setRecords(m_names);

    addCommands();
    buildMenus();
    buildToolbar();
    buildFrames();
    setTabOrderChain();

    // Bound before the window's own change handlers are connected, so that those find the
    // controls' changed flags already set.
    m_names->bindChildren(m_frameName);
    m_names->bindChildren(m_frameDetails);
    connectFieldEvents();
    // This size holds only until load calls WindowLayout::restoreWindow, which runs later.
    resize(800, 690);

    load();
}

FrmNameAddress::~FrmNameAddress() { detachHandlers(); }

// ---- building the window ---------------------------------------------------------------

void FrmNameAddress::addCommands()
{
    using namespace EnableRules;
    // The tool indexes line up with kToolGroupStarts: New to Delete are 0 to 3, 4 starts Cut to
    // Undo, 8 is Find alone, 9 starts First to Last, 13 starts the two sorts, 15 starts mail and
    // dial, 17 is Close, and 18 is Help. Save and Undo use whileUnsaved, Print and Print Preview
    // use withRecords, Delete uses onStoredRecord, and the rest pass no rule.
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
    table.add({"Undo", [this] { undoRecord(); }, whileUnsaved, 7, QStringLiteral("Undo"),
               "mnuEditUndo", QStringLiteral("&Undo Record"), QKeySequence(Qt::CTRL | Qt::Key_Z),
               "PopUp_Undo", QStringLiteral("&Undo record")});
    table.add({"Find", [this] { find(); }, nullptr, 8, QStringLiteral("Find"),
               "mnuEditFind", QStringLiteral("&Find..."), QKeySequence(Qt::CTRL | Qt::Key_F)});
    table.add({"First", [this] { goFirst(); }, nullptr, 9, QStringLiteral("First record"),
               "mnuGoToFirst", QStringLiteral("&First"), none, "PopUp_First", QStringLiteral("&First record")});
    table.add({"Previous", [this] { goPrevious(); }, nullptr, 10, QStringLiteral("Previous record"),
               "mnuGoToPrevious", QStringLiteral("&Previous"), none, "PopUp_Previous", QStringLiteral("&Previous record")});
    table.add({"Next", [this] { goNext(); }, nullptr, 11, QStringLiteral("Next record"),
               "mnuGoToNext", QStringLiteral("N&ext"), none, "PopUp_Next", QStringLiteral("N&ext record")});
    table.add({"Last", [this] { goLast(); }, nullptr, 12, QStringLiteral("Last record"),
               "mnuGoToLast", QStringLiteral("&Last"), none, "PopUp_Last", QStringLiteral("&Last record")});
    table.add({"SortAscending", [this] { quickSort(true); }, nullptr, 13, QStringLiteral("Sort ascending on current field"),
               "mnuQuickSortAsc", QStringLiteral("&Ascending")});
    table.add({"SortDescending", [this] { quickSort(false); }, nullptr, 14, QStringLiteral("Sort descending on current field"),
               "mnuQuickSortDesc", QStringLiteral("&Descending")});
    table.add({"SendMail", [this] { sendMail(); }, nullptr, 15, QStringLiteral("Send Mail"),
               "mnuFileSendMail", QStringLiteral("Send &mail...")});
    table.add({"CallUp", [this] { dial(); }, nullptr, 16, QStringLiteral("Dial"),
               "mnuFileCallUp", QStringLiteral("&Dial...")});
    table.add({"Close", [this] { close(); }, nullptr, 17, QStringLiteral("Close"),
               "mnuFileClose", QStringLiteral("&Close")});
    table.add({"Help", [this] { Help::contextHelp(this); }, nullptr, 18, QStringLiteral("Help")});
    // Print Preview and Refresh have tool index -1 and no tool tip, so they appear only in the
    // menus.
    table.add({"PrintPreview", [this] { print(true); }, withRecords, -1, {},
               "mnuPrintPreview", QStringLiteral("Print Pre&view"), none, nullptr, {}, "Preview"});
    table.add({"Refresh", [this] { refreshRecords(); }, nullptr, -1, {}, "mnuRecordsRefresh", QStringLiteral("Refresh")});
    // clang-format on
    addProgramCommands();
}

void FrmNameAddress::buildMenus()
{
    CommandTable &table = commands();
    QMenu *file = addMenu(nullptr, "mnuFile", QStringLiteral("&File"));
    refreshCommandsOnOpen(file);
    table.fillMenu(file,
                   {"mnuPrintPreview", "mnuFilePrint", "", "mnuFileSave", "", "mnuFileSendMail", "mnuFileCallUp", "",
                    "mnuFileClose", "mnuFileExit"});

    QMenu *edit = addMenu(nullptr, "mnuEdit", QStringLiteral("&Edit"));
    table.fillMenu(
        edit, {"mnuEditUndo", "", "mnuEditCut", "mnuEditCopy", "mnuEditPaste", "", "mnuEditDelete", "", "mnuEditFind"});
    enableClipboardItemsOnOpen(edit);

    QMenu *records = addMenu(nullptr, "mnuRecords", QStringLiteral("&Records"));
    // The Records menu is filled in pieces so that the Go To and Quick Sort submenus sit between
    // New and Refresh.
    table.fillMenu(records, {"mnuRecordsNew"});
    table.fillMenu(addMenu(records, "mnuRecordsGoTo", QStringLiteral("Go To")),
                   {"mnuGoToFirst", "mnuGoToLast", "mnuGoToNext", "mnuGoToPrevious"});
    table.fillMenu(addMenu(records, "mnuQuickSort", QStringLiteral("Quick Sort")),
                   {"mnuQuickSortAsc", "mnuQuickSortDesc"});
    table.fillMenu(records, {"", "mnuRecordsRefresh"});

    QMenu *help = addMenu(nullptr, "mnuHelp", QStringLiteral("&Help"));
    table.fillMenu(help, {"mnuHelpContents", "mnuHelpSearch", "mnuHelpTechSup", "", "mnuHelpAbout"});

    // The pop-up menu of the window, never shown on the menu bar.
    table.fillMenu(popupMenu(),
                   {"PopUp_Undo", "", "PopUp_Save", "PopUp_New", "PopUp_Delete", "", "PopUp_First", "PopUp_Last",
                    "PopUp_Next", "PopUp_Previous"});
}

void FrmNameAddress::buildToolbar() { m_toolbar = addCommandToolbar("tbNameAddress", kToolGroupStarts); }

// Creates the box for the field at this index of kTextFields and records it under the same index.
// setTabOrderChain, connectFieldEvents and focusedControl look boxes up by these indexes. The
// index must lie within kTextFields (0 to 22). A second call with the same index would replace the
// earlier entry in m_textBoxes.
QLineEdit *FrmNameAddress::textBox(int index)
{
    QLineEdit *box = PersonForm::textBox(index, QLatin1String(kTextFields[index]));
    m_textBoxes.insert(index, box);
    return box;
}

// Label indexes run apart from text box indexes. Label 0 is "Title" on the prefix combo, while
// text box 0 is FirstName.
QLabel *FrmNameAddress::label(int index, const QString &caption, QWidget *buddy)
{
    return PersonForm::label(index, caption, buddy);
}

// The name row is the prefix combo, first, middle and last name, plus a hidden NameID box. The
// first and last names share the spare width equally (stretch 3 each), and the middle initial
// keeps 44 pixels.
QWidget *FrmNameAddress::buildNameFrame()
{
    m_frameName = new QGroupBox(QStringLiteral("Name"));
    m_frameName->setObjectName(QStringLiteral("FrameName"));
    m_prefix = new DataCombo;
    m_prefix->setObjectName(QStringLiteral("CmbPrefix"));
    m_prefix->setProperty("tag", QStringLiteral("Prefix"));
    m_prefix->setFixedWidth(90);
    QLineEdit *first = textBox(0);
    QLineEdit *middle = textBox(1);
    middle->setFixedWidth(44);
    QLineEdit *last = textBox(2);
    // The counter of the person shown, for the occasion rows that belong to it.
    m_nameId = new QLineEdit(m_frameName);
    m_nameId->setObjectName(QStringLiteral("txtNameID"));
    m_nameId->setProperty("tag", QStringLiteral("NameID"));
    m_nameId->setReadOnly(true);
    // The box is kept out of the layout and hidden, yet as a child of the frame it is still among
    // the children the constructor passes to bindChildren.
    m_nameId->hide();

    auto *row = new QHBoxLayout(m_frameName);
    row->setSpacing(6);
    row->addWidget(label(0, QStringLiteral("Title"), m_prefix));
    row->addWidget(m_prefix);
    row->addSpacing(8);
    row->addWidget(label(1, QStringLiteral("First Name"), first));
    row->addWidget(first, 3);
    row->addSpacing(8);
    row->addWidget(label(2, QStringLiteral("M. Initial"), middle));
    row->addWidget(middle);
    row->addSpacing(8);
    row->addWidget(label(3, QStringLiteral("Last Name"), last));
    row->addWidget(last, 3);
    return m_frameName;
}

QWidget *FrmNameAddress::buildDetailsFrame()
{
    m_frameDetails = new QGroupBox(QStringLiteral("Details"));
    m_frameDetails->setObjectName(QStringLiteral("FrameDetails"));
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("TabInformation"));

    using PersonForm::DetailsPage;
    // Personal holds text boxes 3 to 6, the relationship combo and the labels check box.
    DetailsPage personal(m_tabs, QStringLiteral("Personal Information"));
    m_relationship = new DataCombo;
    m_relationship->setObjectName(QStringLiteral("CmbRelationship"));
    m_relationship->setProperty("tag", QStringLiteral("Relationship"));
    m_includeInLabels = new QCheckBox(QStringLiteral("Include when printing mailing labels"));
    m_includeInLabels->setObjectName(QStringLiteral("chkIncludeInLabelsReport"));
    m_includeInLabels->setProperty("tag", QStringLiteral("IncludeInLabelsReport"));
    QLineEdit *nick = textBox(3);
    // An empty widget fills the slot of a second box, so this row has the same shape as the paired
    // rows.
    personal.addLine(label(4, QStringLiteral("Nick Name"), nick), nick, new QWidget);
    // Each tuple is the text box index, the label index and the caption. Boxes 4, 5 and 6
    // (SpouseName, ChildrenNames, EmailAddress) get labels 5, 6 and 7.
    for (const auto &[index, labelIndex, caption] :
         {std::tuple {4, 5, "Spouse name"}, std::tuple {5, 6, "Children names"}, std::tuple {6, 7, "E-mail address"}}) {
        QLineEdit *box = textBox(index);
        personal.addLine(label(labelIndex, QLatin1String(caption), box), box);
    }
    personal.addLine(label(8, QStringLiteral("Relationship"), m_relationship), m_relationship, new QWidget);
    personal.addAcross(m_includeInLabels);
    personal.finish();

    // A row of two boxes with the label of the first.
    const auto pair = [this](DetailsPage &page, int labelIndex, const QString &caption, int first, int second) {
        QLineEdit *box = textBox(first);
        page.addLine(label(labelIndex, caption, box), box, textBox(second));
    };
    DetailsPage home(m_tabs, QStringLiteral("Home Address"));
    QLineEdit *address1 = textBox(7);
    home.addLine(label(9, QStringLiteral("Address"), address1), address1);
    home.addLine(nullptr, textBox(8));
    pair(home, 10, QStringLiteral("City / State"), 9, 10);
    pair(home, 11, QStringLiteral("Zip / Country"), 11, 12);
    pair(home, 12, QStringLiteral("Phone/Fax"), 13, 14);
    // The mobile phone is paired with box 22, CarPhone, so the car phone sits on the home page
    // even though its index comes last in kTextFields.
    pair(home, 14, QStringLiteral("Mobile Phone/Car Phone"), 15, 22);
    home.finish();

    DetailsPage business(m_tabs, QStringLiteral("Business Information"));
    pair(business, 15, QStringLiteral("Company name / Title"), 16, 17);
    pair(business, 16, QStringLiteral("Phone / Fax"), 18, 19);
    business.finish();

    DetailsPage notes(m_tabs, QStringLiteral("Notes"));
    // The two notes fields are multi-line editors, yet they are stored in m_textBoxes with the
    // line edits. That is why the map holds plain widgets and why firstNameBlank casts. Tab moves
    // focus on instead of typing a tab, so the tab chain still passes through them.
    for (int index : {20, 21}) {
        auto *memo = new QPlainTextEdit;
        memo->setObjectName(QStringLiteral("txtFields_%1").arg(index));
        memo->setProperty("tag", QLatin1String(kTextFields[index]));
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setTabChangesFocus(true);
        m_textBoxes.insert(index, memo);
    }
    // Hobbies are held to 64 pixels, which leaves the spare height to the Notes row.
    m_textBoxes[20]->setMaximumHeight(64);
    notes.addLine(label(17, QStringLiteral("Hobbies / Interests"), m_textBoxes[20]), m_textBoxes[20]);
    notes.addLine(label(18, QStringLiteral("Notes"), m_textBoxes[21]), m_textBoxes[21]);
    // The notes take what height is left.
    notes.grid()->setColumnStretch(1, 1);
    notes.grid()->setColumnStretch(2, 1);
    notes.grid()->setRowStretch(1, 1);

    auto *layout = new QVBoxLayout(m_frameDetails);
    layout->addWidget(m_tabs);
    // The height is taken after all four pages are filled, and a tab widget's size hint covers its
    // largest page. So the frame keeps one height whichever tab is shown, and the spare height
    // goes to the grid frame.
    m_frameDetails->setFixedHeight(m_frameDetails->sizeHint().height());
    return m_frameDetails;
}

// The OccasionsGrid ties the DataGrid to the occasion rows and to the list of occasion kinds. Both
// controls must already exist, which the constructor ensures.
QWidget *FrmNameAddress::buildGridFrame()
{
    m_frameGrid = new QGroupBox(QStringLiteral("Special occasion/Event details"));
    m_frameGrid->setObjectName(QStringLiteral("FrameSSGrid"));
    auto *grid = new DataGrid;
    grid->setObjectName(QStringLiteral("SSgrdSpecOccDetails"));
    m_occasionsGrid = new OccasionsGrid(grid, m_occasions, m_occasionKinds, this);
    auto *layout = new QVBoxLayout(m_frameGrid);
    layout->addWidget(grid);
    return m_frameGrid;
}

// All three builders run while the braced list is formed, before the loop body. So m_frameGrid is
// already set when each frame is compared with it, and only the grid's row gets stretch 1 and
// takes the spare height.
void FrmNameAddress::buildFrames()
{
    auto *central = new QWidget;
    central->setObjectName(QStringLiteral("NameAddressArea"));
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(8);
    // Each frame keeps its width and stands in the middle of the window, however wide.
    for (QWidget *frame : {buildNameFrame(), buildDetailsFrame(), buildGridFrame()}) {
        frame->setFixedWidth(kFrameWidth);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(frame);
        row->addStretch(1);
        outer->addLayout(row, frame == m_frameGrid ? 1 : 0);
    }
    setCentralWidget(central);
    // These widgets pass their events through eventFilter, and so on to the base's filter.
    for (QWidget *w :
         {static_cast<QWidget *>(central), static_cast<QWidget *>(m_frameName), static_cast<QWidget *>(m_frameDetails),
          static_cast<QWidget *>(m_frameGrid), static_cast<QWidget *>(m_tabs)})
        w->installEventFilter(this);
}

// Focus runs from the title through the names to the tab bar, then the personal page, the home
// page with the car phone (22) right after the mobile (15), the business page, the two notes
// fields, and finally the grid. Each widget is chained to the one before it.
void FrmNameAddress::setTabOrderChain()
{
    QList<QWidget *> chain = {m_prefix, m_textBoxes[0], m_textBoxes[1], m_textBoxes[2], m_tabs->tabBar()};
    for (int index : {3, 4, 5, 6})
        chain << m_textBoxes[index];
    chain << m_relationship << m_includeInLabels;
    for (int index : {7, 8, 9, 10, 11, 12, 13, 14, 15, 22, 16, 17, 18, 19, 20, 21})
        chain << m_textBoxes[index];
    chain << m_occasionsGrid->grid();
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

// Every text box and notes field is filtered for focus and reports its text changes. The combos
// report both typed text and a chosen entry. The check box reports only clicks, since
// QAbstractButton::clicked is not emitted by setChecked.
void FrmNameAddress::connectFieldEvents()
{
    for (auto it = m_textBoxes.cbegin(); it != m_textBoxes.cend(); ++it) {
        QWidget *box = it.value();
        box->installEventFilter(this);
        if (auto *edit = qobject_cast<QLineEdit *>(box)) {
            connect(edit, &QLineEdit::textChanged, this, [this, edit] { noteFieldChange(edit); });
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(box)) {
            connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { noteFieldChange(memo); });
        }
    }
    for (DataCombo *combo : {m_prefix, m_relationship}) {
        combo->installEventFilter(this);
        connect(combo, &QComboBox::editTextChanged, this, [this, combo] { noteFieldChange(combo); });
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo] { noteFieldChange(combo); });
    }
    connect(m_includeInLabels, &QCheckBox::clicked, this, [this] { noteFieldChange(m_includeInLabels); });

    // A value typed into a combo or the grid's kind list that is not in its list is offered to the
    // matching lookup list. The letter must match the one that lookupSource used for that list.
    connect(m_prefix, &DataCombo::notInList, this, [this](const QString &value, bool &accept) {
        addLookupValue(m_prefixes, QStringLiteral("P"), value, accept);
    });
    connect(m_relationship, &DataCombo::notInList, this, [this](const QString &value, bool &accept) {
        addLookupValue(m_relationships, QStringLiteral("R"), value, accept);
    });
    connect(m_occasionsGrid->kindList(), &DropDown::notInList, this, [this](const QString &value, bool &accept) {
        addLookupValue(m_occasionKinds, QStringLiteral("O"), value, accept);
    });

    // Each move among the people reloads the grid. While load runs, m_loading holds this back
    // until the occasion controls are open and read.
    connect(m_names, &DataControl::reposition, this, [this] {
        if (!m_loading)
            loadOccasions();
    });

    // The grid calls back before it stores a row, so that a person still being added is written
    // first.
    m_occasionsGrid->setWriteOwnerFirst([this] { return writeNewPersonFirst(); });
    connect(m_occasionsGrid, &OccasionsGrid::changed, this, &FrmNameAddress::noteGridChange);
    DataGrid *grid = m_occasionsGrid->grid();
    // Button 2 brings up the window's pop-up menu. The grid reports the click in its own
    // coordinates, which are mapped to the screen.
    connect(grid, &DataGrid::mouseUp, this, [this, grid](int button, int, int x, int y) {
        if (button == 2)
            showPopupMenu(grid->mapToGlobal(QPoint(x, y)));
    });
    // A row the grid stored on its own leaves nothing unsaved once the person has no edits.
    connect(m_occasions, &DataControl::recordWritten, this, [this] {
        // The window returns to Browse only from Edit, and only when the person has no edits and
        // no occasion row is still waiting. For example, after the user types only an occasion row
        // and the grid stores it, nothing is left unsaved.
        if (recordMode() == RecordMode::Edit && !m_names->dataChanged() && !m_occasionsGrid->hasPendingRow())
            setMode(RecordMode::Browse);
    });
}

bool FrmNameAddress::eventFilter(QObject *watched, QEvent *event)
{
    // A text box that gets the focus offers its whole text for typing over. So does a lookup
    // combo, so that the window opens ready for a title to be typed.
    if (event->type() == QEvent::FocusIn)
        selectWholeText(watched);
    // The focus event is never stopped here. The base's filter decides what happens to it.
    return RecordWindow::eventFilter(watched, event);
}

// ---- load -------------------------------------------------------------------------------

void FrmNameAddress::load()
{
    // showLoadingPointer may fill this. It is reset before the tip is offered, so the pointer is
    // back to normal by then.
    std::optional<WaitCursor> busy;
    showLoadingPointer(busy);
    m_loading = true;
    // The guard clears m_loading on every way out, including a throw and the early return after a
    // load failure.
    auto loaded = qScopeGuard([this] { m_loading = false; });
    try {
        setModeQuietly(RecordMode::Browse);
        Database *db = Connection::instance().database();
        if (!db)
            throw EngineError::standard(Err::ObjectInvalid);
        // All five controls use the same database before any of them is read.
        for (DataControl *control : {m_names, m_prefixes, m_relationships, m_occasionKinds, m_occasions})
            control->setDatabase(db);

        // The people are read first. An empty book disables the entries before the lists and the
        // grid are filled.
        m_names->refresh();
        if (recordsEmpty())
            enableEntries(false);

        m_prefixes->refresh();
        m_relationships->refresh();
        // The combos are given their lists only after those lists have been read.
        m_prefix->setListSource(m_prefixes);
        m_relationship->setListSource(m_relationships);
        m_occasions->refresh();
        m_occasionKinds->refresh();

        // From here on, repositions reload the grid again. Both occasion controls have already
        // been read at this point.
        m_loading = false;
        // With no record there is no NameID to show occasions for, so the grid is cleared instead.
        if (recordMode() != RecordMode::NoRecord)
            loadOccasions();
        else
            m_occasionsGrid->clear();
    } catch (const std::exception &error) {
        // After a failure the layout, the tool tips and the tip are skipped. The base reports the
        // failure.
        reportLoadFailure(error);
        return;
    }

    // From here on nothing stops the window from showing.
    ignoringErrors(lcAddressBook(), "refresh the commands", [this] { refreshCommands(); });
    WindowLayout::restoreWindow(this);
    // This restores the column layout that unloadWindow saves with saveGrid.
    WindowLayout::restoreGrid(m_occasionsGrid->grid());
    ToolTips::applySetting(m_toolbar);
    busy.reset();
    offerTipWhenEmpty(PersonActions::newEntryTip());
}

// ---- the record protocol: what is particular to a person ------------------------------------

bool FrmNameAddress::firstNameBlank() const
{
    // Box 0 is always made by textBox(0), so it is a QLineEdit.
    return PersonActions::isBlankName(static_cast<QLineEdit *>(m_textBoxes.value(0))->text());
}

// A cell still being typed is handed to the grid, so that it counts as a pending row.
void FrmNameAddress::commitInput() { m_occasionsGrid->commitCellEdit(); }

// This tells the base that an occasion row is still waiting to be stored.
bool FrmNameAddress::hasPendingRows() const { return m_occasionsGrid->hasPendingRow(); }

// A blank first name is checked first, then the waiting row's problem. An empty result lets the
// save go ahead, including when the row reports no problem.
QString FrmNameAddress::saveRefusal(bool) const
{
    if (firstNameBlank())
        return PersonActions::blankFirstNameOnSave();
    if (m_occasionsGrid->hasPendingRow())
        return m_occasionsGrid->pendingRowProblem();
    return {};
}

QString FrmNameAddress::leaveQuestion(bool needsWrite) const
{
    // A person without a first name cannot be written, and so neither can an occasion typed
    // for a new person without one.
    if (needsWrite && firstNameBlank())
        return PersonActions::blankFirstNameOnLeave();
    // For example, a problem text "X" becomes the question "X. Discard all changes?". A waiting
    // row with no problem asks nothing.
    if (m_occasionsGrid->hasPendingRow()) {
        const QString problem = m_occasionsGrid->pendingRowProblem();
        if (!problem.isEmpty())
            return problem + QStringLiteral(". Discard all changes?");
    }
    return {};
}

// Writes the person when there is anything to write, and moves to it.
bool FrmNameAddress::writePerson()
{
    // An unchanged stored person needs no write and counts as success. A new person is always
    // written, even with no typed field.
    if (!m_names->dataChanged() && m_names->editMode() != EditMode::Add)
        return true;
    if (!m_names->updateRecord())
        return false;
    // Moving to the row last written keeps the records on this person, which matters most for a
    // newly added row.
    m_names->setBookmark(m_names->recordset()->lastModified());
    return true;
}

// The person, then the pending occasion row for this person: Save and leaving the person
// write through here.
bool FrmNameAddress::writeRecord()
{
    // The cell in progress is committed first, so that the pending row check below sees it.
    m_occasionsGrid->commitCellEdit();
    if (!writePerson())
        return false;
    // Stored: if the row fails now, what is left unsaved is an edit of a stored person.
    if (recordMode() == RecordMode::Add)
        setModeQuietly(RecordMode::Edit);
    // With no waiting row this succeeds at once. Otherwise the result is whether the row could be
    // stored; a failure leaves the person stored and the window in Edit.
    return !m_occasionsGrid->hasPendingRow() || m_occasionsGrid->storePendingRow();
}

// A new person's first occasion row, stored by the grid on its own, needs the person first.
bool FrmNameAddress::writeNewPersonFirst()
{
    // Only a person being added needs writing first. A stored person already has its NameID, so
    // the row can go ahead.
    if (m_names->editMode() != EditMode::Add)
        return true;
    // A person without a first name is not written by the back door.
    if (firstNameBlank()) {
        Messages::beep();
        Messages::show(PersonActions::blankFirstNameOnSave(), Msg::OkOnly | Msg::Exclamation,
                       QStringLiteral("Save record"));
        // Returning false tells the grid that the person could not be written.
        return false;
    }
    if (!writePerson())
        return false;
    // With the person stored, the window goes back to Browse. If the grid still holds a pending
    // row, noteGridChange then moves it to Edit.
    setMode(RecordMode::Browse);
    return true;
}

// Drops what was typed: the person's edits, a new person, the pending occasion row. The grid
// then shows the occasions of the person shown again.
void FrmNameAddress::discardChanges()
{
    // This is read before anything is dropped, because the discard below can change both modes.
    const bool droppedNewPerson = recordMode() != RecordMode::Edit && m_names->editMode() == EditMode::Add;
    // The waiting row is dropped before the base discards the person, so that no row is left for a
    // person that no longer exists.
    m_occasionsGrid->dropPendingRow();
    RecordWindow::discardChanges();
    if (droppedNewPerson)
        ignoringErrors(lcAddressBook(), "show the occasions of the person shown again", [this] {
            // With an empty book there is no current row to read a NameID from.
            if (!recordsEmpty())
                showOccasionsOfCurrent();
        });
}

void FrmNameAddress::afterNewRecord()
{
    showOccasionsOfCurrent();
    // The title combo is first in the tab chain, so typing a new person starts there.
    m_prefix->setFocus();
}

void FrmNameAddress::enableEntries(bool enable)
{
    // Errors while enabling are logged and ignored, so they never stop the caller.
    ignoringErrors(lcAddressBook(), "enable the entries", [&] { RecordWindow::enableEntries(enable); });
}

// Used when a refresh leaves the book empty: the grid shows nothing and no field can be typed
// into.
void FrmNameAddress::showEmpty()
{
    m_occasionsGrid->clear();
    enableEntries(false);
}

void FrmNameAddress::unloadWindow()
{
    // The waiting row is dropped first, so that nothing is stored while the window closes.
    m_occasionsGrid->dropPendingRow();
    ignoringErrors(lcAddressBook(), "let go of the people", [this] { m_names->unload(); });
    // Each control is closed on its own, so a failure in one does not keep the others open.
    for (DataControl *control : {m_prefixes, m_relationships, m_occasionKinds, m_occasions})
        ignoringErrors(lcAddressBook(), "close a record set", [control] { control->close(); });
    WindowLayout::saveWindow(this);
    // This pairs with restoreGrid in load.
    WindowLayout::saveGrid(m_occasionsGrid->grid());
}

void FrmNameAddress::noteGridChange()
{
    // Only a window in Browse switches to Edit. In Add or Edit a new row changes nothing here.
    if (recordMode() == RecordMode::Browse && m_occasionsGrid->hasPendingRow())
        setMode(RecordMode::Edit);
}

// ---- occasions ------------------------------------------------------------------------------

void FrmNameAddress::showOccasionsOfCurrent()
{
    // This needs a current row. loadOccasions checks bof and eof first, and discardChanges checks
    // that the book is not empty.
    m_occasionsGrid->showOccasionsOf(m_names->recordset()->value(QStringLiteral("NameID")).toLongLong());
}

// The grid follows the person shown; a new or changed person keeps what the grid shows.
void FrmNameAddress::loadOccasions()
{
    try {
        // A window in Add or Edit keeps the grid as it is, so rows typed for a new or edited
        // person are not thrown away by a move.
        if (recordMode() != RecordMode::Browse || recordsEmpty() || m_names->bof() || m_names->eof())
            return;
        showOccasionsOfCurrent();
    } catch (const std::exception &error) {
        // This runs on every reposition, so errors carry the title "Reposition error".
        ErrorReport::show(error, QStringLiteral("Reposition error"));
    }
}

// ---- the window's own commands -------------------------------------------------------------

void FrmNameAddress::refreshRecords()
{
    ignoringErrors(lcAddressBook(), "refresh", [this] {
        // When the refresh does not go ahead, nothing else is changed.
        if (!m_names->refresh())
            return;
        if (recordsEmpty()) {
            showEmpty();
        } else {
            enableEntries(true);
            // After a refresh the people are put back in NameID order, ascending.
            RecordEditing::sortRecords(*m_names, m_names->recordSource(), QStringLiteral("NameID"),
                                       QStringLiteral("ASC"));
            loadOccasions();
        }
    });
    // This runs outside the guarded block, so the commands are refreshed even after an error.
    refreshCommands();
}

void FrmNameAddress::quickSort(bool ascending)
{
    ignoringErrors(lcAddressBook(), "quick sort", [this, ascending] {
        QWidget *control = focusedControl();
        const QString field = tagOf(control);
        // The grid is not a field of the people, and an untagged control names no field. Both get
        // a message instead of a sort. For example, with focus in the City box the people are
        // sorted on "City".
        if (control == m_occasionsGrid->grid() || field.isEmpty()) {
            Messages::beep();
            Messages::show(QStringLiteral("First select a valid field to sort on"), Msg::OkOnly | Msg::Information,
                           QStringLiteral("Sort"));
            return;
        }
        RecordEditing::sortRecords(*m_names, m_names->recordSource(), field,
                                   ascending ? QStringLiteral("ASC") : QStringLiteral("DESC"));
    });
}

void FrmNameAddress::find()
{
    ignoringErrors(lcAddressBook(), "find", [this] {
        QWidget *control = focusedControl();
        const QString field = tagOf(control);
        if (field.isEmpty()) {
            Messages::beep();
            Messages::show(QStringLiteral("First select a valid field to search"), Msg::OkOnly | Msg::Information,
                           QStringLiteral("Find"));
            return;
        }
        // Any control other than the grid searches the people on its own field.
        if (control != m_occasionsGrid->grid()) {
            FrmFind::open(m_names->recordset(), m_names, field, this);
            return;
        }
        // A search over every person's occasions, which then brings the editor to the person.
        FindState &state = FindState::instance();
        std::unique_ptr<Recordset> occasions = Connection::instance().database()->openRecordset(kOccasionTable);
        // The state holds only while FrmFind::open runs. The guard then closes the occasion set
        // and clears the state on any way out, including a throw.
        state.occasionSearch = true;
        state.namesControl = m_names;
        auto done = qScopeGuard([&] {
            occasions->close();
            state.occasionSearch = false;
            state.namesControl = nullptr;
        });
        // The grid's search runs over the current column's data field, not the grid's tag.
        FrmFind::open(occasions.get(), nullptr,
                      m_occasionsGrid->grid()->column(m_occasionsGrid->grid()->currentColumn()).dataField(), this);
    });
}

void FrmNameAddress::print(bool preview) { PersonActions::printAddressBook(preview); }

QStringList FrmNameAddress::dialerEntries() const { return PersonActions::dialerEntries(m_names->recordset()); }

void FrmNameAddress::dial() { PersonActions::dial(m_names->recordset()); }

void FrmNameAddress::sendMail() { PersonActions::sendMail(m_names->recordset()); }

void FrmNameAddress::cut() { RecordEditing::cut(); }
void FrmNameAddress::copy() { RecordEditing::copy(); }

void FrmNameAddress::paste()
{
    QWidget *control = focusedControl();
    // Paste goes into the occasion rows when the grid has focus, and into the person otherwise.
    RecordEditing::paste(control == m_occasionsGrid->grid() ? m_occasions->recordset() : m_names->recordset());
}

// Walks up from the focused widget to the window and returns the first widget that is the grid, a
// combo, the check box or a text box. So a widget inside the grid counts as the grid. When none is
// found, the focused widget itself is returned, which can be null.
QWidget *FrmNameAddress::focusedControl() const
{
    QWidget *focus = focusWidget();
    for (QWidget *w = focus; w && w != this; w = w->parentWidget()) {
        if (w == m_occasionsGrid->grid() || w == m_prefix || w == m_relationship || w == m_includeInLabels)
            return w;
        for (QWidget *box : m_textBoxes)
            if (w == box)
                return w;
    }
    return focus;
}

// ---- lookup lists ---------------------------------------------------------------------------

void FrmNameAddress::addLookupValue(DataControl *lookup, const QString &letter, const QString &value, bool &accept)
{
    // The value is accepted unless it is only blanks. An empty value is accepted without being
    // added, and a list that is not open adds nothing but still accepts.
    accept = true;
    if (value.isEmpty())
        return;
    // Blanks are no entry of a list: the box keeps what it held.
    if (value.trimmed().isEmpty()) {
        accept = false;
        return;
    }
    Recordset *list = lookup->recordset();
    try {
        if (!list || !list->isOpen())
            return;
        // Read again first: the entry may have been added since the list was read, by this
        // window's other lists or by another window, and is not added twice.
        list->requery();
        bool found = false;
        // The search is skipped on an empty list, where the value cannot already be present.
        if (list->recordCount() > 0) {
            list->findFirst(QStringLiteral("[Desc] = ") + quotedText(value));
            found = !list->noMatch();
        }
        if (!found) {
            // For example, typing "Dr" into the title combo, when it is not in the list, adds a
            // row with Id "P" and Desc "Dr".
            list->addNew();
            list->setValue(QStringLiteral("Id"), letter);
            list->setValue(QStringLiteral("Desc"), value);
            list->update();
        }
        lookup->refresh(); // the list shows the value at once
    } catch (const std::exception &error) {
        // The value stays in the box; the list just does not learn it.
        logIgnored(lcAddressBook(), "add a value to a lookup list", error);
        // A row left half-added by the failure is cancelled. accept stays true, so the value
        // remains in the box.
        ignoringErrors(lcAddressBook(), "drop the lookup row", [list] {
            if (list && list->isOpen() && list->editMode() != EditMode::None)
                list->cancelUpdate();
        });
    }
}

} // namespace mv
