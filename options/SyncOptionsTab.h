#pragma once

#include "sync/CollectionChoice.h"
#include "sync/SyncAccount.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace mv {

class Database;

// The Synchronize tab of the options: the server account the book syncs with and the automatic
// sync. The password goes into the desktop's secret store on saving, never into the data base;
// the box stays empty and keeps the stored password unless something is typed into it. Find
// lists the address books and calendars the server offers, to choose the ones to sync with.
class SyncOptionsTab : public QWidget {
    Q_OBJECT
public:
    explicit SyncOptionsTab(QWidget *parent = nullptr);

    void load(Database &db);
    // Keeps what was changed; false after a message saying why nothing was kept.
    bool save(Database &db);

Q_SIGNALS:
    void changed();

private:
    bool saveAccount(Database &db);
    // The account typed into the boxes; false after a message when a box is left empty.
    bool typedAccount(sync::SyncAccount &account, bool &sameAccount) const;
    void findCollections();
    // The collections chosen for the account kept, while it is the one typed; else Memvora's own way.
    void showKeptCollections();
    // What Find found for `user` in the lists; a message when the server has none of a kind.
    void showFound(const sync::OfferedCollections &found, const QString &user);
    // The choices: Memvora's own ways first, then `offered`, with `current` chosen.
    void fillCollections(QComboBox *box, const QList<sync::DavCollection::Offered> &offered, const QString &current);

    QLineEdit *m_txtServer;
    QLineEdit *m_txtUser;
    QLineEdit *m_txtPassword;
    QComboBox *m_cboAddressBook;
    QComboBox *m_cboToDoCalendar;
    QCheckBox *m_chkAutoSync;
    QSpinBox *m_txtAutoMinutes;
    sync::SyncAccount m_kept; // as last loaded or saved; no server when none is set up
    QString m_keptAddressBook; // its collections' choices (see sync::chosenCollection)
    QString m_keptToDoCalendar;
    bool m_accountChanged = false;
    // The certificate the user trusted at Find, by its fingerprint; kept with the account on saving.
    QString m_trusted;
};

} // namespace mv
