/*
 * Builds the Synchronize options tab and keeps its boxes in step with the database. load records
 * the stored account and the chosen collections as the m_kept* members. save writes only what
 * differs from them: the account when its boxes were edited, a certificate trusted during Find,
 * changed collection choices, and the sync interval. Find lists the server's collections on a
 * worker thread behind a modal progress dialog, can ask to trust a refused certificate and retry,
 * and then refills both combo boxes. Editing the server or user drops any trusted certificate and
 * resets the lists to what fits the typed account.
 */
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

// Returns false so that bool functions can end with `return refuse(...)` after the warning, with
// focus on the box to correct.
bool refuse(const QString &text, QWidget *focus)
{
    Messages::show(text, Msg::OkOnly | Msg::Exclamation, kTitle);
    focus->setFocus();
    return false;
}

// What Find brought back from the server.
struct Found {
    // Set from the GUI thread when Cancel is pressed; the other fields are filled by the worker
    // thread.
    bool cancelled = false;
    bool listed = false;
    sync::OfferedCollections collections;
    QString error;
    // The certificate the client turned down; empty when none was refused.
    QString refusedCertificate;
};

// Asks the server on a thread of its own, so that a server slow to answer can be left with Cancel.
Found ask(QWidget *window, const sync::SyncAccount &account, const QString &password)
{
    Found found;
    sync::ClientCanceller canceller;
    // The worker captures these locals by reference, so the thread must end before ask returns;
    // thread->wait() below ensures that.
    std::unique_ptr<QThread> thread(QThread::create([&found, &canceller, &account, &password] {
        sync::DavClient client(account.user, password);
        client.trustCertificate(account.trustedCertificate);
        // Registers the client with the canceller so that Cancel in the GUI thread can reach it
        // while the listing runs.
        canceller.use(&client);
        found.listed = sync::findCollections(client, account.server, found.collections, found.error);
        // Detaches the client before it is destroyed at the end of the lambda.
        canceller.use(nullptr);
        found.refusedCertificate = client.refusedCertificate();
    }));
    // A range of 0 to 0 makes the dialog a busy indicator with no percentage.
    QProgressDialog progress(QStringLiteral("Finding the address books and calendars on the server..."),
                             QStringLiteral("Cancel"), 0, 0, window);
    progress.setObjectName(QStringLiteral("dlgSyncFindProgress"));
    progress.setWindowTitle(kTitle);
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(false);
    // Without autoClose and autoReset set to false, the dialog could close or reset before the
    // thread ends.
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    QObject::connect(&progress, &QProgressDialog::canceled, [&found, &canceller] {
        found.cancelled = true;
        canceller.cancel();
    });
    // The local loop keeps events flowing, so Cancel stays clickable until the thread's finished
    // signal quits the loop.
    QEventLoop loop;
    // Connected before start, so a very quick listing cannot finish before anyone is listening.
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
    // textEdited fires only on user edits, not on setText, so filling the boxes in load does not
    // mark the account as changed.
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
        // activated fires only on a user's choice, so refilling the list in fillCollections does
        // not emit changed.
        connect(choice, &QComboBox::activated, this, &SyncOptionsTab::changed);
        return choice;
    };
    m_cboAddressBook = collections("cboSyncAddressBook");
    m_cboToDoCalendar = collections("cboSyncToDoCalendar");
    // An empty current value selects index 0, the first of Memvora's own choices.
    fillCollections(m_cboAddressBook, {}, {});
    fillCollections(m_cboToDoCalendar, {}, {});
    // What was listed, and the certificate trusted for it, belong to the account it was listed for.
    for (QLineEdit *edit : {m_txtServer, m_txtUser}) {
        connect(edit, &QLineEdit::textEdited, this, &SyncOptionsTab::showKeptCollections);
        // A certificate trusted for one server or user must not carry over to another.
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
    // From 1 minute up to a full day (24 * 60 = 1440 minutes).
    m_txtAutoMinutes->setRange(1, kMostMinutes);
    m_txtAutoMinutes->setValue(kDefaultMinutes);
    m_txtAutoMinutes->setSuffix(QStringLiteral(" min"));
    // Stays disabled until the checkbox is ticked; the toggled connection below turns it on and
    // off.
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
    // The error text of a failed load is not shown; the tab then shows an empty account.
    const bool kept = sync::SyncAccount::load(db, account, none);
    m_kept = kept ? account : sync::SyncAccount();
    m_keptAddressBook = sync::chosenCollection(db, sync::AddressBookSync::kind());
    m_keptToDoCalendar = sync::chosenCollection(db, sync::ToDoSync::kind());
    m_txtServer->setText(kept ? account.server.toString() : QString());
    m_txtUser->setText(account.user);
    // The stored password is never shown; the placeholder "(unchanged)" tells the user that
    // leaving the box empty keeps it.
    m_txtPassword->clear();
    m_txtPassword->setPlaceholderText(kept ? QStringLiteral("(unchanged)") : QString());
    // Cleared before showKeptCollections, so the lists show the stored choices for the stored
    // account.
    m_trusted.clear();
    showKeptCollections();
    const int minutes = sync::autoSyncMinutes(db);
    m_chkAutoSync->setChecked(minutes > 0);
    // A stored 0 means automatic sync is off; the spin box then shows the 30-minute default.
    m_txtAutoMinutes->setValue(minutes > 0 ? minutes : kDefaultMinutes);
    m_accountChanged = false;
}

