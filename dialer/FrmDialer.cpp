/*
 * A dialog that lists numbers, lets the user pick or type one, and dials it through the desktop's
 * tel: handler or a Hayes modem. dial() checks the number, beginDial() locks the buttons, and the
 * settings choose the path. The telephony path finishes at once with endDial(). The modem path
 * opens the port, sends the voice dial command and returns, leaving modemAnswered() to report,
 * hang up and call endDial(). m_dialling blocks a second dial meanwhile, and closing or destroying
 * the window always hangs up the modem.
 */
#include "dialer/FrmDialer.h"

#include "core/Connection.h"
#include "core/DesktopUrl.h"
#include "core/ErrorReport.h"
#include "core/HelpTopics.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "core/WaitCursor.h"
#include "core/engine/EngineError.h"
#include "ui/Help.h"
#include "ui/WindowCatalog.h"
#include "ui/WindowRoutines.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QVBoxLayout>

namespace mv {

namespace {

Q_LOGGING_CATEGORY(lcDialer, "memvora.dialer")

const QString kTitle = QStringLiteral("Dialer");
// The modem line's speed and framing: 9600 baud, 8 data bits, no parity, 1 stop bit.
constexpr qint32 kModemBaudRate = 9600;

bool inReminderProgram() { return Connection::instance().program() == Connection::Program::Reminder; }

// The number of a list entry: what follows its first tab, or the whole entry without one.
QString numberOf(const QString &entry)
{
    // "Home\t555 0100" gives "555 0100"; an entry without a tab, such as "555 0100 ", comes back
    // trimmed.
    const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
    return (tab < 0 ? entry : entry.mid(tab + 1)).trimmed();
}

// How the user reaches the number today: through the desktop's telephony handler unless the
// options say a modem, and which port the modem is on. A settings row that cannot be read
// leaves the defaults the options window would write.
struct DialingMethod {
    // These values stay when reading fails. comPort is only read when the modem is chosen.
    bool telephony = true;
    int comPort = 1;
};

// The settings are read on every call, so each dial follows the current options. If only the port
// cannot be read, the modem on COM1 is used.
DialingMethod dialingMethod()
{
    DialingMethod method;
    try {
        method.telephony = Settings::useWin95Dialer();
        if (!method.telephony)
            method.comPort = Settings::useComPort();
    } catch (const EngineError &error) {
        logIgnored(lcDialer(), "read the dialing settings", error);
    }
    return method;
}

// Shows each entry of the list as two columns, the labels on the left and the numbers lined
// up after the longest label, while the entry's text stays label, tab, number.
class EntryColumns : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The style draws the background, selection and focus with the text removed, and the two
        // parts are drawn over that.
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString entry = item.text;
        item.text.clear();
        const QWidget *view = option.widget;
        QStyle *style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, view);

        const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
        // An entry without a tab is drawn whole, like an ordinary item.
        if (tab < 0) {
            item.text = entry;
            style->drawControl(QStyle::CE_ItemViewItem, &item, painter, view);
            return;
        }
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const QRect text =
            style->subElementRect(QStyle::SE_ItemViewItemText, &item, view).adjusted(margin, 0, -margin, 0);
        // The number column starts after the widest label plus four spaces, but never past half
        // the text width. For labels of 60 px and spaces of 16 px that is 76, which a 120 px row
        // cuts to 60.
        const int numberAt = qMin(labelWidth(index.model(), item.fontMetrics), text.width() / 2);
        const QPalette::ColorRole role =
            option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
        const QRect label(text.left(), text.top(), numberAt, text.height());
        const QRect number(text.left() + numberAt, text.top(), text.width() - numberAt, text.height());
        const auto draw = [&](const QRect &room, const QString &part) {
            // Each part is elided on the right to fit its own column, so a long label cannot run
            // into the number.
            style->drawItemText(painter, room, Qt::AlignLeft | Qt::AlignVCenter, option.palette, true,
                                item.fontMetrics.elidedText(part, Qt::ElideRight, room.width()), role);
        };
        draw(label, entry.left(tab));
        draw(number, entry.mid(tab + 1));
    }

private:
    // This is measured over every row at each paint, so a changed entry realigns all rows. Entries
    // without a tab do not count.
    static int labelWidth(const QAbstractItemModel *model, const QFontMetrics &metrics)
    {
        int widest = 0;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString entry = model->index(row, 0).data().toString();
            const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
            if (tab >= 0)
                widest = qMax(widest, metrics.horizontalAdvance(entry.left(tab)));
        }
        return widest + metrics.horizontalAdvance(QStringLiteral("    "));
    }
};

} // namespace

