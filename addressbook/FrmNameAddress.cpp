#include "addressbook/FrmNameAddress.h"

#include "addressbook/FrmFind.h"
#include "core/Connection.h"
#include "core/ErrorReport.h"
#include "core/Launchers.h"
#include "core/Messages.h"
#include "core/ProgramHost.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/Sound.h"
#include "core/WaitCursor.h"
#include "core/engine/Criteria.h"
#include "core/engine/EngineError.h"
#include "core/engine/FieldType.h"
#include "core/engine/Recordset.h"
#include "resources/icons/Icons.h"
#include "ui/FrmAbout.h"
#include "ui/FrmTipWizard.h"
#include "ui/Help.h"
#include "ui/RecordEditing.h"
#include "ui/ToolTips.h"
#include "ui/WindowCatalog.h"
#include "ui/WindowLayout.h"
#include "ui/WindowRoutines.h"
#include "ui/binding/DataCombo.h"
#include "ui/binding/DataControl.h"
#include "ui/binding/DataGrid.h"
#include "ui/binding/DropDown.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <optional>

namespace mv {

namespace {

const QString kCaption = QStringLiteral("Enter Name/Address details");
constexpr int kHelpTopic = 1002;
const QString kTable = QStringLiteral("TblNameAddress");
const QString kOccasionTable = QStringLiteral("TblSpecOccDetails");
const QString kOccasionsOf = QStringLiteral("SELECT * FROM TblSpecOccDetails WHERE NameID = ");
const QString kTip =
    QStringLiteral("To add a new entry; Click the New Entry button on the toolbar or Select New from the "
                   "Records Menu");

QString lookupSource(char letter)
{
    return QStringLiteral("SELECT * FROM TblLkpOccPreRel WHERE [Id] = \"%1\" ORDER BY [Desc]").arg(QLatin1Char(letter));
}

// The text boxes of txtFields by index: the field each shows and the longest text it takes
// (0: as long as the field holds).
struct TextField {
    const char *field;
    int limit;
};
const TextField kTextFields[] = {
    {"FirstName", 35},       {"MiddleInitial", 0}, {"LastName", 0},  {"NickName", 15},  {"SpouseName", 35},
    {"ChildrenNames", 75},   {"EmailAddress", 50}, {"Address1", 30}, {"Address2", 30},  {"City", 35},
    {"State_Region", 35},    {"PostalCode", 20},   {"Country", 35},  {"HomePhone", 25}, {"FaxNumberHome", 25},
    {"MobilePhone", 25},     {"CompanyName", 35},  {"Title", 35},    {"WorkPhone", 25}, {"FaxNumberWork", 25},
    {"HobbiesDetails", 250}, {"Notes", 0},         {"CarPhone", 25},
};

// The toolbar's tools in order; a new group begins at the indexes listed.
struct Tool {
    const char *key;
    const char *tip;
};
const Tool kTools[] = {
    {"New", "New entry"},
    {"Save", "Save record"},
    {"Print", "Print"},
    {"Delete", "Delete record"},
    {"Cut", "Cut"},
    {"Copy", "Copy"},
    {"Paste", "Paste"},
    {"Undo", "Undo"},
    {"Find", "Find"},
    {"First", "First record"},
    {"Previous", "Previous record"},
    {"Next", "Next record"},
    {"Last", "Last record"},
    {"SortAscending", "Sort ascending on current field"},
    {"SortDescending", "Sort descending on current field"},
    {"SendMail", "Send Mail"},
    {"CallUp", "Dial"},
    {"Close", "Close"},
    {"Help", "Help"},
};
const QList<int> kToolGroupStarts = {4, 8, 9, 13, 15, 17, 18};

// The width of the three frames; the window centres them.
constexpr int kFrameWidth = 760;

bool isBlank(const QVariant &value)
{
    return value.isNull() || !value.isValid() || value.toString().trimmed().isEmpty();
}

bool isDate(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().isValid();
    return FieldTypes::parseDate(value.toString()).isValid();
}

QString tagOf(const QWidget *control) { return control ? control->property("tag").toString() : QString(); }

// Runs a step whose failures the user is not told about.
template<class F> void quietly(F step)
{
    try {
        step();
    } catch (const std::exception &) {}
}

} // namespace

FrmNameAddress::FrmNameAddress(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmNameAddress"));
    setWindowTitle(kCaption);
    setWindowIcon(Icons::get(QStringLiteral("NamesAddresses")));
    // Right clicks on the window bring up the record pop-up menu, not the toolbar's.
    setContextMenuPolicy(Qt::NoContextMenu);

    auto dataControl = [this](const char *name, const QString &source) {
        auto *control = new DataControl(this);
        control->setObjectName(QLatin1String(name));
        control->setRecordSource(source);
        return control;
    };
    m_names = dataControl("dctlNameAddress", kTable);
    m_prefixes = dataControl("dctlPrefix", lookupSource('P'));
    m_relationships = dataControl("dctlRelationship", lookupSource('R'));
    m_occasionKinds = dataControl("dctlOccasion", lookupSource('O'));
    m_occasions = dataControl("dctlSpecOccDetails", kOccasionTable);

    buildMenus();
    buildToolbar();
    buildFrames();
    setTabOrderChain();

    // Bound before the window's own change handlers are connected, so that those find the
    // controls' changed flags already set.
    m_names->bindChildren(m_frameName);
    m_names->bindChildren(m_frameDetails);
    connectFieldEvents();
    resize(800, 690);

    load();
}

FrmNameAddress::~FrmNameAddress()
{
    // Going away moves the focus, which may still hand a cell being typed in to the grid or
    // a key to a box; this window's handlers are gone by then and must not hear of it.
    for (QObject *child : findChildren<QObject *>()) {
        QObject::disconnect(child, nullptr, this, nullptr);
        child->removeEventFilter(this);
    }
}

// ---- building the window ---------------------------------------------------------------

void FrmNameAddress::buildMenus()
{
    auto item = [this](QMenu *menu, const char *name, const QString &caption, auto handler,
                       const QKeySequence &shortcut = {}, const char *icon = nullptr) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        if (icon)
            action->setIcon(Icons::get(QLatin1String(icon)));
        connect(action, &QAction::triggered, this, handler);
        m_actions.insert(action->objectName(), action);
        return action;
    };
    auto menu = [this](QMenu *parent, const char *name, const QString &title) {
        QMenu *m = parent ? parent->addMenu(title) : menuBar()->addMenu(title);
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name));
        return m;
    };

    QMenu *file = menu(nullptr, "mnuFile", QStringLiteral("&File"));
    connect(file, &QMenu::aboutToShow, this, &FrmNameAddress::refreshCommands);
    item(
        file, "mnuPrintPreview", QStringLiteral("Print Pre&view"), [this] { print(true); }, {}, "Preview");
    item(
        file, "mnuFilePrint", QStringLiteral("&Print..."), [this] { print(false); }, QKeySequence(Qt::CTRL | Qt::Key_P),
        "Print");
    file->addSeparator();
    item(
        file, "mnuFileSave", QStringLiteral("&Save record"), [this] { saveRecord(); },
        QKeySequence(Qt::CTRL | Qt::Key_S), "Save")
        ->setEnabled(false);
    file->addSeparator();
    item(
        file, "mnuFileSendMail", QStringLiteral("Send &mail..."), [this] { sendMail(); }, {}, "SendMail");
    item(
        file, "mnuFileCallUp", QStringLiteral("&Dial..."), [this] { dial(); }, {}, "CallUp");
    file->addSeparator();
    item(
        file, "mnuFileClose", QStringLiteral("&Close"), [this] { close(); }, {}, "Close");
    item(file, "mnuFileExit", QStringLiteral("E&xit"), [] {
        if (ProgramHost *host = ProgramHost::current())
            host->exitProgram();
    });

    QMenu *edit = menu(nullptr, "mnuEdit", QStringLiteral("&Edit"));
    item(
        edit, "mnuEditUndo", QStringLiteral("&Undo Record"), [this] { undoRecord(); },
        QKeySequence(Qt::CTRL | Qt::Key_Z), "Undo")
        ->setEnabled(false);
    edit->addSeparator();
    QAction *cutItem = item(
        edit, "mnuEditCut", QStringLiteral("Cu&t"), [this] { cut(); }, QKeySequence(Qt::CTRL | Qt::Key_X), "Cut");
    QAction *copyItem = item(
        edit, "mnuEditCopy", QStringLiteral("&Copy"), [this] { copy(); }, QKeySequence(Qt::CTRL | Qt::Key_C), "Copy");
    QAction *pasteItem = item(
        edit, "mnuEditPaste", QStringLiteral("&Paste"), [this] { paste(); }, QKeySequence(Qt::CTRL | Qt::Key_V),
        "Paste");
    edit->addSeparator();
    item(
        edit, "mnuEditDelete", QStringLiteral("&Delete record"), [this] { deleteRecord(); }, {}, "Delete");
    edit->addSeparator();
    item(
        edit, "mnuEditFind", QStringLiteral("&Find..."), [this] { find(); }, QKeySequence(Qt::CTRL | Qt::Key_F),
        "Find");
    connect(edit, &QMenu::aboutToShow, this, [this, cutItem, copyItem, pasteItem] {
        refreshCommands();
        RecordEditing::updateEditMenu(cutItem, copyItem, pasteItem);
    });
    // The items carry the keyboard's Ctrl+X, Ctrl+C and Ctrl+V: once the menu has closed they
    // must not stay disabled for a control that no longer has the focus.
    connect(edit, &QMenu::aboutToHide, this, [cutItem, copyItem, pasteItem] {
        QTimer::singleShot(0, cutItem, [cutItem, copyItem, pasteItem] {
            cutItem->setEnabled(true);
            copyItem->setEnabled(true);
            pasteItem->setEnabled(true);
        });
    });

    QMenu *records = menu(nullptr, "mnuRecords", QStringLiteral("&Records"));
    item(
        records, "mnuRecordsNew", QStringLiteral("&New"), [this] { newRecord(); }, {}, "New");
    QMenu *goTo = menu(records, "mnuRecordsGoTo", QStringLiteral("Go To"));
    item(
        goTo, "mnuGoToFirst", QStringLiteral("&First"), [this] { goFirst(); }, {}, "First");
    item(
        goTo, "mnuGoToLast", QStringLiteral("&Last"), [this] { goLast(); }, {}, "Last");
    item(
        goTo, "mnuGoToNext", QStringLiteral("N&ext"), [this] { goNext(); }, {}, "Next");
    item(
        goTo, "mnuGoToPrevious", QStringLiteral("&Previous"), [this] { goPrevious(); }, {}, "Previous");
    QMenu *sort = menu(records, "mnuQuickSort", QStringLiteral("Quick Sort"));
    item(
        sort, "mnuQuickSortAsc", QStringLiteral("&Ascending"), [this] { quickSort(true); }, {}, "SortAscending");
    item(
        sort, "mnuQuickSortDesc", QStringLiteral("&Descending"), [this] { quickSort(false); }, {}, "SortDescending");
    records->addSeparator();
    item(
        records, "mnuRecordsRefresh", QStringLiteral("Refresh"), [this] { refreshRecords(); }, {}, "Refresh");

    QMenu *help = menu(nullptr, "mnuHelp", QStringLiteral("&Help"));
    item(
        help, "mnuHelpContents", QStringLiteral("&Contents"), [this] { Help::contents(this); }, {}, "Help");
    item(help, "mnuHelpSearch", QStringLiteral("&Search for Help On..."), [this] { Help::search(this); });
    item(help, "mnuHelpTechSup", QStringLiteral("&Technical Support..."), [this] { Help::technicalSupport(this); });
    help->addSeparator();
    item(help, "mnuHelpAbout", QStringLiteral("About..."), [this] {
        if (ProgramHost *host = ProgramHost::current())
            host->showAbout();
        else
            FrmAbout(this).exec();
    });

    // The pop-up menu of the window, never shown on the menu bar.
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("FormPopupMenu"));
    item(
        m_popup, "PopUp_Undo", QStringLiteral("&Undo record"), [this] { undoRecord(); }, {}, "Undo");
    m_popup->addSeparator();
    item(
        m_popup, "PopUp_Save", QStringLiteral("&Save record"), [this] { saveRecord(); }, {}, "Save");
    item(
        m_popup, "PopUp_New", QStringLiteral("&New record"), [this] { newRecord(); }, {}, "New");
    item(
        m_popup, "PopUp_Delete", QStringLiteral("&Delete record"), [this] { deleteRecord(); }, {}, "Delete");
    m_popup->addSeparator();
    item(
        m_popup, "PopUp_First", QStringLiteral("&First record"), [this] { goFirst(); }, {}, "First");
    item(
        m_popup, "PopUp_Last", QStringLiteral("&Last record"), [this] { goLast(); }, {}, "Last");
    item(
        m_popup, "PopUp_Next", QStringLiteral("N&ext record"), [this] { goNext(); }, {}, "Next");
    item(
        m_popup, "PopUp_Previous", QStringLiteral("&Previous record"), [this] { goPrevious(); }, {}, "Previous");
}