bool SyncOptionsTab::save(Database &db)
{
    // The account is saved first; if it is refused, nothing else is written.
    if (m_accountChanged && !saveAccount(db))
        return false;
    if (!m_trusted.isEmpty()) {
        QString error;
        if (!sync::SyncAccount::trust(db, m_trusted, error))
            return refuse(error, m_txtServer);
        // m_kept takes the certificate too, so later copies made by typedAccount carry it.
        m_kept.trustedCertificate = m_trusted;
        m_trusted.clear();
    }
    // The choices always belong to the account typed (see showKeptCollections). Only one the user
    // changed is kept: a sync that ran while the window was open keeps the collection it found.
    const auto choose = [&db](const QComboBox *box, QString &kept, const sync::CollectionKind &kind) {
        const QString chosen = box->currentData().toString();
        // For example, if m_keptAddressBook is "X" and the box still holds "X", nothing is
        // written, and a value that a sync stored meanwhile survives.
        if (chosen != kept)
            sync::chooseCollection(db, kind, chosen);
        kept = chosen;
    };
    choose(m_cboAddressBook, m_keptAddressBook, sync::AddressBookSync::kind());
    choose(m_cboToDoCalendar, m_keptToDoCalendar, sync::ToDoSync::kind());
    // 0 is stored when the checkbox is off.
    sync::setAutoSyncMinutes(db, m_chkAutoSync->isChecked() ? m_txtAutoMinutes->value() : 0);
    return true;
}

bool SyncOptionsTab::typedAccount(sync::SyncAccount &account, bool &sameAccount) const
{
    // fromUserInput turns text such as a bare host name into a URL; the emptiness check below uses
    // the raw text instead.
    const QUrl server = QUrl::fromUserInput(m_txtServer->text().trimmed());
    const QString user = m_txtUser->text().trimmed();
    if (m_txtServer->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Type the address of the server to synchronize with."), m_txtServer);
    if (user.isEmpty())
        return refuse(QStringLiteral("Type your user name on the server."), m_txtUser);
    // A stored server is needed, and both the URL and the user must match exactly. Only then does
    // the account start from m_kept and keep its stored settings and trusted certificate.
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
    // An empty box with the same account writes nothing and clears m_accountChanged.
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
    // From now on, sameAccount compares against the account just saved.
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
        // With the box empty, the password stored for this same account is fetched; a failure is
        // shown as the reason.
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
        const QString failure = Msg::failure(
            QStringLiteral("Memvora could not list the address books and calendars on the server."), found.error);
        if (found.refusedCertificate.isEmpty()) {
            Messages::show(failure, Msg::OkOnly | Msg::Exclamation, kTitle);
        } else if (Messages::show(Msg::paragraphs({failure, account.trustQuestion()}),
                                  Msg::YesNo | Msg::Question | Msg::DefaultButton2, kTitle)
                   == Msg::Yes) {
            // Kept with the account on OK; the Find needs it at once.
            m_trusted = found.refusedCertificate;
            Q_EMIT changed();
            // Runs Find again, now with m_trusted set, so the retry offers the newly trusted
            // certificate.
            findCollections();
        }
        return;
    }
    showFound(found.collections, account.user);
}

