#include "printouts/FrmPrintouts.h"

#include "core/ErrorReport.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramState.h"
#include "core/WaitCursor.h"
#include "printouts/PrintoutChoices.h"
#include "printouts/ReportDatabase.h"
#include "printouts/ReportPreview.h"
#include "printouts/engine/Report.h"
#include "resources/icons/Icons.h"
#include "ui/CommonDialogs.h"
#include "ui/Help.h"
#include "ui/HostCommands.h"
#include "ui/Printer.h"
#include "ui/ToolTips.h"
#include "ui/WindowLayout.h"
#include "ui/WindowRoutines.h"
#include "ui/records/CommandTable.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QRadioButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QToolBar>
#include <QVBoxLayout>

#include <optional>

Q_LOGGING_CATEGORY(lcPrintouts, "memvora.printouts")

namespace mv {

namespace {

constexpr int kHelpTopic = 1008;
const QString kCaption = QStringLiteral("Printouts");
// The report source once an option has been chosen.
const QString kReportFile = QStringLiteral("Report File");
const QString kSelectFirst = QStringLiteral("Please select a valid option first");
const QString kPrintingError = QStringLiteral("Printing Error");
// The room kept between the frames, and between the options and the toolbar.
constexpr int kGap = 10;

} // namespace

FrmPrintouts::FrmPrintouts(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmPrintouts"));
    setWindowTitle(kCaption);
    setWindowIcon(Icons::get(QStringLiteral("Printouts")));
    load();
}

FrmPrintouts::~FrmPrintouts() = default;

// ---- building the window ---------------------------------------------------------------

void FrmPrintouts::addCommands()
{
    m_commands = std::make_unique<CommandTable>(this);
    const auto exitProgram = [] { HostCommands::exitProgram(); };
    const auto about = [this] { HostCommands::showAbout(this); };
    const QKeySequence none;
    // clang-format off
    // key, handler, enabling rule, tool index, tool tip, menu item, its caption (, icon when not the key's)
    m_commands->add({"Preview", [this] { previewReport(); }, nullptr, 0, QStringLiteral("Print Preview"),
                     "mnuPrintPreview", QStringLiteral("Print Pre&view")});
    m_commands->add({"Print", [this] { printReport(); }, nullptr, 1, QStringLiteral("Print"),
                     "mnuFilePrint", QStringLiteral("&Print...")});
    m_commands->add({"Close", [this] { close(); }, nullptr, 2, QStringLiteral("Close"),
                     "mnuFileClose", QStringLiteral("&Close")});
    m_commands->add({"Help", [this] { Help::contextHelp(this); }, nullptr, 3, QStringLiteral("Help")});
    m_commands->add({"PrintSetup", [this] { printerSetup(); }, nullptr, -1, {},
                     "mnuFilePrintSetup", QStringLiteral("Printer set&up"), none, nullptr, {}, ""});
    m_commands->add({"Exit", exitProgram, nullptr, -1, {}, "mnuFileExit", QStringLiteral("E&xit"), none, nullptr, {}, ""});
    m_commands->add({"HelpContents", [this] { Help::contents(this); }, nullptr, -1, {},
                     "mnuHelpContents", QStringLiteral("&Contents"), none, nullptr, {}, "Help"});
    m_commands->add({"HelpSearch", [this] { Help::search(this); }, nullptr, -1, {},
                     "mnuHelpSearch", QStringLiteral("&Search for Help On..."), none, nullptr, {}, ""});
    m_commands->add({"TechnicalSupport", [this] { Help::technicalSupport(this); }, nullptr, -1, {},
                     "mnuHelpTechSup", QStringLiteral("&Technical Support..."), none, nullptr, {}, ""});
    m_commands->add({"About", about, nullptr, -1, {}, "mnuHelpAbout", QStringLiteral("About..."), none, nullptr, {}, ""});
    // clang-format on
}

void FrmPrintouts::buildMenus()
{
    auto menu = [this](const char *name, const QString &title) {
        QMenu *m = menuBar()->addMenu(title);
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name));
        return m;
    };
    m_commands->fillMenu(
        menu("mnuFile", QStringLiteral("&File")),
        {"mnuFilePrintSetup", "", "mnuPrintPreview", "mnuFilePrint", "", "mnuFileClose", "mnuFileExit"});
    m_commands->fillMenu(menu("mnuHelp", QStringLiteral("&Help")),
                         {"mnuHelpContents", "mnuHelpSearch", "mnuHelpTechSup", "", "mnuHelpAbout"});
}