void FrmNameAddress::buildToolbar()
{
    m_toolbar = addToolBar(QStringLiteral("Records"));
    m_toolbar->setObjectName(QStringLiteral("tbNameAddress"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setIconSize(QSize(24, 24));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    for (int index = 0; index < int(std::size(kTools)); ++index) {
        const Tool &tool = kTools[index];
        if (kToolGroupStarts.contains(index))
            m_toolbar->addSeparator();
        const QString key = QLatin1String(tool.key);
        QAction *action = m_toolbar->addAction(Icons::get(key), QLatin1String(tool.tip));
        action->setObjectName(key);
        action->setToolTip(QLatin1String(tool.tip));
        connect(action, &QAction::triggered, this, [this, key] { runToolbarKey(key); });
        m_actions.insert(key, action);
    }
}

QLineEdit *FrmNameAddress::textBox(int index)
{
    auto *box = new QLineEdit;
    box->setObjectName(QStringLiteral("txtFields_%1").arg(index));
    box->setProperty("tag", QLatin1String(kTextFields[index].field));
    if (kTextFields[index].limit > 0)
        box->setMaxLength(kTextFields[index].limit);
    m_textBoxes.insert(index, box);
    return box;
}

QLabel *FrmNameAddress::label(int index, const QString &caption, QWidget *buddy)
{
    auto *l = new QLabel(caption);
    l->setObjectName(QStringLiteral("lblLabels_%1").arg(index));
    l->setBuddy(buddy);
    return l;
}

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

    auto page = [this](const QString &title) {
        auto *w = new QWidget;
        auto *grid = new QGridLayout(w);
        grid->setHorizontalSpacing(10);
        grid->setVerticalSpacing(6);
        grid->setColumnMinimumWidth(0, 150);
        m_tabs->addTab(w, title);
        return grid;
    };
    // One row of a page: a label, then one box across the page or two boxes side by side.
    auto line = [this](QGridLayout *grid, int row, int labelIndex, const QString &caption, QWidget *a,
                       QWidget *b = nullptr) {
        if (labelIndex >= 0)
            grid->addWidget(label(labelIndex, caption, a), row, 0);
        if (b) {
            grid->addWidget(a, row, 1);
            grid->addWidget(b, row, 2);
        } else {
            grid->addWidget(a, row, 1, 1, 2);
        }
    };
    auto finish = [](QGridLayout *grid, int rows) {
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(2, 1);
        grid->setRowStretch(rows, 1);
    };

    QGridLayout *personal = page(QStringLiteral("Personal Information"));
    m_relationship = new DataCombo;
    m_relationship->setObjectName(QStringLiteral("CmbRelationship"));
    m_relationship->setProperty("tag", QStringLiteral("Relationship"));
    m_includeInLabels = new QCheckBox(QStringLiteral("Include when printing mailing labels"));
    m_includeInLabels->setObjectName(QStringLiteral("chkIncludeInLabelsReport"));
    m_includeInLabels->setProperty("tag", QStringLiteral("IncludeInLabelsReport"));
    QLineEdit *nick = textBox(3);
    line(personal, 0, 4, QStringLiteral("Nick Name"), nick, new QWidget);
    line(personal, 1, 5, QStringLiteral("Spouse name"), textBox(4));
    line(personal, 2, 6, QStringLiteral("Children names"), textBox(5));
    line(personal, 3, 7, QStringLiteral("E-mail address"), textBox(6));
    line(personal, 4, 8, QStringLiteral("Relationship"), m_relationship, new QWidget);
    personal->addWidget(m_includeInLabels, 5, 1, 1, 2);
    finish(personal, 6);

    QGridLayout *home = page(QStringLiteral("Home Address"));
    line(home, 0, 9, QStringLiteral("Address"), textBox(7));
    line(home, 1, -1, QString(), textBox(8));
    line(home, 2, 10, QStringLiteral("City / State"), textBox(9), textBox(10));
    line(home, 3, 11, QStringLiteral("Zip / Country"), textBox(11), textBox(12));
    line(home, 4, 12, QStringLiteral("Phone/Fax"), textBox(13), textBox(14));
    line(home, 5, 14, QStringLiteral("Mobile Phone/Car Phone"), textBox(15), textBox(22));
    finish(home, 6);

    QGridLayout *business = page(QStringLiteral("Business Information"));
    line(business, 0, 15, QStringLiteral("Company name / Title"), textBox(16), textBox(17));
    line(business, 1, 16, QStringLiteral("Phone / Fax"), textBox(18), textBox(19));
    finish(business, 2);

    QGridLayout *notes = page(QStringLiteral("Notes"));
    for (int index : {20, 21}) {
        auto *memo = new QPlainTextEdit;
        memo->setObjectName(QStringLiteral("txtFields_%1").arg(index));
        memo->setProperty("tag", QLatin1String(kTextFields[index].field));
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setTabChangesFocus(true);
        m_textBoxes.insert(index, memo);
    }
    m_textBoxes[20]->setMaximumHeight(64);
    line(notes, 0, 17, QStringLiteral("Hobbies / Interests"), m_textBoxes[20]);
    line(notes, 1, 18, QStringLiteral("Notes"), m_textBoxes[21]);
    notes->setColumnStretch(1, 1);
    notes->setColumnStretch(2, 1);
    notes->setRowStretch(1, 1);

    auto *layout = new QVBoxLayout(m_frameDetails);
    layout->addWidget(m_tabs);
    m_frameDetails->setFixedHeight(m_frameDetails->sizeHint().height());
    return m_frameDetails;
}

QWidget *FrmNameAddress::buildGridFrame()
{
    m_frameGrid = new QGroupBox(QStringLiteral("Special occasion/Event details"));
    m_frameGrid->setObjectName(QStringLiteral("FrameSSGrid"));
    m_grid = new DataGrid;
    m_grid->setObjectName(QStringLiteral("SSgrdSpecOccDetails"));
    // Find searches the occasions when the grid has the focus; quick sort refuses it.
    m_grid->setProperty("tag", kOccasionTable);
    m_grid->addColumn(QStringLiteral("NameID"), QStringLiteral("NameID"));
    m_grid->addColumn(QStringLiteral("Date to remember"), QStringLiteral("DateToRemember"));
    m_grid->addColumn(QStringLiteral("Occasion"), QStringLiteral("Occasion"));
    m_grid->addColumn(QStringLiteral("Notes / Plans"), QStringLiteral("Notes"));
    m_grid->column(0).setVisible(false);
    m_grid->column(1).setNumberFormat(QStringLiteral("MMMM d"));
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setMinimumHeight(120);
    m_occasionList = new DropDown(this);
    m_occasionList->setObjectName(QStringLiteral("CmbOccasion"));
    m_occasionList->setListSource(m_occasionKinds);
    connect(m_grid, &DataGrid::columnInit, this, [this] { m_grid->column(2).setDropDown(m_occasionList); });
    m_grid->setDataControl(m_occasions);

    auto *layout = new QVBoxLayout(m_frameGrid);
    layout->addWidget(m_grid);
    return m_frameGrid;
}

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
    for (QWidget *w :
         {static_cast<QWidget *>(central), static_cast<QWidget *>(m_frameName), static_cast<QWidget *>(m_frameDetails),
          static_cast<QWidget *>(m_frameGrid), static_cast<QWidget *>(m_tabs)})
        w->installEventFilter(this);
}

