#include "options/SyncOptionsTab.h"

#include "core/Messages.h"
#include "sync/AddressBookSync.h"
#include "sync/ClientCanceller.h"
#include "sync/CollectionChoice.h"
#include "sync/DavClient.h"
#include "sync/SyncRun.h"
#include "sync/ToDoSync.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

namespace mv {

namespace {

const QString kTitle = QStringLiteral("Memvora");
constexpr int kDefaultMinutes = 30;
constexpr int kMostMinutes = 24 * 60;
// What a sync did before the user chose: the first one on the server, else one it makes.
const QString kFirstOrNew = QStringLiteral("The first one there, or a new one named Memvora");

bool refuse(const QString &text, QWidget *focus)
{
    Messages::show(text, Msg::OkOnly | Msg::Exclamation, kTitle);
    focus->setFocus();
    return false;
}

// What Find brought back from the server.
struct Found {
    bool cancelled = false;
    bool listed = false;
    sync::OfferedCollections collections;
    QString error;
    QString refusedCertificate;
};

// Asks the server on a thread of its own, so that a server slow to answer can be left with Cancel.
Found ask(QWidget *window, const sync::SyncAccount &account, const QString &password)
{
    Found found;
    sync::ClientCanceller canceller;
    std::unique_ptr<QThread> thread(QThread::create([&found, &canceller, &account, &password] {
        sync::DavClient client(account.user, password);
        client.trustCertificate(account.trustedCertificate);
        canceller.use(&client);
        found.listed = sync::findCollections(client, account.server, found.collections, found.error);
        canceller.use(nullptr);
        found.refusedCertificate = client.refusedCertificate();
    }));
    QProgressDialog progress(QStringLiteral("Finding the address books and calendars on the server..."),
                             QStringLiteral("Cancel"), 0, 0, window);
    progress.setObjectName(QStringLiteral("dlgSyncFindProgress"));
    progress.setWindowTitle(kTitle);
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    QObject::connect(&progress, &QProgressDialog::canceled, [&found, &canceller] {
        found.cancelled = true;
        canceller.cancel();
    });
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    progress.show(); // at once: the window it covers takes no second Find meanwhile
    loop.exec();
    thread->wait();
    return found;
}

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
    const auto collections = [this](const char *name) {
        auto *choice = new QComboBox(this);
        choice->setObjectName(QLatin1String(name));
        choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        connect(choice, &QComboBox::activated, this, &SyncOptionsTab::changed);
        fillCollections(choice, {}, {});
        return choice;
    };
    m_cboAddressBook = collections("cboSyncAddressBook");
    m_cboToDoCalendar = collections("cboSyncToDoCalendar");
    // What was listed, and the certificate trusted for it, belong to the account it was listed for.
    for (QLineEdit *edit : {m_txtServer, m_txtUser}) {
        connect(edit, &QLineEdit::textEdited, this, &SyncOptionsTab::showKeptCollections);
        connect(edit, &QLineEdit::textEdited, this, [this] { m_trusted.clear(); });
    }
    auto *find = new QPushButton(QStringLiteral("&Find on the server"), this);
    find->setObjectName(QStringLiteral("cmdSyncFind"));
    connect(find, &QPushButton::clicked, this, &SyncOptionsTab::findCollections);

