#pragma once

// Small helpers shared by the engine's tests: opening the data base the way the programs do,
// adding rows through a dynaset, reading a table back and catching the engine's error number.

#include "core/engine/Database.h"
#include "core/engine/EngineError.h"
#include "core/engine/FileLock.h"
#include "core/engine/Recordset.h"
#include "core/engine/Workspace.h"
#include "core/schema/DeliveredSchema.h"
#include "tests/support/TestProgramDir.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace enginetest {

// The engine error number an action raises, 0 when it succeeds.
template<typename F> int errorOf(F &&action)
{
    try {
        action();
    } catch (const mv::EngineError &error) {
        return error.number();
    }
    return 0;
}

// Opens the data base through the work group, as every program does.
inline std::unique_ptr<mv::Database> openDb(const TestProgramDir &dir)
{
    mv::Workspace::setSystemDatabase(dir.workgroup());
    mv::Workspace ws = mv::Workspace::create(QString::fromLatin1(mv::DeliveredSchema::workspaceName()),
                                             QString::fromLatin1(mv::DeliveredSchema::userName()),
                                             QString::fromLatin1(mv::DeliveredSchema::password()));
    return ws.openDatabase(dir.dataBase());
}

// Adds one row through a dynaset; returns the counter of the new row (0 when the table has none).
inline qlonglong addRow(mv::Database &db, const QString &table, const QVariantMap &values)
{
    auto rs = db.openRecordset(table);
    rs->addNew();
    for (auto it = values.begin(); it != values.end(); ++it)
        rs->setValue(it.key(), it.value());
    const int counter = table.compare(QLatin1String("TblNameAddress"), Qt::CaseInsensitive) == 0
        ? rs->fieldIndex(QStringLiteral("NameID"))
        : -1;
    const qlonglong id = counter >= 0 ? rs->value(counter).toLongLong() : 0;
    rs->update();
    return id;
}

inline qlonglong addPerson(mv::Database &db, const QString &first, const QVariant &last = {},
                           const QVariantMap &more = {})
{
    QVariantMap values = more;
    values.insert(QStringLiteral("FirstName"), first);
    values.insert(QStringLiteral("LastName"), last);
    return addRow(db, QStringLiteral("TblNameAddress"), values);
}

inline void addOccasion(mv::Database &db, qlonglong nameId, const QDate &date, const QString &occasion,
                        const QString &notes = {})
{
    addRow(db, QStringLiteral("TblSpecOccDetails"),
           {{QStringLiteral("NameID"), nameId},
            {QStringLiteral("DateToRemember"), date},
            {QStringLiteral("Occasion"), occasion},
            {QStringLiteral("Notes"), notes}});
}

inline void addToDo(mv::Database &db, const QString &description, const QDate &followUp, bool completed = false,
                    const QVariantMap &more = {})
{
    QVariantMap values = more;
    values.insert(QStringLiteral("Description"), description);
    values.insert(QStringLiteral("FollowUpDate"), followUp.isValid() ? QVariant(followUp) : QVariant());
    values.insert(QStringLiteral("Completed"), completed);
    addRow(db, QStringLiteral("TblToDoList"), values);
}

// Every row of a source as text, one line per row with tab-separated fields, in the
// source's order: compares the contents of two files or of one file before and after.
inline QStringList dump(mv::Database &db, const QString &source)
{
    auto rs = db.openRecordset(source, mv::RecordsetType::Snapshot);
    QStringList lines;
    if (rs->recordCount() == 0)
        return lines;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        QStringList cells;
        for (int i = 0; i < rs->fieldCount(); ++i) {
            const QVariant v = rs->value(i);
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines;
}

// The values of one field over every row of a record set, from the first row on.
inline QStringList column(mv::Recordset &rs, const QString &field)
{
    QStringList values;
    if (rs.recordCount() == 0)
        return values;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        values << rs.value(field).toString();
    return values;
}

inline QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// True while some other open file holds a lock on the lock file.
inline bool lockedElsewhere(const QString &lockFile)
{
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// Another program holding the data base open: the flock tool keeps a shared lock on the
// lock file while `cat` waits for its input; closing that input lets both end.
class OtherProgram {
public:
    explicit OtherProgram(const QString &dataBase) : m_lockFile(mv::FileLock::lockFileFor(dataBase))
    {
        m_process.start(QStringLiteral("flock"), {QStringLiteral("-s"), m_lockFile, QStringLiteral("cat")});
    }
    ~OtherProgram() { end(); }
    bool waitUntilHolding()
    {
        if (!m_process.waitForStarted(5000))
            return false;
        QDeadlineTimer deadline(5000);
        while (!lockedElsewhere(m_lockFile) && !deadline.hasExpired())
            QThread::msleep(20);
        return lockedElsewhere(m_lockFile);
    }
    void end()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QString m_lockFile;
    QProcess m_process;
};

} // namespace enginetest