void FrmNameAddress::setTabOrderChain()
{
    QList<QWidget *> chain = {m_prefix, m_textBoxes[0], m_textBoxes[1], m_textBoxes[2], m_tabs->tabBar()};
    for (int index : {3, 4, 5, 6})
        chain << m_textBoxes[index];
    chain << m_relationship << m_includeInLabels;
    for (int index : {7, 8, 9, 10, 11, 12, 13, 14, 15, 22, 16, 17, 18, 19, 20, 21})
        chain << m_textBoxes[index];
    chain << m_grid;
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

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

    connect(m_prefix, &DataCombo::notInList, this, [this](const QString &value, bool &accept) {
        addLookupValue(m_prefixes, QStringLiteral("P"), value, accept);
    });
    connect(m_relationship, &DataCombo::notInList, this, [this](const QString &value, bool &accept) {
        addLookupValue(m_relationships, QStringLiteral("R"), value, accept);
    });
    connect(m_occasionList, &DropDown::notInList, this, [this](const QString &value, bool &accept) {
        addLookupValue(m_occasionKinds, QStringLiteral("O"), value, accept);
    });

    connect(m_names, &DataControl::validate, this, &FrmNameAddress::checkLeavingRecord, Qt::DirectConnection);
    connect(m_names, &DataControl::reposition, this, [this] {
        if (!m_loading)
            loadOccasions();
    });

    connect(m_grid, &DataGrid::change, this, &FrmNameAddress::noteGridChange);
    connect(m_grid, &DataGrid::beforeColumnUpdate, this, &FrmNameAddress::checkDateCell, Qt::DirectConnection);
    connect(m_grid, &DataGrid::beforeUpdate, this, &FrmNameAddress::checkOccasionRow, Qt::DirectConnection);
    connect(m_grid, &DataGrid::writeFailed, this, [](int number, const QString &description) {
        ErrorReport::show(number, description, QStringLiteral("Update Error"));
    });
    connect(m_grid, &DataGrid::mouseUp, this, [this](int button, int, int x, int y) {
        if (button == 2)
            showPopupMenu(m_grid->mapToGlobal(QPoint(x, y)));
    });
    // A row the grid stored on its own leaves nothing unsaved once the person has no edits.
    connect(m_occasions, &DataControl::recordWritten, this, [this] {
        if (m_mode == EditMode && !m_names->dataChanged() && !m_grid->dataChanged())
            setMode(QString());
    });
}

