#include "options/SyncOptionsTab.h"

#include "core/Messages.h"
#include "sync/SyncAccount.h"
#include "sync/SyncRun.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace mv {

namespace {

const QString kTitle = QStringLiteral("Memvora");
constexpr int kDefaultMinutes = 30;
constexpr int kMostMinutes = 24 * 60;

} // namespace

SyncOptionsTab::SyncOptionsTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSynchronize"));
    const auto box = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        connect(edit, &QLineEdit::textEdited, this, [this] {
            m_accountChanged = true;
            Q_EMIT changed();
        });
        return edit;
    };
    m_txtServer = box("txtSyncServer");
    m_txtServer->setPlaceholderText(QStringLiteral("https://dav.example.org/"));
    m_txtUser = box("txtSyncUser");
    m_txtPassword = box("txtSyncPassword");
    m_txtPassword->setEchoMode(QLineEdit::Password);

    auto *account = new QGroupBox(QStringLiteral("Address book server (CardDAV)"), this);
    account->setObjectName(QStringLiteral("FrameSyncAccount"));
    auto *form = new QFormLayout(account);
    form->addRow(QStringLiteral("&Server address:"), m_txtServer);
    form->addRow(QStringLiteral("&User name:"), m_txtUser);
    form->addRow(QStringLiteral("&Password:"), m_txtPassword);
    auto *note = new QLabel(QStringLiteral("The password is kept in the desktop's secret store."), account);
    note->setWordWrap(true);
    form->addRow(note);

    auto *automatic = new QGroupBox(QStringLiteral("Automatic synchronization"), this);
    automatic->setObjectName(QStringLiteral("FrameAutoSync"));
    m_chkAutoSync = new QCheckBox(QStringLiteral("Synchronize when Memvora starts, and every"), automatic);
    m_chkAutoSync->setObjectName(QStringLiteral("chkAutoSync"));
    m_txtAutoMinutes = new QSpinBox(automatic);
    m_txtAutoMinutes->setObjectName(QStringLiteral("txtAutoSyncMinutes"));
    m_txtAutoMinutes->setRange(1, kMostMinutes);
    m_txtAutoMinutes->setValue(kDefaultMinutes);
    m_txtAutoMinutes->setSuffix(QStringLiteral(" min"));
    m_txtAutoMinutes->setEnabled(false);
    connect(m_chkAutoSync, &QCheckBox::toggled, m_txtAutoMinutes, &QWidget::setEnabled);
    connect(m_chkAutoSync, &QCheckBox::toggled, this, &SyncOptionsTab::changed);
    connect(m_txtAutoMinutes, &QSpinBox::valueChanged, this, &SyncOptionsTab::changed);
    auto *row = new QHBoxLayout(automatic);
    row->addWidget(m_chkAutoSync);
    row->addWidget(m_txtAutoMinutes);
    row->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(account);
    layout->addWidget(automatic);
    layout->addStretch();
}

void SyncOptionsTab::load(Database &db)
{
    sync::SyncAccount account;
    QString none;
    const bool kept = sync::SyncAccount::load(db, account, none);
    m_txtServer->setText(kept ? account.server.toString() : QString());
    m_txtUser->setText(account.user);
    m_txtPassword->clear();
    m_txtPassword->setPlaceholderText(kept ? QStringLiteral("(unchanged)") : QString());
    const int minutes = sync::autoSyncMinutes(db);
    m_chkAutoSync->setChecked(minutes > 0);
    m_txtAutoMinutes->setValue(minutes > 0 ? minutes : kDefaultMinutes);
    m_accountChanged = false;
}

bool SyncOptionsTab::save(Database &db)
{
    if (m_accountChanged && !saveAccount(db))
        return false;
    sync::setAutoSyncMinutes(db, m_chkAutoSync->isChecked() ? m_txtAutoMinutes->value() : 0);
    return true;
}

bool SyncOptionsTab::saveAccount(Database &db)
{
    const auto refuse = [](const QString &text, QWidget *focus) {
        Messages::show(text, Msg::OkOnly | Msg::Exclamation, kTitle);
        focus->setFocus();
        return false;
    };
    sync::SyncAccount account;
    QString error;
    const bool kept = sync::SyncAccount::load(db, account, error);
    const QUrl server = QUrl::fromUserInput(m_txtServer->text().trimmed());
    const QString user = m_txtUser->text().trimmed();
    if (m_txtServer->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Type the address of the server to synchronize with."), m_txtServer);
    if (user.isEmpty())
        return refuse(QStringLiteral("Type your user name on the server."), m_txtUser);
    QString password = m_txtPassword->text();
    const bool sameAccount = kept && account.server == server && account.user == user;
    if (password.isEmpty()) {
        // The password kept for this very account stays; another account needs its own.
        if (!sameAccount)
            return refuse(QStringLiteral("Type your password on the server."), m_txtPassword);
        m_accountChanged = false;
        return true;
    }
    account.passwordCommand.clear(); // a typed password goes into the secret store
    account.server = server;
    account.user = user;
    if (!sync::SyncAccount::save(db, account, password, error))
        return refuse(error, m_txtServer);
    m_txtPassword->clear();
    m_txtPassword->setPlaceholderText(QStringLiteral("(unchanged)"));
    m_accountChanged = false;
    return true;
}

} // namespace mv