void FrmPrintouts::buildToolbar()
{
    m_toolbar = addToolBar(QStringLiteral("Printouts"));
    m_toolbar->setObjectName(QStringLiteral("tbPrintouts"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setIconSize(QSize(24, 24));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_commands->fillToolbar(m_toolbar, {3});
}

void FrmPrintouts::buildFrames()
{
    // The frames are placed by the resize rule, not by a layout.
    m_area = new QWidget;
    m_area->setObjectName(QStringLiteral("PrintoutsArea"));

    m_frameOptions = new QGroupBox(QStringLiteral("Select from the following options"), m_area);
    m_frameOptions->setObjectName(QStringLiteral("FrameOptions"));
    m_optionGroup = new QButtonGroup(this);
    auto *options = new QVBoxLayout(m_frameOptions);
    options->setSpacing(6);
    for (int i = 0; i < PrintoutChoices::kOptionCount; ++i) {
        // A button's "&&" shows as one ampersand.
        auto *button = new QRadioButton(PrintoutChoices::caption(i), m_frameOptions);
        button->setObjectName(QStringLiteral("OptReport_%1").arg(i));
        m_optionGroup->addButton(button, i);
        options->addWidget(button);
        m_options << button;
    }
    connect(m_optionGroup, &QButtonGroup::idClicked, this, &FrmPrintouts::chooseOption);

    m_frameLabel = new QGroupBox(QStringLiteral("Select label type"), m_area);
    m_frameLabel->setObjectName(QStringLiteral("FrameLabel"));
    m_labelTypes = new QComboBox(m_frameLabel);
    m_labelTypes->setObjectName(QStringLiteral("cmbLabelTypes"));
    // The text is what counts: typed text that names no label sheet prints nothing.
    m_labelTypes->setEditable(true);
    m_labelTypes->setInsertPolicy(QComboBox::NoInsert);
    m_labelTypes->addItems(PrintoutChoices::labelTypes());
    (new QVBoxLayout(m_frameLabel))->addWidget(m_labelTypes);
    m_frameLabel->hide();

    m_area->installEventFilter(this);
    setCentralWidget(m_area);
}

void FrmPrintouts::load()
{
    std::optional<WaitCursor> busy(std::in_place);
    Help::setTopic(this, kHelpTopic);
    try {
        addCommands();
        buildMenus();
        buildToolbar();
        buildFrames();
        resize(640, 520);
        m_commands->item(QStringLiteral("mnuHelpAbout"))
            ->setText(QStringLiteral("About ") + WindowRoutines::programTitle() + QStringLiteral("..."));
    } catch (const std::exception &error) {
        busy.reset();
        ErrorReport::show(error, QStringLiteral("Printouts Load Error"));
        return;
    }
    ignoringErrors(lcPrintouts(), "restore the printouts window's place", [this] {
        WindowLayout::restoreWindow(this);
        ToolTips::applySetting(m_toolbar);
    });
}

bool FrmPrintouts::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area && event->type() == QEvent::Resize)
        ignoringErrors(lcPrintouts(), "place the frames", [this] { placeFrames(); });
    return QMainWindow::eventFilter(watched, event);
}

void FrmPrintouts::placeFrames()
{
    // Sized as the style draws them, which is known only once the window is about to show. Both
    // frames as wide as the wider needs, so the label type lines up under the options, and the
    // window never so small that the label type, below the centred options, falls out of it.
    const int width = std::max(m_frameOptions->sizeHint().width(), m_frameLabel->sizeHint().width());
    m_frameOptions->resize(width, m_frameOptions->sizeHint().height());
    m_frameLabel->resize(width, m_frameLabel->sizeHint().height());
    const QSize least(width + 2 * kGap, m_frameOptions->height() + 2 * (m_frameLabel->height() + kGap) + kGap);
    if (m_area->minimumSize() != least)
        m_area->setMinimumSize(least);

    WindowRoutines::centerHorizontally(m_frameOptions);
    WindowRoutines::centerVertically(m_frameOptions);
    // The toolbar stands above this area: the options keep clear of it.
    if (m_frameOptions->y() < kGap)
        m_frameOptions->move(m_frameOptions->x(), kGap);
    m_frameLabel->move(m_frameOptions->x(), m_frameOptions->geometry().bottom() + 1 + kGap);
}

// ---- the choice ----------------------------------------------------------------------------

