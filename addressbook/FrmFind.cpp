/*
 * Provides the single FindState for the whole program, built on first use, and the FrmFind dialog.
 */
#include "FrmFind.h"

namespace mv {

FindState &FindState::instance()
{
    static FindState state;
    return state;
}

FrmFind::FrmFind(QWidget *parent) : QDialog(parent) { setObjectName(QStringLiteral("FrmFind")); }
FrmFind::~FrmFind() = default;

void FrmFind::open(Recordset *, DataControl *, const QString &, QWidget *) {}
void FrmFind::search(const QString &) {}

} // namespace mv