FrmDialer::FrmDialer(QWidget *parent) : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("FrmDialer"));
    setWindowTitle(QStringLiteral("Dialer - ") + QStringLiteral("Memvora"));
    Help::setTopic(this, HelpTopic::Dialer);

    m_lstPhoneNumbers = new QListWidget(this);
    m_lstPhoneNumbers->setObjectName(QStringLiteral("lstPhoneNumbers"));
    m_lstPhoneNumbers->setItemDelegate(new EntryColumns(m_lstPhoneNumbers));
    auto *label1 =
        new QLabel(QStringLiteral("Select a number to dial from the above list or enter a phone number to dial"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setWordWrap(true);
    m_txtPhoneNumber = new QLineEdit(this);
    m_txtPhoneNumber->setObjectName(QStringLiteral("txtPhoneNumber"));
    label1->setBuddy(m_txtPhoneNumber);
    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    QFont bold = m_lblStatus->font();
    bold.setBold(true);
    m_lblStatus->setFont(bold);
    m_lblStatus->hide();

    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    m_cmdDial = button("cmdDial", QStringLiteral("Dial"));
    m_cmdCancel = button("cmdCancel", QStringLiteral("Cancel"));
    m_cmdQuit = button("cmdQuit", QStringLiteral("Quit"));
    m_cmdHelp = button("cmdHelp", QStringLiteral("Help"));
    // Cancel is enabled only between beginDial() and endDial(), and only for the modem path.
    m_cmdCancel->setEnabled(false);

    m_comDialer = new HayesModem(this);
    m_comDialer->setObjectName(QStringLiteral("ComDialer"));

    // Moving the current row, clicking or double-clicking copies the entry's number into the text
    // box. A double-click then also dials.
    connect(m_lstPhoneNumbers, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *current) { takeNumberOf(current); });
    connect(m_lstPhoneNumbers, &QListWidget::itemClicked, this, &FrmDialer::takeNumberOf);
    connect(m_lstPhoneNumbers, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *entry) {
        takeNumberOf(entry);
        dial();
    });
    connect(m_cmdDial, &QPushButton::clicked, this, &FrmDialer::dial);
    connect(m_cmdCancel, &QPushButton::clicked, this, &FrmDialer::cancel);
    connect(m_cmdQuit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_cmdHelp, &QPushButton::clicked, this, [this] { Help::contextHelp(this); });
    connect(m_comDialer, &HayesModem::answered, this, &FrmDialer::modemAnswered);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {m_cmdDial, m_cmdCancel, m_cmdQuit})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(m_cmdHelp);
    auto *layout = new QGridLayout(this);
    layout->addWidget(m_lstPhoneNumbers, 0, 0);
    // The buttons span all four rows of the right-hand column.
    layout->addLayout(buttons, 0, 1, 4, 1);
    layout->addWidget(label1, 1, 0);
    layout->addWidget(m_txtPhoneNumber, 2, 0);
    layout->addWidget(m_lblStatus, 3, 0);
    layout->setRowStretch(0, 1);
    layout->setColumnStretch(0, 1);
    resize(430, 300);
}

// A window unloaded without being closed (the program ending) releases the modem too.
FrmDialer::~FrmDialer() { m_comDialer->hangUpAndClose(); }

void FrmDialer::setNumbers(const QStringList &entries)
{
    // Selecting row 0 fires currentItemChanged, which copies the first number into the emptied
    // text box. Any exception goes to reportLoadFailure(), which can close the window.
    try {
        WaitCursor busy;
        m_lstPhoneNumbers->clear();
        m_txtPhoneNumber->clear();
        m_lstPhoneNumbers->addItems(entries);
        if (m_lstPhoneNumbers->count() > 0)
            m_lstPhoneNumbers->setCurrentRow(0);
    } catch (const std::exception &error) {
        reportLoadFailure(error);
    }
}

// ResumeWithoutError is only logged and the window stays. Any other failure beeps, shows a message
// and marks the window as failed before closing it. Outside the Reminder program, the
// out-of-memory message also points to a help topic.
void FrmDialer::reportLoadFailure(const std::exception &error)
{
    const ErrorReport::Failure failure = ErrorReport::describe(error);
    if (failure.number == ErrorReport::ResumeWithoutError) {
        logIgnored(lcDialer(), "load the dialer", error);
        return;
    }
    Messages::beep();
    if (ErrorReport::isOutOfMemory(failure.number)) {
        const QString text =
            QStringLiteral("Not enough memory to perform this operation; Please close some applications and try again");
        if (inReminderProgram())
            Messages::show(text, Msg::OkOnly | Msg::Exclamation, QStringLiteral("Memvora"));
        else
            Messages::show(text + QStringLiteral(". ") + Msg::pressF1(), Msg::OkOnly | Msg::Exclamation,
                           QStringLiteral("Memvora"), HelpTopic::OutOfMemory);
    } else {
        Messages::show(ErrorReport::text(failure.number, failure.description), Msg::OkOnly | Msg::Information,
                       QStringLiteral("Dialer Error"));
    }
    // A window that could not be made ready is not shown.
    setProperty(WindowCatalog::kLoadFailedProperty, true);
    close();
}

void FrmDialer::takeNumberOf(QListWidgetItem *entry)
{
    if (entry)
        m_txtPhoneNumber->setText(numberOf(entry->text()));
}

