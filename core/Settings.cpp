#include "core/Settings.h"

#include "core/Connection.h"
#include "core/Messages.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"

namespace mv {

namespace {
const QString kTitle = QStringLiteral("Memvora");
}

namespace Settings {

namespace {
Recordset &settingsSet()
{
    Recordset *rs = Connection::instance().settings();
    if (!rs)
        throw EngineError::standard(Err::NoCurrentRecord);
    return *rs;
}
} // namespace

QVariant read(const QString &field) { return settingsSet().value(field); }

bool isOn(const QString &field, bool otherwise)
{
    try {
        return read(field).toBool();
    } catch (const EngineError &) {
        return otherwise;
    }
}

void write(const QList<QPair<QString, QVariant>> &values)
{
    Recordset &rs = settingsSet();
    rs.moveFirst();
    rs.edit();
    for (const auto &[field, value] : values)
        rs.setValue(field, value);
    rs.update();
}

QString programVersion()
{
    return QStringLiteral("%1.%2.%3").arg(MV_VERSION_MAJOR).arg(MV_VERSION_MINOR).arg(MV_VERSION_PATCH);
}

bool createDefaults()
{
    try {
        Connection &c = Connection::instance();
        c.database()->execute(QStringLiteral("DELETE * FROM TblPersonalInfo"), FailOnError);
        Recordset &rs = settingsSet();
        rs.addNew();
        rs.setValue(QStringLiteral("IDNo"), 1);
        rs.setValue(QStringLiteral("VerNo"), programVersion());
        rs.setValue(QStringLiteral("ReminderDays1"), 5);
        rs.setValue(QStringLiteral("ReminderDays2"), 5);
        rs.setValue(QStringLiteral("AddressBookSortLastName"), false);
        rs.setValue(QStringLiteral("ToDoListFormView"), true);
        rs.setValue(QStringLiteral("ShowReminders"), true);
        rs.setValue(QStringLiteral("ShowToolTips"), true);
        rs.setValue(QStringLiteral("PlaySounds"), true);
        rs.setValue(QStringLiteral("UseComPort"), 1);
        rs.setValue(QStringLiteral("SendMailVia"), QStringLiteral("WebDial"));
        rs.setValue(QStringLiteral("UseWin95Dialer"), true);
        rs.setValue(QStringLiteral("PreLoadForms"), false);
        rs.setValue(QStringLiteral("ShowTipWizard"), true);
        rs.update();
        rs.requery();
        rs.moveFirst();
        return true;
    } catch (const EngineError &error) {
        Messages::show(error.description(), Msg::OkOnly | Msg::Critical, kTitle);
        return false;
    }
}

} // namespace Settings

} // namespace mv