bool FrmNameAddress::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        // A text box that gets the focus offers its whole text for typing over.
        // So does a lookup combo, so that the window opens ready for a title to be typed.
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(watched))
            QTimer::singleShot(0, memo, &QPlainTextEdit::selectAll);
        else if (auto *combo = qobject_cast<DataCombo *>(watched))
            QTimer::singleShot(0, combo->lineEdit(), &QLineEdit::selectAll);
        break;
    case QEvent::ShortcutOverride: {
        // Undo, cut, copy and paste are the window's record commands (the paste checks the
        // text against the field), not the text box's own.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Copy)
            || key->matches(QKeySequence::Paste))
            return true;
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton && !qobject_cast<QLineEdit *>(watched)
            && !qobject_cast<QPlainTextEdit *>(watched) && !qobject_cast<QComboBox *>(watched)) {
            showPopupMenu(mouse->globalPosition().toPoint());
            event->accept();
            return true;
        }
        break;
    }
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- load -------------------------------------------------------------------------------

void FrmNameAddress::load()
{
    ProgramState &state = ProgramState::instance();
    Help::setTopic(this, kHelpTopic);
    std::optional<WaitCursor> busy;
    if (state.preloading) {
        busy.emplace(WaitCursor::ArrowHourglass);
        QCoreApplication::processEvents();
    } else {
        busy.emplace(WaitCursor::Hourglass);
    }
    m_loading = true;
    auto loaded = qScopeGuard([this] { m_loading = false; });
    try {
        m_mode.clear();
        m_actions.value(QStringLiteral("mnuHelpAbout"))
            ->setText(QStringLiteral("About ") + WindowRoutines::programTitle() + QStringLiteral("..."));
        Database *db = Connection::instance().database();
        if (!db)
            throw EngineError::standard(Err::ObjectInvalid);
        for (DataControl *control : {m_names, m_prefixes, m_relationships, m_occasionKinds, m_occasions})
            control->setDatabase(db);

        m_names->refresh();
        if (namesEmpty())
            enableEntries(false);

        m_prefixes->refresh();
        m_relationships->refresh();
        m_prefix->setListSource(m_prefixes);
        m_relationship->setListSource(m_relationships);
        m_occasions->refresh();
        m_occasionKinds->refresh();

        m_loading = false;
        if (m_mode != NoRecord)
            loadOccasions();
        else
            clearOccasions();
    } catch (const std::exception &error) {
        const ErrorReport::Failure failure = ErrorReport::describe(error);
        loadFailed(failure.number, failure.description);
        return;
    }

    // From here on nothing stops the window from showing.
    quietly([this] { refreshCommands(); });
    WindowLayout::restoreWindow(this);
    WindowLayout::restoreGrid(m_grid);
    ToolTips::applySetting(m_toolbar);
    busy.reset();

    quietly([this, &state] {
        if (!namesEmpty() || !Settings::isOn(QStringLiteral("ShowTipWizard")))
            return;
        if (state.preloading)
            state.hint = false; // the main window shows it when it first brings the editor up
        else
            frmTipWizard::showTip(kTip, kHelpTopic, this);
    });
}

