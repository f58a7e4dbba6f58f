/*
 * Builds a dialog with one radio button per greeting-card site and remembers the caption of the
 * button clicked last. On Connect it looks that caption up as the Id of a row in TblWebSites and
 * opens the row's WebAddress in the browser. The caption in m_chosenSite is the only state that
 * the buttons, showEvent and the lookup share. The constructor and each non-spontaneous show reset
 * it to the first button, so a lookup never runs without a caption. A missing row or an empty
 * address keeps the dialog open with a message, and a thrown error is caught and reported.
 */
#include "greetings/frmSendGreeting.h"

#include "core/Connection.h"
#include "core/ErrorReport.h"
#include "core/HelpTopics.h"
#include "core/Launchers.h"
#include "core/Messages.h"
#include "core/engine/Criteria.h"
#include "core/engine/EngineError.h"
#include "ui/Help.h"
#include "ui/WindowRoutines.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace mv {

frmSendGreeting::frmSendGreeting(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSendGreeting"));
    setWindowTitle(QStringLiteral("Send Greeting - ") + QStringLiteral("Memvora"));
    Help::setTopic(this, HelpTopic::Greetings);

    auto *frame = new QGroupBox(QStringLiteral("Select Web Site"), this);
    frame->setObjectName(QStringLiteral("FrameWebSite"));
    auto *sites = new QVBoxLayout(frame);
    const QStringList captions = {QStringLiteral("Kodak"), QStringLiteral("Blue Mountain"), QStringLiteral("HallMark")};
    for (const QString &caption : captions) {
        auto *option = new QRadioButton(caption, frame);
        // Object names are numbered by the list's size before the button is appended: 0, 1 and 2
        // for the three captions.
        option->setObjectName(QStringLiteral("optWebSite_%1").arg(m_optWebSite.size()));
        // Only clicked updates the choice; setChecked from code does not emit clicked, which is
        // why the constructor and showEvent also set m_chosenSite themselves.
        connect(option, &QRadioButton::clicked, this, [this, option] { m_chosenSite = option->text(); });
        sites->addWidget(option);
        m_optWebSite << option;
    }

    m_cmdConnect = new QPushButton(QStringLiteral("&Connect"), this);
    m_cmdConnect->setObjectName(QStringLiteral("cmdConnect"));
    m_cmdConnect->setDefault(true);
    m_cmdQuit = new QPushButton(QStringLiteral("&Quit"), this);
    m_cmdQuit->setObjectName(QStringLiteral("cmdQuit"));
    connect(m_cmdConnect, &QPushButton::clicked, this, &frmSendGreeting::connectToSite);
    connect(m_cmdQuit, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_cmdConnect);
    buttons->addWidget(m_cmdQuit);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons);

    m_optWebSite.first()->setChecked(true);
    m_chosenSite = m_optWebSite.first()->text();
}

void frmSendGreeting::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when the window is
    // restored, and they keep the user's current choice.
    if (event->spontaneous())
        return;
    // Each opening starts afresh, on the first site, in the middle of the screen.
    m_optWebSite.first()->setChecked(true);
    m_chosenSite = m_optWebSite.first()->text();
    WindowRoutines::centerOnScreen(this);
}

QString frmSendGreeting::webAddressOfChosenSite() const
{
    // Without an open database the lookup throws ObjectInvalid, which connectToSite catches and
    // reports.
    Database *db = Connection::instance().database();
    if (!db || !db->isOpen())
        throw EngineError::standard(Err::ObjectInvalid);
    const std::unique_ptr<Recordset> sitesSet =
        db->openRecordset(QStringLiteral("TblWebSites"), RecordsetType::Snapshot);
    // The Id must equal the button's caption exactly; the caption is passed through quotedText to
    // form the criteria.
    sitesSet->findFirst(QStringLiteral("[Id] = ") + quotedText(m_chosenSite));
    // No matching row gives an empty address, which connectToSite treats like a null one.
    if (sitesSet->noMatch())
        return {};
    const QVariant address = sitesSet->value(QStringLiteral("WebAddress"));
    return address.isNull() ? QString() : address.toString();
}

void frmSendGreeting::connectToSite()
{
    try {
        const QString address = webAddressOfChosenSite();
        // Empty covers both a missing row and a row whose WebAddress is null or blank.
        if (address.isEmpty()) {
            Messages::beep();
            Messages::show(QStringLiteral("Error getting Web Address. Please try a different web site."),
                           Msg::OkOnly | Msg::Information, QStringLiteral("Memvora"));
            return;
        }
        // The launcher reports its own failures (a missing companion program).
        Launchers::openWebSite(address);
        // The dialog closes only after the launcher was called; every failure path returns first
        // and leaves it open.
        accept();
    } catch (const std::exception &error) {
        Messages::beep();
        Messages::show(QStringLiteral("Error: ") + ErrorReport::describe(error).description,
                       Msg::OkOnly | Msg::Information, QStringLiteral("Error connecting to Web-site"));
    }
}

} // namespace mv
