/*
 * Gives each shared record-editing service a body that returns at once; sortRecords answers false.
 */
#include "RecordEditing.h"

namespace mv::RecordEditing {

bool sortRecords(DataControl &, const QString &, const QString &, const QString &) { return false; }
void updateEditMenu(QAction *, QAction *, QAction *) {}
void copy() {}
void cut() {}
void paste(Recordset *) {}

} // namespace mv::RecordEditing
