/*
 * Builds the tabbed Options dialog, loads each setting into its control, and writes them back on
 * Apply, OK or close. The text boxes follow the textSettings table, where a row's position is also
 * its box's index in m_txtFields, so showSettings and saveOptions walk both in step. Every
 * control's change signal calls markChanged, which enables Apply, sets m_changed and, for options
 * that need a restart, m_restart; clearFlags resets both after a load or a successful save.
 * Closing saves any pending changes, while Cancel clears the flags first so nothing is saved. A
 * running modem search blocks closing and the buttons.
 */
#include "options/FrmOptions.h"

#include "core/Connection.h"
#include "core/ErrorReport.h"
#include "core/HelpTopics.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ResidentSettings.h"
#include "core/Settings.h"
#include "core/WaitCursor.h"
#include "core/engine/EngineError.h"
#include "core/modem/SerialPorts.h"
#include "options/ModemSearch.h"
#include "options/ReminderAutostart.h"
#include "options/SyncOptionsTab.h"
#include "ui/Help.h"
#include "ui/WindowCatalog.h"
#include "ui/WindowRoutines.h"
#include "ui/binding/TypingLimit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace mv {

namespace {

// Log category for the load, save and close steps whose failures are logged and skipped.
Q_LOGGING_CATEGORY(lcOptions, "memvora.options")

const QString kModemTitle = QStringLiteral("Modem detect");
// Shared by the button's creation and autoDetectModem, which puts this caption back after showing
// "Searching...".
const QString kAutoDetectCaption = QStringLiteral("Auto detect...");

// The look-ahead days of the reminders: a whole number from 0 to 180, anything else 5.
constexpr int kDefaultDays = 5;
constexpr int kMostDays = 180;

// Trims the text and parses it as a whole number. "12" gives 12 and " 7 " gives 7, while "-3",
// "200", "" and "abc" all give 5. Parsing to 64 bits means an oversized number fails the range
// check instead of wrapping.
int correctedDays(const QString &typed)
{
    bool whole = false;
    const qlonglong days = typed.trimmed().toLongLong(&whole);
    return whole && days >= 0 && days <= kMostDays ? int(days) : kDefaultDays;
}

// A text box of the window and the setting its tag names.
struct TextSetting {
    // Stored on the box as its "tag" property.
    QString field;
    int maxLength; // 0: no limit of its own
    // read returns the stored value as text; write puts the box's text into a Changes batch.
    std::function<QString()> read;
    std::function<void(Settings::Changes &, const QString &)> write;
    // Marks the two reminder-day boxes, whose text goes through correctedDays before it is
    // written.
    bool days = false;
};

const QList<TextSetting> &textSettings()
{
    using C = Settings::Changes;
    // The order is fixed: row i is box txtFields_i, so personalTab builds rows 0 to 7 and
    // remindersTab rows 8 and 9.
    static const QList<TextSetting> settings = {
        {QStringLiteral("FirstName"), 35, &Settings::firstName, [](C &c, const QString &t) { c.setFirstName(t); }},
        {QStringLiteral("LastName"), 35, &Settings::lastName, [](C &c, const QString &t) { c.setLastName(t); }},
        {QStringLiteral("Address1"), 30, &Settings::address1, [](C &c, const QString &t) { c.setAddress1(t); }},
        {QStringLiteral("Address2"), 30, &Settings::address2, [](C &c, const QString &t) { c.setAddress2(t); }},
        {QStringLiteral("City"), 35, &Settings::city, [](C &c, const QString &t) { c.setCity(t); }},
        {QStringLiteral("State_Region"), 35, &Settings::stateRegion,
         [](C &c, const QString &t) { c.setStateRegion(t); }},
        {QStringLiteral("PostalCode"), 20, &Settings::postalCode, [](C &c, const QString &t) { c.setPostalCode(t); }},
        {QStringLiteral("Country"), 35, &Settings::country, [](C &c, const QString &t) { c.setCountry(t); }},
        {QStringLiteral("ReminderDays1"), 0, [] { return QString::number(Settings::reminderDays1()); },
         [](C &c, const QString &t) { c.setReminderDays1(t.toInt()); }, true},
        {QStringLiteral("ReminderDays2"), 0, [] { return QString::number(Settings::reminderDays2()); },
         [](C &c, const QString &t) { c.setReminderDays2(t.toInt()); }, true},
    };
    return settings;
}

// Every frame gets an object name, which is how the window's group boxes are named.
QGroupBox *frame(const char *name, const QString &caption, QWidget *parent)
{
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// A buddy lets the label's mnemonic move the focus to that control.
QLabel *label(const QString &text, QWidget *parent, QWidget *buddy = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

} // namespace

FrmOptions::FrmOptions(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    Help::setTopic(this, HelpTopic::Options);

    // The modem search lives as long as the window, so cancel and closeEvent can ask it whether it
    // is running.
    m_commFindPort = new ModemSearch(this);

    m_tabOptions = new QTabWidget(this);
    m_tabOptions->setObjectName(QStringLiteral("TabOptions"));
    // All the tabs in sight: the window is as wide as their captions need.
    m_tabOptions->setUsesScrollButtons(false);
    m_tabOptions->addTab(personalTab(), QStringLiteral("Personal Information"));
    m_tabOptions->addTab(remindersTab(), QStringLiteral("Reminders"));
    m_tabOptions->addTab(viewTab(), QStringLiteral("View"));
    m_tabOptions->addTab(dialerTab(), QStringLiteral("Phone Dialer"));
    m_tabOptions->addTab(mailTab(), QStringLiteral("E-mail"));
    m_tabOptions->addTab(generalTab(), QStringLiteral("General"));
    // The check box is made before its frame is in the window, which would leave it last in the
    // Tab order, out of a keyboard user's reach: it follows the login check box, above its settings.
    QWidget::setTabOrder(m_chkStartAtLogin, m_chkRemindDuringDay);
    // The chain goes on through the during-the-day controls in the order of their grid rows.
    QWidget::setTabOrder(m_chkRemindDuringDay, m_txtLeadMinutes);
    QWidget::setTabOrder(m_txtLeadMinutes, m_txtMorningTime);
    QWidget::setTabOrder(m_txtMorningTime, m_txtSnoozeMinutes);
    // The Synchronize tab reports its own edits through its changed signal, and none of them need
    // a restart.
    m_syncTab = new SyncOptionsTab(this);
    connect(m_syncTab, &SyncOptionsTab::changed, this, [this] { markChanged(false); });
    m_tabOptions->addTab(m_syncTab, QStringLiteral("Synchronize"));

    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // No button becomes default when it takes the focus, so Enter stays with OK, the one
        // default button.
        b->setAutoDefault(false);
        return b;
    };
    m_cmdOK = button("cmdOK", QStringLiteral("OK"));
    m_cmdOK->setDefault(true);
    m_cmdCancel = button("cmdCancel", QStringLiteral("Cancel"));
    m_cmdApply = button("cmdApply", QStringLiteral("&Apply"));
    m_cmdHelp = button("cmdHelp", QStringLiteral("Help"));
    // OK only closes; the save happens in closeEvent whenever m_changed is set.
    connect(m_cmdOK, &QPushButton::clicked, this, &QWidget::close);
    // Cancel clears the flags before it closes, so closeEvent finds nothing to save.
    connect(m_cmdCancel, &QPushButton::clicked, this, &FrmOptions::cancel);
    connect(m_cmdApply, &QPushButton::clicked, this, &FrmOptions::apply);
    connect(m_cmdHelp, &QPushButton::clicked, this, [this] { Help::contextHelp(this); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {m_cmdOK, m_cmdCancel, m_cmdApply, m_cmdHelp})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabOptions);
    layout->addLayout(buttons);

    // A window without the settings it edits is not shown.
    if (!loadOptions())
        setProperty(WindowCatalog::kLoadFailedProperty, true);
}

FrmOptions::~FrmOptions() = default;

// ---- the tabs -------------------------------------------------------------------------

QLineEdit *FrmOptions::textBox(int index, const QString &field, int maxLength)
{
    // The box's object name carries its index, and m_txtFields grows to fit it, so boxes may be
    // made in any order. Any slots in between stay null until their boxes are made.
    auto *box = new QLineEdit(this);
    box->setObjectName(QStringLiteral("txtFields_%1").arg(index));
    box->setProperty("tag", field);
    TypingLimit::set(box, maxLength);
    // The dialog watches for focus-in on the box so that eventFilter can select its whole text.
    box->installEventFilter(this);
    // An edit to a text box never needs a restart.
    connect(box, &QLineEdit::textChanged, this, [this] { markChanged(false); });
    if (m_txtFields.size() <= index)
        m_txtFields.resize(index + 1);
    m_txtFields[index] = box;
    return box;
}

QCheckBox *FrmOptions::checkBox(const char *name, const QString &caption, bool needsRestart)
{
    auto *box = new QCheckBox(caption, this);
    box->setObjectName(QLatin1String(name));
    // needsRestart is fixed for each box when it is made, and toggling the box either way marks a
    // change.
    connect(box, &QCheckBox::toggled, this, [this, needsRestart] { markChanged(needsRestart); });
    return box;
}

QRadioButton *FrmOptions::optionButton(const char *name, const QString &caption, bool needsRestart)
{
    auto *option = new QRadioButton(caption, this);
    option->setObjectName(QLatin1String(name));
    // Only the button that turns on marks the change, so a switch within a group counts once, not
    // twice.
    connect(option, &QRadioButton::toggled, this, [this, needsRestart](bool on) {
        if (on)
            markChanged(needsRestart);
    });
    return option;
}

QWidget *FrmOptions::personalTab()
{
    auto *tab = new QWidget;
    const QList<TextSetting> &fields = textSettings();
    // box(i) takes the tag and the length limit from row i of textSettings, which keeps the shared
    // index.
    const auto box = [&](int index) { return textBox(index, fields.at(index).field, fields.at(index).maxLength); };

    QGroupBox *name = frame("FrameName", QStringLiteral("Your name"), tab);
    auto *nameGrid = new QGridLayout(name);
    QLineEdit *first = box(0);
    QLineEdit *last = box(1);
    nameGrid->addWidget(label(QStringLiteral("First name"), name, first), 0, 0);
    nameGrid->addWidget(first, 0, 1);
    nameGrid->addWidget(label(QStringLiteral("Last name"), name, last), 1, 0);
    nameGrid->addWidget(last, 1, 1);

    QGroupBox *address = frame("FrameAddress", QStringLiteral("Your address"), tab);
    auto *addressGrid = new QGridLayout(address);
    QLineEdit *line1 = box(2);
    addressGrid->addWidget(label(QStringLiteral("Address"), address, line1), 0, 0);
    // The two address lines span columns 1 and 2, and the second line has no label of its own.
    addressGrid->addWidget(line1, 0, 1, 1, 2);
    addressGrid->addWidget(box(3), 1, 1, 1, 2);
    QLineEdit *city = box(4);
    addressGrid->addWidget(label(QStringLiteral("City / State"), address, city), 2, 0);
    addressGrid->addWidget(city, 2, 1);
    // State sits beside City, and Country beside the postal code, each in column 2.
    addressGrid->addWidget(box(5), 2, 2);
    QLineEdit *postalCode = box(6);
    addressGrid->addWidget(label(QStringLiteral("Zip / Country"), address, postalCode), 3, 0);
    addressGrid->addWidget(postalCode, 3, 1);
    addressGrid->addWidget(box(7), 3, 2);

    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(name);
    layout->addWidget(address);
    layout->addStretch();
    return tab;
}

QWidget *FrmOptions::remindersTab()
{
    auto *tab = new QWidget;
    const QList<TextSetting> &fields = textSettings();
    // "I would like ..." above, the days box with "days in advance" below it.
    const auto daysFrame = [&](const char *name, const QString &caption, const QString &sentence, int index) {
        QGroupBox *box = frame(name, caption, tab);
        QLineEdit *days = textBox(index, fields.at(index).field, fields.at(index).maxLength);
        days->setAlignment(Qt::AlignRight);
        // The box is as wide as seven zeros, more than the three digits that 180 needs.
        days->setFixedWidth(days->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
        days->setToolTip(QStringLiteral("0 to 180 days"));
        auto *grid = new QGridLayout(box);
        grid->addWidget(label(sentence, box, days), 0, 0, 1, 3);
        grid->addWidget(days, 1, 0);
        grid->addWidget(label(QStringLiteral("days in advance"), box), 1, 1);
        grid->setColumnStretch(2, 1);
        return box;
    };
    QGroupBox *occasions = daysFrame("FrameOccasion", QStringLiteral("Special occasions/Events"),
                                     QStringLiteral("I would like to receive reminders for special occasions"), 8);
    QGroupBox *appointments = daysFrame("FrameToDoList", QStringLiteral("Appointments/To Do List"),
                                        QStringLiteral("I would like to receive reminders for my appointments"), 9);
    // A change to the start-up reminders takes a restart, but the login option does not.
    m_chkShowReminders = checkBox("chkShowReminders", QStringLiteral("Show Reminders for the day on Startup"), true);
    // Whether the Reminder program starts at login lives in the desktop's autostart folder.
    m_chkStartAtLogin = checkBox("chkStartReminderAtLogin", QStringLiteral("Show my reminders when I log in"), false);

    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(occasions);
    layout->addWidget(appointments);
    layout->addWidget(m_chkShowReminders);
    layout->addWidget(m_chkStartAtLogin);
    layout->addWidget(duringTheDayFrame(tab));
    layout->addStretch();
    return tab;
}

// The resident reminder: a notification when something falls due, while no window is open.
QGroupBox *FrmOptions::duringTheDayFrame(QWidget *tab)
{
    QGroupBox *box = frame("FrameDuringTheDay", QStringLiteral("During the day"), tab);
    m_chkRemindDuringDay = checkBox("chkRemindDuringDay", QStringLiteral("Remind me during the day"), false);
    m_chkRemindDuringDay->setToolTip(QStringLiteral("A desktop notification when an appointment or occasion falls "
                                                    "due; starts with my reminders when I log in"));
    const auto minutes = [this, box](const char *name, int least) {
        auto *spin = new QSpinBox(box);
        spin->setObjectName(QLatin1String(name));
        // Lead time may be 0 minutes, but snooze must be at least 1; both are capped at
        // ResidentSettings::kMaxMinutes.
        spin->setRange(least, ResidentSettings::kMaxMinutes);
        spin->setSuffix(QStringLiteral(" min"));
        connect(spin, &QSpinBox::valueChanged, this, [this] { markChanged(false); });
        return spin;
    };
    m_txtLeadMinutes = minutes("txtLeadMinutes", 0);
    m_txtSnoozeMinutes = minutes("txtSnoozeMinutes", 1);
    m_txtMorningTime = new QTimeEdit(box);
    m_txtMorningTime->setObjectName(QStringLiteral("txtMorningTime"));
    // Hours and minutes only, on a 24-hour clock.
    m_txtMorningTime->setDisplayFormat(QStringLiteral("HH:mm"));
    connect(m_txtMorningTime, &QTimeEdit::timeChanged, this, [this] { markChanged(false); });
    auto *grid = new QGridLayout(box);
    grid->addWidget(m_chkRemindDuringDay, 0, 0, 1, 3);
    grid->addWidget(label(QStringLiteral("Appointments, before their time:"), box, m_txtLeadMinutes), 1, 0);
    grid->addWidget(m_txtLeadMinutes, 1, 1);
    grid->addWidget(label(QStringLiteral("Occasions, and appointments without a time, at:"), box, m_txtMorningTime), 2,
                    0);
    grid->addWidget(m_txtMorningTime, 2, 1);
    grid->addWidget(label(QStringLiteral("Snooze for:"), box, m_txtSnoozeMinutes), 3, 0);
    grid->addWidget(m_txtSnoozeMinutes, 3, 1);
    grid->setColumnStretch(2, 1);
    return box;
}

QWidget *FrmOptions::viewTab()
{
    auto *tab = new QWidget;
    QGroupBox *book = frame("FrameAddressBook", QStringLiteral("Address Book sort order"), tab);
    m_optFirstName = optionButton("OptFirstName", QStringLiteral("First name  (John Smith)"), true);
    m_optLastName = optionButton("OptLastName", QStringLiteral("Last name  (Smith, John)"), true);
    auto *bookLayout = new QVBoxLayout(book);
    bookLayout->addWidget(m_optFirstName);
    bookLayout->addWidget(m_optLastName);

    QGroupBox *toDo = frame("FrameToDoListView", QStringLiteral("Appointments/To Do List default view"), tab);
    m_optFormView = optionButton("OptFormView", QStringLiteral("Form view  (one entry at a time)"), false);
    m_optTabularView =
        optionButton("OptTabularView", QStringLiteral("Tabular view (multiple entries at a time)"), false);
    auto *toDoLayout = new QVBoxLayout(toDo);
    toDoLayout->addWidget(m_optFormView);
    toDoLayout->addWidget(m_optTabularView);

    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(book);
    layout->addWidget(toDo);
    layout->addStretch();
    return tab;
}

QWidget *FrmOptions::dialerTab()
{
    auto *tab = new QWidget;
    QGroupBox *dialing = frame("FrameDialingProp", QStringLiteral("Dialing properties"), tab);
    m_chkUseWin95Dialer =
        checkBox("chkUseWin95Dialer", QStringLiteral("For dialing, Use the desktop's default Phone dialer"), false);
    auto *dialingLayout = new QVBoxLayout(dialing);
    dialingLayout->addWidget(m_chkUseWin95Dialer);

    QGroupBox *comPort = frame("FrameComPort", QStringLiteral("Com Port"), dialing);
    auto *ports = new QHBoxLayout;
    // One radio button for each serial port from kFirst to kLast. m_optComPort holds them in port
    // order for the lookups in showSettings and autoDetectModem.
    for (int port = SerialPorts::kFirst; port <= SerialPorts::kLast; ++port) {
        auto *option = new QRadioButton(QStringLiteral("Com%1").arg(port), comPort);
        option->setObjectName(QStringLiteral("optComPort_%1").arg(port));
        // The port turned on is kept in m_selectedPort, and saveOptions writes that value rather
        // than reading the buttons back.
        connect(option, &QRadioButton::toggled, this, [this, port](bool on) {
            if (!on)
                return;
            m_selectedPort = port;
            markChanged(false);
        });
        ports->addWidget(option);
        m_optComPort << option;
    }
    ports->addStretch();
    m_cmdAutoDetect = new QPushButton(kAutoDetectCaption, comPort);
    m_cmdAutoDetect->setObjectName(QStringLiteral("cmdAutoDetect"));
    m_cmdAutoDetect->setAutoDefault(false);
    connect(m_cmdAutoDetect, &QPushButton::clicked, this, &FrmOptions::autoDetectModem);
    auto *hint =
        label(QStringLiteral("(Use Auto detect; to find the COM port that your modem is connected to)"), comPort);
    hint->setWordWrap(true);
    auto *detect = new QHBoxLayout;
    detect->addWidget(m_cmdAutoDetect);
    detect->addWidget(hint, 1);
    auto *comLayout = new QVBoxLayout(comPort);
    comLayout->addWidget(label(QStringLiteral("Use this Com Port for dialing"), comPort));
    comLayout->addLayout(ports);
    comLayout->addLayout(detect);
    dialingLayout->addWidget(comPort);

    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(dialing);
    layout->addStretch();
    return tab;
}

QWidget *FrmOptions::mailTab()
{
    auto *tab = new QWidget;
    QGroupBox *sendMail = frame("FrameSendMail", QStringLiteral("When sending mail use"), tab);
    m_optMAPI =
        optionButton("optMAPI", QStringLiteral("MAPI Compliant mail system (e.g. MS Exchange, MS Mail, etc.)"), false);
    m_optWebDial = optionButton("optWebDial", QStringLiteral("Default Web Browser's E-mail client"), false);
    auto *mailLayout = new QVBoxLayout(sendMail);
    mailLayout->addWidget(m_optMAPI);
    mailLayout->addWidget(m_optWebDial);

    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(sendMail);
    layout->addStretch();
    return tab;
}

QWidget *FrmOptions::generalTab()
{
    auto *tab = new QWidget;
    m_chkShowToolTips = checkBox("chkShowToolTips", QStringLiteral("Show Tool Tips"), true);
    m_chkPlaySounds = checkBox("chkPlaySounds", QStringLiteral("Play sounds"), false);
    m_chkPreLoadForms = checkBox("chkPreLoadForms", QStringLiteral("Pre-load Address Book Windows into Memory"), true);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(m_chkShowToolTips);
    layout->addWidget(m_chkPlaySounds);
    layout->addWidget(m_chkPreLoadForms);
    layout->addStretch();
    return tab;
}

// ---- load and save --------------------------------------------------------------------

void FrmOptions::openSettings()
{
    Connection &connection = Connection::instance();
    // Without an open connection an engine error is thrown. It is not NoCurrentRecord, so
    // loadOptions rethrows it and reports it as a load error.
    if (!connection.isOpen())
        throw EngineError::standard(Err::ObjectInvalid);
    // The window saves through a settings set of its own, which stays the program's after it.
    connection.replaceSettings(connection.database()->openRecordset(QStringLiteral("TblPersonalInfo")));
    // A missing settings row surfaces as NoCurrentRecord, the one case that loadOptions handles by
    // creating defaults.
    connection.settings()->moveFirst();
}

// Returns false when the settings can be neither read nor made. The inner try handles only a
// missing row, and every other failure falls to the outer catch, which reports it.
bool FrmOptions::loadOptions()
{
    try {
        WaitCursor busy;
        try {
            openSettings();
        } catch (const EngineError &error) {
            // Any other engine error goes to the outer handler and is shown as a load error.
            if (error.number() != Err::NoCurrentRecord)
                throw;
            // The settings row went missing: it comes back with its defaults.
            if (!Settings::createDefaults()) {
                Messages::beep();
                Messages::show(QStringLiteral("Could not retreive options. Contact Technical Support"),
                               Msg::OkOnly | Msg::Exclamation, QStringLiteral("Options Error"));
                // Without defaults the window reports the problem and gives up; the constructor
                // then marks it as failed to load.
                return false;
            }
            // The new default row is made current before the controls are filled.
            Connection::instance().settings()->moveFirst();
        }
        showSettings();
        // Filling the controls fires their change signals, which call markChanged, so Apply is
        // disabled and the flags are cleared afterwards; a fresh load counts as unchanged.
        m_cmdApply->setEnabled(false);
        clearFlags();
        return true;
    } catch (const std::exception &error) {
        ErrorReport::show(error, QStringLiteral("Options Load Error"));
        return false;
    }
}

// Fills every control from the stored settings, one separate step each, so a single failed read
// does not stop the rest.
void FrmOptions::showSettings()
{
    const QList<TextSetting> &fields = textSettings();
    for (int i = 0; i < fields.size(); ++i) {
        // Each field is shown on its own, so one unreadable value leaves its box empty while the
        // others still load.
        ignoringErrors(lcOptions(), "Showing a setting", [&] {
            const QString text = fields.at(i).read();
            QLineEdit *box = m_txtFields.at(i);
            TypingLimit::show(box, text);
        });
    }
    // Wraps each remaining step the same way: a failure is logged under the step's name and the
    // next step runs.
    const auto show = [](const char *step, const std::function<void()> &set) {
        ignoringErrors(lcOptions(), step, set);
    };
    show("Showing the address book's sort order",
         [this] { (Settings::addressBookSortLastName() ? m_optLastName : m_optFirstName)->setChecked(true); });
    show("Showing the to-do list's view",
         [this] { (Settings::toDoListFormView() ? m_optFormView : m_optTabularView)->setChecked(true); });
    show("Showing the reminders at start-up", [this] { m_chkShowReminders->setChecked(Settings::showReminders()); });
    show("Showing the tool tips", [this] { m_chkShowToolTips->setChecked(Settings::showToolTips()); });
    show("Showing the sounds", [this] { m_chkPlaySounds->setChecked(Settings::playSounds()); });
    show("Showing the dialing method", [this] { m_chkUseWin95Dialer->setChecked(Settings::useWin95Dialer()); });
    show("Showing the preloading", [this] { m_chkPreLoadForms->setChecked(Settings::preLoadForms()); });
    show("Showing the modem's port", [this] {
        const int port = Settings::useComPort();
        // A port number no button has shows COM1, as an empty field does.
        const bool known = port >= SerialPorts::kFirst && port <= SerialPorts::kLast;
        // A known port checks the button at index port - 1. m_selectedPort is also set here,
        // because checking a button that is already on does not fire toggled.
        m_optComPort.at(known ? port - 1 : 0)->setChecked(true);
        m_selectedPort = known ? port : SerialPorts::kFirst;
    });
    show("Showing the mail method", [this] {
        (Settings::sendMailVia() == Settings::MailVia::WebDial ? m_optWebDial : m_optMAPI)->setChecked(true);
    });
    // The autostart state comes from the desktop's autostart, not the settings row. Unlike the
    // steps around it, it has no wrapper, so a throw here ends the load with a load error.
    m_chkStartAtLogin->setChecked(ReminderAutostart::isOn());
    show("Showing the sync account", [this] { m_syncTab->load(*Connection::instance().database()); });
    show("Showing the reminders during the day", [this] {
        // Reads the stored values whole and sets each control from them; the spin boxes clamp any
        // value to their ranges.
        const ResidentSettings::Values values = ResidentSettings::read();
        m_chkRemindDuringDay->setChecked(values.remindDuringDay);
        m_txtLeadMinutes->setValue(values.leadMinutes);
        m_txtSnoozeMinutes->setValue(values.snoozeMinutes);
        m_txtMorningTime->setTime(values.morningTime);
    });
}

// Saves in this order: the sync account, then the settings row, the during-the-day values and the
// autostart entry. A throw partway through returns false after the stores already written.
bool FrmOptions::saveOptions()
{
    try {
        WaitCursor busy;
        // A sync account that cannot be kept keeps the window open with nothing saved.
        if (!m_syncTab->save(*Connection::instance().database()))
            return false;
        Settings::Changes changes;
        const QList<TextSetting> &fields = textSettings();
        for (int i = 0; i < fields.size(); ++i) {
            QLineEdit *box = m_txtFields.at(i);
            if (fields.at(i).days)
                box->setText(QString::number(correctedDays(box->text())));
            fields.at(i).write(changes, box->text());
        }
        // Each radio pair is saved through one of its buttons; the other one being checked means
        // false.
        changes.setAddressBookSortLastName(m_optLastName->isChecked())
            .setToDoListFormView(m_optFormView->isChecked())
            .setShowReminders(m_chkShowReminders->isChecked())
            .setShowToolTips(m_chkShowToolTips->isChecked())
            .setPlaySounds(m_chkPlaySounds->isChecked())
            .setUseWin95Dialer(m_chkUseWin95Dialer->isChecked())
            .setPreLoadForms(m_chkPreLoadForms->isChecked())
            .setUseComPort(m_selectedPort)
            .setSendMailVia(m_optWebDial->isChecked() ? Settings::MailVia::WebDial : Settings::MailVia::Mapi);
        // All the settings-row changes go out in one write, once the whole batch is built.
        Settings::write(changes);
        // Turning preloading off sets the program's hint flag, and turning it on leaves the flag
        // as it was.
        if (!m_chkPreLoadForms->isChecked())
            ProgramState::instance().hint = true;
        // The stored values are read first, so any value this window does not set is written back
        // unchanged.
        ResidentSettings::Values during = ResidentSettings::read();
        during.remindDuringDay = m_chkRemindDuringDay->isChecked();
        during.leadMinutes = m_txtLeadMinutes->value();
        during.snoozeMinutes = m_txtSnoozeMinutes->value();
        during.morningTime = m_txtMorningTime->time();
        ResidentSettings::write(during);
        // At login the Reminder program starts resident when it is to remind during the day.
        const bool background = during.remindDuringDay;
        if (m_chkStartAtLogin->isChecked()) {
            // The entry is rewritten only when it is off or its background mode differs, so an
            // unchanged setting leaves the autostart entry alone.
            if (!ReminderAutostart::isOn() || ReminderAutostart::startsInBackground() != background)
                ReminderAutostart::turnOn(ReminderAutostart::reminderProgram(), background);
        } else if (ReminderAutostart::isOn()) {
            // The entry is removed only when the box is cleared and an entry exists.
            ReminderAutostart::turnOff();
        }
    } catch (const std::exception &error) {
        ErrorReport::show(error, QStringLiteral("Save options Error"));
        return false;
    }
    // The restart notice follows only a successful save, because a failed save has already
    // returned false.
    if (m_restart) {
        Messages::beep();
        Messages::show(QStringLiteral("Please note - These options will not take effect until you Re-start ")
                           + WindowRoutines::programTitle(),
                       Msg::OkOnly | Msg::Information, QStringLiteral("Options"));
    }
    return true;
}

// ---- the flags and the buttons --------------------------------------------------------

void FrmOptions::markChanged(bool needsRestart)
{
    // m_restart is only ever set here and only cleared in clearFlags, so one change that needs a
    // restart among many still brings up the notice.
    m_cmdApply->setEnabled(true);
    m_changed = true;
    if (needsRestart)
        m_restart = true;
}

void FrmOptions::clearFlags()
{
    m_changed = false;
    m_restart = false;
}

void FrmOptions::apply()
{
    try {
        // A save that failed keeps the changes pending, so OK or the close box tries again.
        if (!saveOptions())
            return;
        m_cmdApply->setEnabled(false);
        // After a successful save, later edits start a new pending set.
        clearFlags();
    } catch (const std::exception &error) {
        ErrorReport::show(error, QStringLiteral("Options save Error"));
    }
}

void FrmOptions::cancel()
{
    // While the modem search runs, Cancel does nothing.
    if (isSearching())
        return;
    clearFlags();
    close();
}

// Escape and other dialog rejections go through cancel, so they too leave without saving.
void FrmOptions::reject() { cancel(); }

bool FrmOptions::isSearching() const { return m_commFindPort->isRunning(); }

// Passes the answer wait straight on to the modem search.
void FrmOptions::setModemAnswerWait(std::chrono::milliseconds wait) { m_commFindPort->setAnswerWait(wait); }

void FrmOptions::autoDetectModem()
{
    if (isSearching())
        return;
    Messages::show(QStringLiteral("This process will now attempt to detect your modem. This could take anywhere from "
                                  "5 to 20 seconds. Make sure that your modem is switched on; and that no other "
                                  "applications are currently accessing the modem."),
                   Msg::OkOnly | Msg::Information, kModemTitle);
    // The search lets window events run: the window stays open until it has finished.
    const bool applyEnabled = m_cmdApply->isEnabled();
    // All four buttons are off during the search, and Auto detect is turned back on last.
    for (QPushButton *b : {m_cmdAutoDetect, m_cmdOK, m_cmdCancel, m_cmdApply})
        b->setEnabled(false);
    int port = ModemSearch::kNoModem;
    {
        WaitCursor busy;
        m_cmdAutoDetect->setText(QStringLiteral("Searching..."));
        // run reports each failure through the message lambda and returns a port; any value above
        // kLast is taken as no modem found.
        port = m_commFindPort->run(
            [](const QString &failure) { Messages::show(failure, Msg::OkOnly, WindowRoutines::programTitle()); });
        m_cmdAutoDetect->setText(kAutoDetectCaption);
    }
    m_cmdOK->setEnabled(true);
    m_cmdCancel->setEnabled(true);
    m_cmdApply->setEnabled(applyEnabled);
    if (port > SerialPorts::kLast) {
        Messages::beep();
        Messages::show(QStringLiteral("No Hayes-compatible modem was detected"), Msg::OkOnly | Msg::Exclamation,
                       kModemTitle);
    } else {
        Messages::show(QStringLiteral("A modem was detected on COM%1").arg(port), Msg::OkOnly | Msg::Information,
                       kModemTitle);
        // Checking the found port's button fires toggled, which sets m_selectedPort and marks the
        // window changed.
        m_optComPort.at(port - 1)->setChecked(true);
    }
    m_cmdAutoDetect->setEnabled(true);
}

// ---- the window -----------------------------------------------------------------------

void FrmOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows that the program itself asks for are centred; a spontaneous show from the window
    // system keeps the window where it is.
    if (!event->spontaneous())
        WindowRoutines::centerOnScreen(this);
}

void FrmOptions::closeEvent(QCloseEvent *event)
{
    // Closing is refused during the modem search, because the search runs window events and the
    // window must outlast it.
    if (isSearching()) {
        event->ignore();
        return;
    }
    // Changes that could not be saved keep the window open: Cancel still leaves without them.
    if (m_changed && !saveOptions()) {
        event->ignore();
        return;
    }
    // The settings set is put back on its first row for the rest of the program, and a failure is
    // only logged.
    ignoringErrors(lcOptions(), "Moving the settings set to its first row", [] {
        if (Recordset *settings = Connection::instance().settings())
            settings->moveFirst();
    });
    // The flags are cleared so that a later show of the same window starts with nothing pending.
    clearFlags();
    event->accept();
}

bool FrmOptions::eventFilter(QObject *watched, QEvent *event)
{
    // A text box that gets the focus has its whole text selected, to be typed over; after the
    // click that gave the focus, which would place the cursor instead.
    if (event->type() == QEvent::FocusIn)
        if (auto *box = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
    return QDialog::eventFilter(watched, event);
}

} // namespace mv