void FrmNameAddress::loadFailed(int number, const QString &description)
{
    // Loading in advance says nothing: the window simply loads as far as it can.
    if (ProgramState::instance().preloading || number == ErrorReport::ResumeWithoutError)
        return;
    if (ErrorReport::isOutOfMemory(number)) {
        Messages::show(ErrorReport::outOfMemoryLoading(), Msg::OkOnly | Msg::Exclamation, QStringLiteral("Memvora"),
                       HelpTopic::OutOfMemory);
    } else if (Err::isDamagedFile(number)) {
        Messages::show(QStringLiteral("Error: Database is corrupt; Please run Utilities"), Msg::OkOnly | Msg::Critical,
                       QStringLiteral("Memvora"));
        QCoreApplication::exit(1);
    } else {
        ErrorReport::show(number, description, QStringLiteral("Form Name-Address Load Error"));
    }
}

// ---- mode word and command states --------------------------------------------------------

void FrmNameAddress::setMode(const QString &mode)
{
    m_mode = mode;
    refreshCommands();
}

void FrmNameAddress::refreshCommands()
{
    auto enable = [this](std::initializer_list<const char *> names, bool on) {
        for (const char *name : names)
            if (QAction *action = m_actions.value(QLatin1String(name)))
                action->setEnabled(on);
    };
    const bool editing = m_mode == EditMode;
    const bool adding = m_mode == AddMode;
    const bool noRecord = m_mode == NoRecord;
    enable({"mnuEditUndo", "Undo", "PopUp_Undo"}, editing || adding);
    enable({"mnuFileSave", "Save", "PopUp_Save"}, editing || adding);
    enable({"mnuEditDelete", "Delete", "PopUp_Delete"}, editing || m_mode.isEmpty());
    enable({"Print", "mnuFilePrint", "mnuPrintPreview"}, !noRecord);
}

void FrmNameAddress::enableEntries(bool enable)
{
    quietly([&] {
        if (!enable)
            m_mode = NoRecord;
        else if (m_mode == NoRecord)
            m_mode.clear();
        for (QWidget *w : findChildren<QWidget *>()) {
            const bool entry =
                (qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<DataCombo *>(w))
                && !tagOf(w).isEmpty();
            if (entry || qobject_cast<DataGrid *>(w))
                w->setEnabled(enable);
        }
    });
}

bool FrmNameAddress::namesEmpty() const
{
    const Recordset *names = m_names->recordset();
    return !names || !names->isOpen() || (names->bof() && names->eof());
}

bool FrmNameAddress::firstNameBlank() const
{
    // Blanks alone are no name: the data base would keep nothing of them.
    return static_cast<QLineEdit *>(m_textBoxes.value(0))->text().trimmed().isEmpty();
}

// Only a person being browsed becomes one being edited: a new person stays new, and an
// empty book has nobody to edit.
void FrmNameAddress::noteFieldChange(QWidget *control)
{
    if (m_mode.isEmpty() && m_names->controlChanged(control))
        setMode(EditMode);
}

void FrmNameAddress::noteGridChange()
{
    if (m_mode.isEmpty() && m_grid->dataChanged())
        setMode(EditMode);
}

// The control the find and sort commands work on: the entry control or grid that has the
// focus, or holds the widget that has it.
QWidget *FrmNameAddress::focusedControl() const
{
    QWidget *focus = focusWidget();
    for (QWidget *w = focus; w && w != this; w = w->parentWidget()) {
        if (w == m_grid || w == m_prefix || w == m_relationship || w == m_includeInLabels)
            return w;
        for (QWidget *box : m_textBoxes)
            if (w == box)
                return w;
    }
    return focus;
}

// ---- the leave-record check ---------------------------------------------------------------