void SyncOptionsTab::showFound(const sync::OfferedCollections &found, const QString &user)
{
    // Each list keeps its current choice; if the server did not list it, fillCollections appends
    // it.
    fillCollections(m_cboAddressBook, found.addressBooks, m_cboAddressBook->currentData().toString());
    fillCollections(m_cboToDoCalendar, found.toDoCalendars, m_cboToDoCalendar->currentData().toString());
    // Without a word the lists would look as they did before Find, as if it had not run.
    const bool noBook = found.addressBooks.isEmpty();
    // No message about a to-do calendar when the user has chosen to sync no collection for to-dos.
    const bool noCalendar = found.toDoCalendars.isEmpty()
        && m_cboToDoCalendar->currentData().toString() != sync::DavCollection::noCollection;
    if (noBook || noCalendar)
        Messages::show(noBook && noCalendar
                           ? QStringLiteral("The server has no address book and no calendar for to-dos for %1 yet. "
                                            "Memvora makes them, named Memvora and Memvora to-dos, at the next sync.")
                                 .arg(user)
                           : noBook ? QStringLiteral("The server has no address book for %1 yet. Memvora makes one, "
                                                     "named Memvora, at the next sync.")
                                          .arg(user)
                                    : QStringLiteral("The server has no calendar for to-dos for %1 yet. Memvora "
                                                     "makes one, named Memvora to-dos, at the next sync.")
                                          .arg(user),
                       Msg::OkOnly | Msg::Information, kTitle);
}

void SyncOptionsTab::showKeptCollections()
{
    // The stored choices apply only when the boxes show the stored server and user, compared the
    // same way as in typedAccount.
    const bool kept = !m_kept.server.isEmpty() && m_kept.server == QUrl::fromUserInput(m_txtServer->text().trimmed())
        && m_kept.user == m_txtUser->text().trimmed();
    // A collection belongs to its server; a new one or none suits any.
    const auto choice = [kept](const QComboBox *box, const QString &keptChoice) {
        const QString current = box->currentData().toString();
        // For another account, a server collection from the previous listing is dropped and an
        // empty value selects index 0; only Memvora's own choices carry over.
        return kept ? keptChoice : sync::isOwnChoice(current) ? current : QString();
    };
    fillCollections(m_cboAddressBook, {}, choice(m_cboAddressBook, m_keptAddressBook));
    fillCollections(m_cboToDoCalendar, {}, choice(m_cboToDoCalendar, m_keptToDoCalendar));
}

void SyncOptionsTab::fillCollections(QComboBox *box, const QList<sync::DavCollection::Offered> &offered,
                                     const QString &current)
{
    box->clear();
    // The bool picks the own choices for the to-do calendar rather than those for the address
    // book.
    for (const QString &own : sync::ownChoices(box == m_cboToDoCalendar))
        box->addItem(sync::choiceText(own), own);
    // The server's own below a line, apart from the ways Memvora has.
    if (!offered.isEmpty())
        box->insertSeparator(box->count());
    for (const sync::DavCollection::Offered &collection : offered)
        box->addItem(sync::choiceText(collection.url.toString(), offered), collection.url.toString());
    // findData returns -1 when current is not in the list, for example a server URL chosen earlier
    // that Find has not listed again.
    int at = current.isEmpty() ? 0 : box->findData(current);
    if (at < 0) {
        // Chosen before, and not listed (yet): it stays chosen.
        box->addItem(sync::choiceText(current), current);
        // That value is appended at the end and chosen, so a stored choice is never lost silently.
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
}

} // namespace mv