    auto *account = new QGroupBox(QStringLiteral("Server (CardDAV and CalDAV)"), this);
    account->setObjectName(QStringLiteral("FrameSyncAccount"));
    auto *form = new QFormLayout(account);
    form->addRow(QStringLiteral("&Server address:"), m_txtServer);
    form->addRow(QStringLiteral("&User name:"), m_txtUser);
    form->addRow(QStringLiteral("&Password:"), m_txtPassword);
    auto *note = new QLabel(QStringLiteral("The password is kept in the desktop's secret store."), account);
    note->setWordWrap(true);
    form->addRow(note);
    auto *findRow = new QHBoxLayout;
    findRow->addWidget(find);
    auto *findNote = new QLabel(QStringLiteral("lists the address books and calendars you have there."), account);
    findNote->setWordWrap(true);
    findRow->addWidget(findNote, 1);
    form->addRow(findRow);
    form->addRow(QStringLiteral("&Address book:"), m_cboAddressBook);
    form->addRow(QStringLiteral("&To-do calendar:"), m_cboToDoCalendar);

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
    m_kept = kept ? account : sync::SyncAccount();
    m_keptAddressBook = sync::chosenCollection(db, sync::AddressBookSync::kind()).toString();
    m_keptToDoCalendar = sync::chosenCollection(db, sync::ToDoSync::kind()).toString();
    m_txtServer->setText(kept ? account.server.toString() : QString());
    m_txtUser->setText(account.user);
    m_txtPassword->clear();
    m_txtPassword->setPlaceholderText(kept ? QStringLiteral("(unchanged)") : QString());
    m_trusted.clear();
    showKeptCollections();
    const int minutes = sync::autoSyncMinutes(db);
    m_chkAutoSync->setChecked(minutes > 0);
    m_txtAutoMinutes->setValue(minutes > 0 ? minutes : kDefaultMinutes);
    m_accountChanged = false;
}

bool SyncOptionsTab::save(Database &db)
{
    if (m_accountChanged && !saveAccount(db))
        return false;
    if (!m_trusted.isEmpty()) {
        QString error;
        if (!sync::SyncAccount::trust(db, m_trusted, error))
            return refuse(error, m_txtServer);
        m_kept.trustedCertificate = m_trusted;
        m_trusted.clear();
    }
    // The choices always belong to the account typed (see showKeptCollections).
    m_keptAddressBook = m_cboAddressBook->currentData().toString();
    m_keptToDoCalendar = m_cboToDoCalendar->currentData().toString();
    sync::chooseCollection(db, sync::AddressBookSync::kind(), QUrl(m_keptAddressBook));
    sync::chooseCollection(db, sync::ToDoSync::kind(), QUrl(m_keptToDoCalendar));
    sync::setAutoSyncMinutes(db, m_chkAutoSync->isChecked() ? m_txtAutoMinutes->value() : 0);
    return true;
}

bool SyncOptionsTab::typedAccount(sync::SyncAccount &account, bool &sameAccount) const
{
    const QUrl server = QUrl::fromUserInput(m_txtServer->text().trimmed());
    const QString user = m_txtUser->text().trimmed();
    if (m_txtServer->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Type the address of the server to synchronize with."), m_txtServer);
    if (user.isEmpty())
        return refuse(QStringLiteral("Type your user name on the server."), m_txtUser);
    sameAccount = !m_kept.server.isEmpty() && m_kept.server == server && m_kept.user == user;
    account = sameAccount ? m_kept : sync::SyncAccount();
    account.server = server;
    account.user = user;
    return true;
}

bool SyncOptionsTab::saveAccount(Database &db)
{
    sync::SyncAccount account;
    bool sameAccount = false;
    if (!typedAccount(account, sameAccount))
        return false;
    const QString password = m_txtPassword->text();
    if (password.isEmpty()) {
        // The password kept for this very account stays; another account needs its own.
        if (!sameAccount)
            return refuse(QStringLiteral("Type your password on the server."), m_txtPassword);
        m_accountChanged = false;
        return true;
    }
    account.passwordCommand.clear(); // a typed password goes into the secret store
    QString error, noSecretStore;
    if (!sync::SyncAccount::save(db, account, password, error, &noSecretStore))
        return noSecretStore.isEmpty()
            ? refuse(error, m_txtServer)
            : refuse(QStringLiteral("There is no secret store on this desktop to keep the password in (%1). Start "
                                    "the desktop's keyring and press OK again; nothing was saved.")
                         .arg(noSecretStore),
                     m_txtPassword);
    m_kept = account;
    m_txtPassword->clear();
    m_txtPassword->setPlaceholderText(QStringLiteral("(unchanged)"));
    m_accountChanged = false;
    return true;
}

void SyncOptionsTab::findCollections()
{
    sync::SyncAccount account;
    bool sameAccount = false;
    if (!typedAccount(account, sameAccount))
        return;
    QString password = m_txtPassword->text();
    QString error;
    if (password.isEmpty()) {
        if (!sameAccount) {
            refuse(QStringLiteral("Type your password on the server."), m_txtPassword);
            return;
        }
        if (!account.password(password, error)) {
            refuse(error, m_txtPassword);
            return;
        }
    }
    if (!m_trusted.isEmpty())
        account.trustedCertificate = m_trusted;
    const Found found = ask(this, account, password);
    if (found.cancelled)
        return; // the choices stay as they were
    if (!found.listed) {
        // The reasons may start as part of a sentence ("the server at ... does not answer").
        const QString failure = QStringLiteral("Memvora could not list the address books and calendars on the server.")
            + Msg::lineBreak() + Msg::lineBreak() + found.error.left(1).toUpper() + found.error.mid(1);
        if (found.refusedCertificate.isEmpty()) {
            Messages::show(failure, Msg::OkOnly | Msg::Exclamation, kTitle);
        } else if (Messages::show(failure + Msg::lineBreak() + Msg::lineBreak() + account.trustQuestion(),
                                  Msg::YesNo | Msg::Question | Msg::DefaultButton2, kTitle)
                   == Msg::Yes) {
            // Kept with the account on OK; the Find needs it at once.
            m_trusted = found.refusedCertificate;
            Q_EMIT changed();
            findCollections();
        }
        return;
    }
    fillCollections(m_cboAddressBook, found.collections.addressBooks, m_cboAddressBook->currentData().toString());
    fillCollections(m_cboToDoCalendar, found.collections.toDoCalendars, m_cboToDoCalendar->currentData().toString());
}

void SyncOptionsTab::showKeptCollections()
{
    const bool kept = !m_kept.server.isEmpty() && m_kept.server == QUrl::fromUserInput(m_txtServer->text().trimmed())
        && m_kept.user == m_txtUser->text().trimmed();
    fillCollections(m_cboAddressBook, {}, kept ? m_keptAddressBook : QString());
    fillCollections(m_cboToDoCalendar, {}, kept ? m_keptToDoCalendar : QString());
}

void SyncOptionsTab::fillCollections(QComboBox *box, const QList<sync::DavCollection::Offered> &offered,
                                     const QString &current)
{
    box->clear();
    box->addItem(kFirstOrNew, QString());
    for (const sync::DavCollection::Offered &collection : offered) {
        const QString path = collection.url.path();
        box->addItem(collection.displayName.isEmpty() ? path
                                                      : QStringLiteral("%1 (%2)").arg(collection.displayName, path),
                     collection.url.toString());
    }
    int at = current.isEmpty() ? 0 : box->findData(current);
    if (at < 0) {
        // Chosen before, and not listed (yet): it stays chosen.
        box->addItem(QUrl(current).path(), current);
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
}

} // namespace mv