void FrmDialer::dial()
{
    // A dial already under way ignores further requests, such as a double-click during a modem
    // wait.
    if (m_dialling)
        return;
    const QString number = m_txtPhoneNumber->text();
    // Blanks alone are no number either.
    if (number.trimmed().isEmpty()) {
        Messages::beep();
        return;
    }
    // beginDial() runs before the method is read, so both paths show the status. Telephony cannot
    // be cancelled, so Cancel is disabled again at once.
    beginDial(number);
    if (dialingMethod().telephony) {
        m_cmdCancel->setEnabled(false);
        dialThroughTelephony(number);
    } else {
        dialThroughModem(number);
    }
}

void FrmDialer::cancel()
{
    // Disabled at once so a second click does nothing; when the modem is not waiting, cancel() has
    // no effect.
    m_cmdCancel->setEnabled(false);
    // The modem's wait ends at once; what follows is the hang-up without a message.
    m_comDialer->cancel();
}

void FrmDialer::beginDial(const QString &number)
{
    // Dial and Quit stay disabled until endDial(). The window's own close button still works, and
    // closeEvent() ends the dial.
    m_dialling = true;
    m_cmdDial->setEnabled(false);
    m_cmdQuit->setEnabled(false);
    m_cmdCancel->setEnabled(true);
    m_lblStatus->setText(QStringLiteral("Dialing - ") + number);
    m_lblStatus->show();
    // Paint the status before the dial holds the window.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void FrmDialer::endDial()
{
    // Restores only what beginDial() changed and leaves the modem alone, so callers hang up
    // themselves.
    m_dialling = false;
    m_cmdDial->setEnabled(true);
    m_cmdQuit->setEnabled(true);
    m_cmdCancel->setEnabled(false);
    m_lblStatus->hide();
}

void FrmDialer::dialThroughTelephony(const QString &number)
{
    try {
        QUrl call;
        call.setScheme(QStringLiteral("tel"));
        // The address is built from the trimmed number, while the status shows the number as
        // typed.
        call.setPath(number.trimmed());
        // The desktop's handler for tel: addresses places the call; a desktop without one may
        // still have a softphone that takes the older callto: addresses.
        bool placed = DesktopUrl::open(call);
        if (!placed) {
            call.setScheme(QStringLiteral("callto"));
            placed = DesktopUrl::open(call);
        }
        if (!placed) {
            Messages::beep();
            Messages::show(QStringLiteral("Unable to place call using default Dialer program. ") + Msg::pressF1(),
                           Msg::OkOnly | Msg::Exclamation, kTitle, HelpTopic::DialerProgram);
        }
    } catch (const std::exception &error) {
        // An exception is shown and the dial still ends below, so the buttons always come back.
        ErrorReport::show(error, kTitle);
    }
    endDial();
}

void FrmDialer::dialThroughModem(const QString &number)
{
    // On failure the reason goes only to the log and the user sees a fixed message. In the
    // Reminder program there is no beep.
    const int port = dialingMethod().comPort;
    QString failure;
    if (!m_comDialer->open(port, kModemBaudRate, &failure)) {
        qCWarning(lcDialer).noquote() << QStringLiteral("COM%1 could not be opened: %2").arg(port).arg(failure);
        if (!inReminderProgram())
            Messages::beep();
        Messages::show(QStringLiteral("Selected Com Port is not available"), Msg::OkOnly | Msg::Information, kTitle);
        endDial();
        return;
    }
    // ask() returns at once, and the dial ends in modemAnswered(), at the latest after
    // m_answerTimeout.
    m_comDialer->ask({HayesModem::voiceDialCommand(number)}, m_answerTimeout);
}

void FrmDialer::modemAnswered(HayesModem::Answer answer)
{
    // Taken before any message is shown, so the window's survival can be checked afterwards.
    QPointer<FrmDialer> self(this);
    if (answer == HayesModem::Answer::Ok) {
        // The user lifts the handset while this shows; the hang-up then only frees the modem
        // and the call goes on over the handset.
        Messages::beep();
        Messages::show(QStringLiteral("Please pick up the phone and either press Enter or click OK"),
                       Msg::OkOnly | Msg::Information, kTitle);
    } else if (answer != HayesModem::Answer::Cancelled) {
        qCInfo(lcDialer) << "the modem answered the dial command with" << answer;
        Messages::beep();
        Messages::show(QStringLiteral("Unable to place call"), Msg::OkOnly | Msg::Exclamation, kTitle);
    }
    // The window may have gone while the message was shown (the program ending).
    if (!self)
        return;
    // Every answer that finds the window still open, OK included, ends with the hang-up and
    // endDial().
    m_comDialer->hangUpAndClose();
    endDial();
}

void FrmDialer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only a show the program asks for centres the window; one that comes from the window system
    // leaves it where it is.
    if (!event->spontaneous())
        WindowRoutines::centerOnScreen(this);
}

void FrmDialer::closeEvent(QCloseEvent *event)
{
    // Closing always releases the modem, also in the middle of a dial.
    m_comDialer->hangUpAndClose();
    // hangUpAndClose() ends a modem wait without answered(), so modemAnswered() will not run, and
    // the dial state is reset here instead.
    if (m_dialling)
        endDial();
    // The close is accepted even during a dial, since the modem has already been released.
    event->accept();
}

} // namespace mv
