#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace mv {

class Database;

// The Synchronize tab of the options: the server account the book syncs with and the automatic
// sync. The password goes into the desktop's secret store on saving, never into the data base;
// the box stays empty and keeps the stored password unless something is typed into it.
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

    QLineEdit *m_txtServer;
    QLineEdit *m_txtUser;
    QLineEdit *m_txtPassword;
    QCheckBox *m_chkAutoSync;
    QSpinBox *m_txtAutoMinutes;
    bool m_accountChanged = false;
};

} // namespace mv
