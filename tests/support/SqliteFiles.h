#pragma once

// SQLite files made and read outside the engine, as another program would: a file of another
// application, a Memvora file from before the files were marked, and a look at a file's marks.

#include <QFile>
#include <QString>

#include <sqlite3.h>

namespace mv::SqliteFiles {

// Runs statements on the file, creating it when missing; the error text, empty on success.
inline QString run(const QString &path, const QString &statements)
{
    sqlite3 *db = nullptr;
    QString error;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        char *message = nullptr;
        if (sqlite3_exec(db, statements.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK)
            error = QString::fromUtf8(message ? message : "error");
        sqlite3_free(message);
    }
    sqlite3_close_v2(db);
    return error;
}

// The first column of the first row `query` gives, read-only; empty when it cannot be read.
inline QString value(const QString &path, const QString &query)
{
    sqlite3 *db = nullptr;
    QString result;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, query.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return result;
}

// The file's header marks: its application id and its schema version.
struct Marks {
    qint64 applicationId = -1;
    qint64 version = -1;
    bool operator==(const Marks &) const = default;
};

inline Marks marks(const QString &path)
{
    Marks m;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return m;
    const QByteArray header = file.read(100);
    if (header.size() < 72)
        return m;
    const auto bigEndian = [&header](int offset) {
        return qint64(qint32(quint32(quint8(header[offset])) << 24 | quint32(quint8(header[offset + 1])) << 16
                             | quint32(quint8(header[offset + 2])) << 8 | quint32(quint8(header[offset + 3]))));
    };
    m.version = bigEndian(60);
    m.applicationId = bigEndian(68);
    return m;
}

inline QByteArray bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A Memvora data base as a build from before the mark left it: the same tables, no mark.
inline QString unmark(const QString &path) { return run(path, QStringLiteral("PRAGMA application_id=0;")); }

} // namespace mv::SqliteFiles
