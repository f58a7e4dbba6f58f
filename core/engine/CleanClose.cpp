#include "core/engine/CleanClose.h"

#include "core/engine/FileLock.h"
#include "core/engine/Sqlite.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>

#include <sys/stat.h>

namespace mv::CleanClose {

namespace {

const QByteArray kClean = QByteArrayLiteral("clean ");
const QByteArray kDamaged = QByteArrayLiteral("damaged ");

// What changes with every write to the file, by anyone: its identity, size and times of change
// (the time of the last change of its inode cannot be set back by a program), and the change
// counter SQLite keeps in its header. Empty when the file cannot be read.
QByteArray stateOf(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = file.read(32);
    if (header.size() < 32)
        return {};
    const auto n = [](auto value) { return QByteArray::number(qlonglong(value)); };
    return n(st.st_dev) + ' ' + n(st.st_ino) + ' ' + n(st.st_size) + ' ' + n(st.st_mtim.tv_sec) + '.'
        + n(st.st_mtim.tv_nsec) + ' ' + n(st.st_ctim.tv_sec) + '.' + n(st.st_ctim.tv_nsec) + ' '
        + header.mid(24, 8).toHex();
}

QByteArray digest(const QByteArray &body)
{
    return QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex().left(16);
}

// A note ends with a digest of itself, so that a note cut short or written over by two programs
// at once is no note at all.
QByteArray sealed(const QByteArray &body) { return body + ' ' + digest(body) + '\n'; }

QByteArray unsealed(const QByteArray &note)
{
    if (!note.endsWith('\n'))
        return {};
    const QByteArray line = note.chopped(1);
    const qsizetype space = line.lastIndexOf(' ');
    if (space <= 0)
        return {};
    const QByteArray body = line.left(space);
    return line.mid(space + 1) == digest(body) ? body : QByteArray();
}

// The state of the file while this connection holds SQLite's shared lock on it: no program
// writes to the file meanwhile, and a journal left by a program that ended halfway through
// writing has been rolled back. Empty when that cannot be had.
QByteArray settledStateOf(sqlite3 *db, const QString &path)
{
    // A transaction the program left open would be rolled back by the close, after the note.
    if (!sqlite3_get_autocommit(db))
        return {};
    QByteArray state;
    try {
        sql::exec(db, QStringLiteral("BEGIN"));
        sql::scalar(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        state = stateOf(path);
        sql::exec(db, QStringLiteral("COMMIT"));
    } catch (const EngineError &error) {
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        qCWarning(sql::log()).noquote() << "noting the clean close of" << path << "failed, ignored:" << error.what();
        return {};
    }
    return state;
}

// The state's fields: device, inode, size, time of change, time of inode change, counter.
struct Fields {
    QByteArray size, modified, counter;
};
Fields fieldsOf(const QByteArray &state)
{
    const QByteArrayList f = state.split(' ');
    return f.size() == 6 ? Fields {f[2], f[3], f[5]} : Fields {};
}

// Whether the file's bytes changed between the two states without SQLite's change counter
// moving: no SQLite connection wrote them.
bool writtenAroundSqlite(const QByteArray &before, const QByteArray &after)
{
    if (before.isEmpty() || after.isEmpty())
        return false;
    const Fields a = fieldsOf(before), b = fieldsOf(after);
    return a.counter == b.counter && (a.size != b.size || a.modified != b.modified);
}

} // namespace

void opened(Verdict &verdict, const QString &path) { verdict.stateWhenOpened = stateOf(path); }

Verdict atOpen(const QString &path, const FileLock &lock)
{
    Verdict verdict;
    verdict.noteAtOpen = lock.note();
    const QByteArray body = unsealed(verdict.noteAtOpen);
    if (body.startsWith(kClean)) {
        const QByteArray state = stateOf(path);
        verdict.checkWhole = state.isEmpty() || body.mid(kClean.size()) != state;
    }
    return verdict;
}

void atClose(sqlite3 *db, const QString &path, FileLock &lock, const Verdict &opened)
{
    QByteArray note;
    if (sql::takeDamageSeen(db)) {
        // Each such note its own, so that a connection that checked the file before it was
        // written cannot take it for the one it has cleared.
        note = sealed(kDamaged + QByteArray::number(QCoreApplication::applicationPid()) + ' '
                      + QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
    } else {
        const QByteArray current = lock.note();
        const bool damageNoted = unsealed(current).startsWith(kDamaged);
        if (damageNoted && !(opened.checkWhole && current == opened.noteAtOpen))
            return;
        const QByteArray state = settledStateOf(db, path);
        if (state.isEmpty())
            return;
        if (writtenAroundSqlite(opened.stateWhenOpened, state)) {
            qCWarning(sql::log()).noquote() << path
                                            << "was written by another program around SQLite while it was "
                                               "open; the next opening checks it whole";
            return;
        }
        note = sealed(kClean + state);
    }
    if (!lock.setNote(note))
        qCWarning(sql::log()).noquote() << "noting the close of" << path << "in its lock file failed, ignored";
}

} // namespace mv::CleanClose