// Asks whether the changes that cannot be saved may go. Yes: they go and the move goes ahead
// without writing; No or Cancel: the move is cancelled and the user stays on the record.
void FrmNameAddress::discardOrStay(const QString &question, int &action, bool &save)
{
    Messages::beep();
    if (Messages::show(question, Msg::YesNoCancel | Msg::Exclamation | Msg::DefaultButton2, QStringLiteral("Memvora"))
        == Msg::Yes) {
        save = false;
        discardChanges();
    } else {
        action = DataAction::Cancel;
    }
}

// Drops what was typed: the person's edits are replaced by the stored values, a new person is
// given up (the record set returns to the person shown before), and so is the grid's pending
// row. Each step goes ahead even when an earlier one failed.
void FrmNameAddress::discardChanges()
{
    const bool droppedNewPerson = m_mode != EditMode && m_names->editMode() == EditMode::Add;
    quietly([this] {
        if (m_mode == EditMode)
            m_names->updateControls();
        else
            m_names->cancelUpdate();
    });
    quietly([this] {
        if (m_grid->dataChanged())
            m_grid->cancelUpdate();
    });
    setMode(QString());
    // The grid showed the new person's occasions; it follows the person shown again. Whoever
    // discards (undo, the leave-record check) goes on quietly if that fails.
    if (droppedNewPerson)
        quietly([this] {
            if (!namesEmpty())
                showOccasionsOf(m_names->recordset()->value(QStringLiteral("NameID")).toLongLong());
        });
}

// With nobody in the book there is nobody to show or edit.
void FrmNameAddress::showEmptyBook()
{
    clearOccasions();
    enableEntries(false);
}

void FrmNameAddress::checkLeavingRecord(int &action, bool &save)
{
    try {
        if (action == DataAction::Bookmark)
            return; // the window's own move after it saved
        if (action == DataAction::Unload) {
            save = false; // closing has dealt with the changes already
            return;
        }
        if (save && firstNameBlank()) {
            discardOrStay(
                QStringLiteral("First name field cannot be blank; Cannot save current record. Discard all changes?"),
                action, save);
            return;
        }
        m_grid->commitCellEdit();
        if (m_grid->dataChanged()) {
            const QString problem = occasionRowProblem();
            if (!problem.isEmpty()) {
                discardOrStay(problem + QStringLiteral(". Discard all changes?"), action, save);
                return;
            }
            if (save) {
                m_grid->column(0).setValue(m_nameId->text());
                m_names->updateRecord();
                save = false; // written: nothing is left for the data control to write
            }
            m_grid->updateRow();
            setMode(QString());
            return;
        }
        if (save) {
            setMode(QString());
            return;
        }
        // A new person left without a single entry is given up, as the move drops it.
        if (m_mode == AddMode && m_names->editMode() == EditMode::Add) {
            discardChanges();
            if (namesEmpty()) {
                showEmptyBook();
                refreshCommands();
            }
        }
    } catch (const std::exception &) {
        // The data control goes on with what it was about to do.
    }
}

// ---- commands -------------------------------------------------------------------------------

void FrmNameAddress::newRecord()
{
    const QString before = m_mode;
    try {
        m_mode = AddMode;
        if (namesEmpty())
            enableEntries(true);
        if (!m_names->addNew()) {
            setMode(before); // the user stays on the record being left
            return;
        }
        showOccasionsOf(m_names->recordset()->value(QStringLiteral("NameID")).toLongLong());
        setMode(AddMode);
        m_prefix->setFocus();
    } catch (const std::exception &error) {
        if (m_names->editMode() != EditMode::Add) {
            if (namesEmpty())
                enableEntries(false);
            else
                m_mode = before == NoRecord ? QString() : before;
        }
        refreshCommands();
        ErrorReport::show(error, QStringLiteral("New record error"));
    }
}

FrmNameAddress::RowFault FrmNameAddress::occasionRowFault() const
{
    const QVariant date = m_grid->column(1).value();
    if (isBlank(date) || !isDate(date))
        return RowFault::Date;
    if (isBlank(m_grid->column(2).value()))
        return RowFault::Occasion;
    return RowFault::None;
}

// What Save and the leave-record check say of the grid's pending row; empty when it may be stored.
QString FrmNameAddress::occasionRowProblem() const
{
    switch (occasionRowFault()) {
    case RowFault::Date: return QStringLiteral("Date to Remember is Invalid - Cannot save changes");
    case RowFault::Occasion: return QStringLiteral("Special Occasion cannot be blank - Cannot save changes");
    case RowFault::None: break;
    }
    return {};
}

// True, after telling the user, when the person has no first name and so cannot be written.
bool FrmNameAddress::refusedForBlankFirstName()
{
    if (!firstNameBlank())
        return false;
    Messages::beep();
    Messages::show(QStringLiteral("First name field cannot be blank; Could not save current record"),
                   Msg::OkOnly | Msg::Exclamation, QStringLiteral("Save record"));
    return true;
}

void FrmNameAddress::saveRecord()
{
    try {
        if (refusedForBlankFirstName())
            return;
        m_grid->commitCellEdit();
        const bool gridChanged = m_grid->dataChanged();
        if (gridChanged) {
            const QString problem = occasionRowProblem();
            if (!problem.isEmpty()) {
                Messages::beep();
                Messages::show(problem, Msg::OkOnly | Msg::Exclamation, QStringLiteral("Save record"));
                return;
            }
        }
        if (m_names->dataChanged() || m_names->editMode() == EditMode::Add) {
            WaitCursor busy;
            if (!m_names->updateRecord())
                return;
            m_names->setBookmark(m_names->recordset()->lastModified());
        }
        if (gridChanged && !m_grid->updateRow())
            return;
        setMode(QString());
    } catch (const std::exception &error) {
        ErrorReport::show(error, QStringLiteral("Save record error"));
    }
}

void FrmNameAddress::undoRecord()
{
    discardChanges();
    if (namesEmpty())
        showEmptyBook();
    refreshCommands();
}

