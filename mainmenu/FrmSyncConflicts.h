#pragma once

#include "sync/SyncConflicts.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace mv {

class Database;

// The fields a sync found changed here and on the server both: who, which field, the value the
// book kept and the one the server had (kept in the person's notes too). Each is dismissed once
// the user has looked at it.
class FrmSyncConflicts : public QDialog {
    Q_OBJECT
public:
    explicit FrmSyncConflicts(Database &db, QWidget *parent = nullptr);

    // Dismisses the selected conflict and takes its row away.
    void dismissSelected();

private:
    Database &m_db;
    QList<sync::SyncConflict> m_conflicts;
    QTableWidget *m_grid;
    QPushButton *m_cmdDismiss;
};

} // namespace mv