void FrmPrintouts::chooseOption(int option)
{
    ignoringErrors(lcPrintouts(), "choose a printout", [this, option] {
        if (option < 0 || option >= PrintoutChoices::kOptionCount)
            return;
        // A caller's choice shows on the window too.
        if (!m_options[option]->isChecked()) {
            const QSignalBlocker quiet(m_optionGroup);
            m_options[option]->setChecked(true);
        }
        ProgramState &state = ProgramState::instance();
        m_frameLabel->hide();
        m_formula.clear();
        state.reportSource = kReportFile;
        if (option == PrintoutChoices::kMailingLabels) {
            m_frameLabel->show();
            m_labelTypes->setCurrentIndex(0);
            m_labelTypes->setEditText(m_labelTypes->itemText(0));
            return;
        }
        state.reportFile = ProgramDirectory::file(PrintoutChoices::templateName(option));
        m_formula = PrintoutChoices::selectionFormula(option, state.occasionDays, state.appointmentDays);
    });
}

bool FrmPrintouts::labelsChosen() const { return m_options[PrintoutChoices::kMailingLabels]->isChecked(); }

void FrmPrintouts::resolveLabelTemplate()
{
    try {
        const QString name = PrintoutChoices::labelTemplate(m_labelTypes->currentText());
        ProgramState::instance().reportFile = name.isEmpty() ? QString() : ProgramDirectory::file(name);
    } catch (const std::exception &error) {
        ErrorReport::show(error, QStringLiteral("Mailing labels Error"));
    }
}

void FrmPrintouts::showNoChoice()
{
    m_optionGroup->setExclusive(false);
    for (QRadioButton *button : m_options)
        button->setChecked(false);
    m_optionGroup->setExclusive(true);
    m_frameLabel->hide();
    m_formula.clear();
    ProgramState::instance().reportFile.clear();
}

// ---- preview and print ---------------------------------------------------------------------

Report FrmPrintouts::chosenReport() const
{
    Report report = Report::load(ProgramState::instance().reportFile);
    report.setSelectionFormula(m_formula);
    return report;
}

void FrmPrintouts::askForAnOption(std::optional<WaitCursor> &busy)
{
    Messages::beep();
    busy.reset();
    Messages::show(kSelectFirst, Msg::OkOnly | Msg::Information, kCaption);
}

void FrmPrintouts::previewReport()
{
    std::optional<WaitCursor> busy(std::in_place);
    try {
        const ProgramState &state = ProgramState::instance();
        if (labelsChosen())
            resolveLabelTemplate();
        if (state.reportFile.isEmpty()) {
            askForAnOption(busy);
            return;
        }
        ReportPreview::show(chosenReport(), Printer::instance());
    } catch (const std::exception &error) {
        busy.reset();
        ErrorReport::show(error, kPrintingError);
    }
}

void FrmPrintouts::printReport()
{
    const ProgramState &state = ProgramState::instance();
    if (state.reportSource.isEmpty()) {
        Messages::beep();
        return;
    }
    QPrinter &printer = Printer::instance();
    bool accepted = false;
    ignoringErrors(lcPrintouts(), "ask for the printer", [&] {
        // Hidden, this window prints for another one: the dialog stands over that one.
        QWidget *owner = isVisible() ? this : QApplication::activeWindow();
        accepted = CommonDialogs::print(owner, printer);
    });
    if (!accepted)
        return;

    std::optional<WaitCursor> busy(std::in_place);
    try {
        if (labelsChosen())
            resolveLabelTemplate();
        if (state.reportSource == kReportFile && state.reportFile.isEmpty()) {
            askForAnOption(busy);
            return;
        }
        const Report report = chosenReport();
        // A label sheet brings its own paper; the paper the user set up comes back afterwards,
        // for the printouts that follow. The copies are the dialog's, already on the printer.
        const QPageLayout chosenLayout = printer.pageLayout();
        const auto restoreLayout = qScopeGuard([&] { printer.setPageLayout(chosenLayout); });
        printer.setPageLayout(report.pageLayout(chosenLayout));
        report.print(reportDatabase(), printer);
    } catch (const std::exception &error) {
        busy.reset();
        ErrorReport::show(error, kPrintingError);
    }
}

void FrmPrintouts::printerSetup()
{
    ignoringErrors(lcPrintouts(), "printer set-up", [this] { CommonDialogs::printerSetup(this, Printer::instance()); });
}

// ---- show and close ------------------------------------------------------------------------

void FrmPrintouts::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    m_everShown = true;
    // Loaded for another window's printing, whose choice has been cleared since: the user
    // chooses afresh, and the window says so rather than show that earlier choice.
    if (ProgramState::instance().reportSource.isEmpty())
        showNoChoice();
}

void FrmPrintouts::closeEvent(QCloseEvent *event)
{
    // A window that was only ever used hidden has no place of its own to keep.
    if (m_everShown)
        WindowLayout::saveWindow(this);
    // The choice goes with the window: opened again, it asks for an option.
    ProgramState &state = ProgramState::instance();
    state.reportSource.clear();
    state.reportFile.clear();
    event->accept();
    deleteLater();
}

} // namespace mv