void FrmNameAddress::deleteRecord()
{
    try {
        quietly([] { Sound::play(Sound::areYouSure(), Sound::AsyncFlags); });
        if (Messages::show(QStringLiteral("Are you sure you want to delete this record and associated details?"),
                           Msg::YesNo | Msg::Question, QStringLiteral("Delete record"))
            != Msg::Yes)
            return;
        WaitCursor busy;
        // What was typed about the person goes with the person.
        m_grid->cancelUpdate();
        m_names->updateControls();
        m_mode.clear();
        m_names->deleteRecord();
        m_names->refresh();
        if (namesEmpty())
            showEmptyBook();
        refreshCommands();
    } catch (const std::exception &error) {
        refreshCommands();
        ErrorReport::show(error, QStringLiteral("Delete error"));
    }
}

void FrmNameAddress::goFirst()
{
    quietly([this] { m_names->moveFirst(); });
}

void FrmNameAddress::goLast()
{
    quietly([this] { m_names->moveLast(); });
}

void FrmNameAddress::goNext()
{
    quietly([this] {
        if (m_names->moveNext() && m_names->eof()) {
            Messages::beep();
            m_names->moveLast();
        }
    });
}

void FrmNameAddress::goPrevious()
{
    quietly([this] {
        if (m_names->movePrevious() && m_names->bof()) {
            Messages::beep();
            m_names->moveFirst();
        }
    });
}

void FrmNameAddress::refreshRecords()
{
    quietly([this] {
        if (!m_names->refresh())
            return;
        if (namesEmpty()) {
            showEmptyBook();
        } else {
            enableEntries(true);
            RecordEditing::sortRecords(*m_names, m_names->recordSource(), QStringLiteral("NameID"),
                                       QStringLiteral("ASC"));
            loadOccasions();
        }
    });
    refreshCommands();
}

void FrmNameAddress::quickSort(bool ascending)
{
    quietly([this, ascending] {
        QWidget *control = focusedControl();
        const QString field = tagOf(control);
        if (control == m_grid || field.isEmpty()) {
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
    quietly([this] {
        QWidget *control = focusedControl();
        const QString field = tagOf(control);
        if (field.isEmpty()) {
            Messages::beep();
            Messages::show(QStringLiteral("First select a valid field to search"), Msg::OkOnly | Msg::Information,
                           QStringLiteral("Find"));
            return;
        }
        if (control != m_grid) {
            FrmFind::open(m_names->recordset(), m_names, field, this);
            return;
        }
        // A search over every person's occasions, which then brings the editor to the person.
        FindState &state = FindState::instance();
        std::unique_ptr<Recordset> occasions = Connection::instance().database()->openRecordset(kOccasionTable);
        state.occasionSearch = true;
        state.namesControl = m_names;
        auto done = qScopeGuard([&] {
            occasions->close();
            state.occasionSearch = false;
            state.namesControl = nullptr;
        });
        FrmFind::open(occasions.get(), nullptr, m_grid->column(m_grid->currentColumn()).dataField(), this);
    });
}

void FrmNameAddress::print(bool preview)
{
    // The address book prints through the printouts window: report option 1 ("Address
    // book"), its print or print preview command, and the chosen report file and source
    // cleared afterwards. That window arrives with its own part of Memvora; until a program
    // provides it, print and print preview do nothing.
    Q_UNUSED(preview);
}

QStringList FrmNameAddress::dialerEntries() const
{
    QStringList entries;
    const Recordset *names = m_names->recordset();
    if (!names || !names->isOpen() || (names->editMode() != EditMode::Add && (names->bof() || names->eof())))
        return entries;
    const QList<QPair<const char *, const char *>> numbers = {
        {"HomePhone", "Home Phone"}, {"MobilePhone", "Mobile Phone"}, {"WorkPhone", "Work Phone"}};
    for (const auto &[field, label] : numbers) {
        const QVariant number = names->value(QLatin1String(field));
        if (!number.isNull() && !number.toString().isEmpty())
            entries << QLatin1String(label) + QLatin1Char('\t') + number.toString();
    }
    return entries;
}

void FrmNameAddress::dial()
{
    quietly([this] {
        const QStringList entries = dialerEntries();
        // The dialer arrives with its own part of Memvora; once a program registers it, it
        // gets the person's numbers in its list and shows.
        if (!WindowCatalog::has(QStringLiteral("FrmDialer")))
            return;
        QWidget *dialer = WindowCatalog::load(QStringLiteral("FrmDialer"));
        if (!dialer)
            return;
        if (auto *list = dialer->findChild<QListWidget *>(QStringLiteral("lstPhoneNumbers")))
            list->addItems(entries);
        dialer->show();
        dialer->raise();
        dialer->activateWindow();
    });
}

void FrmNameAddress::sendMail()
{
    quietly([this] {
        QString address;
        const Recordset *names = m_names->recordset();
        if (names && names->isOpen() && (names->editMode() == EditMode::Add || !(names->bof() || names->eof()))) {
            const QVariant value = names->value(QStringLiteral("EMailAddress"));
            if (!value.isNull())
                address = value.toString();
        }
        Launchers::sendMail(address);
    });
}

void FrmNameAddress::cut() { RecordEditing::cut(); }
void FrmNameAddress::copy() { RecordEditing::copy(); }

void FrmNameAddress::paste()
{
    QWidget *control = focusedControl();
    RecordEditing::paste(control == m_grid ? m_occasions->recordset() : m_names->recordset());
}

void FrmNameAddress::runToolbarKey(const QString &key)
{
    try {
        if (key == QLatin1String("New"))
            newRecord();
        else if (key == QLatin1String("Save"))
            saveRecord();
        else if (key == QLatin1String("Print"))
            print(false);
        else if (key == QLatin1String("Delete"))
            deleteRecord();
        else if (key == QLatin1String("Cut"))
            cut();
        else if (key == QLatin1String("Copy"))
            copy();
        else if (key == QLatin1String("Paste"))
            paste();
        else if (key == QLatin1String("Undo"))
            undoRecord();
        else if (key == QLatin1String("Find"))
            find();
        else if (key == QLatin1String("First"))
            goFirst();
        else if (key == QLatin1String("Previous"))
            goPrevious();
        else if (key == QLatin1String("Next"))
            goNext();
        else if (key == QLatin1String("Last"))
            goLast();
        else if (key == QLatin1String("SortAscending"))
            quickSort(true);
        else if (key == QLatin1String("SortDescending"))
            quickSort(false);
        else if (key == QLatin1String("SendMail"))
            sendMail();
        else if (key == QLatin1String("CallUp"))
            dial();
        else if (key == QLatin1String("Close"))
            close();
        else if (key == QLatin1String("Help"))
            Help::contextHelp(this);
    } catch (const std::exception &error) {
        ErrorReport::show(error, QStringLiteral("Toolbar Error"));
    }
}

// ---- occasions ------------------------------------------------------------------------------

void FrmNameAddress::loadOccasions()
{
    try {
        if (!m_mode.isEmpty() || namesEmpty() || m_names->bof() || m_names->eof())
            return;
        showOccasionsOf(m_names->recordset()->value(QStringLiteral("NameID")).toLongLong());
    } catch (const std::exception &error) {
        ErrorReport::show(error, QStringLiteral("Reposition error"));
    }
}

void FrmNameAddress::showOccasionsOf(qint64 nameId)
{
    m_occasions->setRecordSource(kOccasionsOf + QString::number(nameId));
    m_occasions->refresh();
}

// With nobody in the book there is nobody whose occasions could show.
void FrmNameAddress::clearOccasions()
{
    quietly([this] {
        m_grid->cancelUpdate();
        m_occasions->close();
    });
}

void FrmNameAddress::checkDateCell(int column, const QVariant &, bool &cancel)
{
    quietly([&] {
        if (column != 1 || isDate(m_grid->column(1).value()))
            return;
        Messages::beep();
        Messages::show(QStringLiteral("Invalid date entered"), Msg::OkOnly | Msg::Information,
                       QStringLiteral("Date entry error"));
        cancel = true; // the cell holds its old value again
    });
}

void FrmNameAddress::checkOccasionRow(bool &cancel)
{
    try {
        if (m_names->editMode() == EditMode::Add) {
            // The person the row belongs to is written first, so that the row can refer to it;
            // a person without a first name is not written by the back door.
            if (refusedForBlankFirstName()) {
                cancel = true;
                return;
            }
            if (!m_names->updateRecord()) {
                cancel = true;
                return;
            }
            m_names->setBookmark(m_names->recordset()->lastModified());
            setMode(QString());
        }
        if (isBlank(m_grid->column(0).value()))
            m_grid->column(0).setValue(m_nameId->text());
        QString problem;
        switch (occasionRowFault()) {
        case RowFault::Date: problem = QStringLiteral("Date to Remember is Invalid - Cannot save changes"); break;
        case RowFault::Occasion: problem = QStringLiteral("Occasion cannot be blank"); break;
        case RowFault::None: break;
        }
        if (!problem.isEmpty()) {
            Messages::beep();
            Messages::show(problem, Msg::OkOnly | Msg::Exclamation, QStringLiteral("Update error"));
            cancel = true;
            m_grid->cancelUpdate();
        }
    } catch (const std::exception &error) {
        cancel = true;
        ErrorReport::show(error, QStringLiteral("Update Error"));
    }
}

// ---- lookup lists ---------------------------------------------------------------------------

void FrmNameAddress::addLookupValue(DataControl *lookup, const QString &letter, const QString &value, bool &accept)
{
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
        if (list->recordCount() > 0) {
            list->findFirst(QStringLiteral("[Desc] = ") + quotedText(value));
            found = !list->noMatch();
        }
        if (!found) {
            list->addNew();
            list->setValue(QStringLiteral("Id"), letter);
            list->setValue(QStringLiteral("Desc"), value);
            list->update();
        }
        lookup->refresh(); // the list shows the value at once
    } catch (const std::exception &) {
        // The value stays in the box; the list just does not learn it.
        quietly([list] {
            if (list && list->isOpen() && list->editMode() != EditMode::None)
                list->cancelUpdate();
        });
    }
}

// ---- pop-up menu, close ---------------------------------------------------------------------

void FrmNameAddress::showPopupMenu(const QPoint &globalPosition)
{
    refreshCommands();
    m_popup->popup(globalPosition);
}

void FrmNameAddress::closeRecordsets()
{
    quietly([this] { m_grid->cancelUpdate(); });
    quietly([this] { m_names->unload(); });
    for (DataControl *control : {m_prefixes, m_relationships, m_occasionKinds, m_occasions})
        quietly([control] { control->close(); });
}

void FrmNameAddress::closeEvent(QCloseEvent *event)
{
    ProgramState &state = ProgramState::instance();
    try {
        if (m_mode == AddMode || m_mode == EditMode) {
            saveRecord();
            if (!m_mode.isEmpty()) {
                Messages::beep();
                const int answer = Messages::show(QStringLiteral("Could not save changes; Discard all changes?"),
                                                  Msg::YesNo | Msg::Question | Msg::DefaultButton2,
                                                  WindowRoutines::programTitle() + QStringLiteral(" - ") + kCaption);
                if (answer != Msg::Yes) {
                    event->ignore();
                    if (state.closingAll)
                        state.closeRefused = true;
                    return;
                }
                discardChanges();
            }
        }
    } catch (const std::exception &) {}
    if (Settings::isOn(QStringLiteral("PreLoadForms")) && !state.closingAll) {
        // Loaded in advance: the window only hides, keeping the person and its record sets.
        state.editorShown = false;
        event->accept();
        return;
    }
    closeRecordsets();
    WindowLayout::saveWindow(this);
    WindowLayout::saveGrid(m_grid);
    event->accept();
    // Unloaded: the next opening loads the window afresh.
    deleteLater();
}

} // namespace mv
