#pragma once

// Thin RAII helpers over the SQLite C API, private to the engine.

#include "core/engine/EngineError.h"

#include <QDate>
#include <QLoggingCategory>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

namespace mv::sql {

// Maps an SQLite result code to the engine's error numbers. A damaged page met by a connection
// is remembered for it (takeDamageSeen).
EngineError errorFrom(sqlite3 *db, int rc, const QString &subject = {});

// Whether the connection met a damaged page since it was last asked; forgets it.
bool takeDamageSeen(sqlite3 *db);

class Statement {
public:
    Statement() = default;
    Statement(sqlite3 *db, const QString &text);
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    sqlite3_stmt *handle() const { return m_stmt; }

    void bind(int index, const QVariant &value);
    void bind(const QString &name, const QVariant &value);
    // Steps once; true while there is a row to read.
    bool step();
    void reset();
    void clearBindings();

    int columnCount() const;
    QVariant column(int index) const;
    QString columnName(int index) const;
    QString columnDeclType(int index) const;
    QString columnTable(int index) const;
    QString columnOrigin(int index) const;
    int parameterCount() const;
    QString parameterName(int index) const;

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

// Opens a connection as every connection of Memvora is opened, whatever the file: with
// defensive mode on (nothing can write around SQLite's own checks: the schema table, the pages)
// and the schema untrusted (a view, trigger or index of the file reaches no function with side
// effects). `name` is a path or, with SQLITE_OPEN_URI in `flags`, a URI. Returns SQLite's result
// code; `db` is set either way, so that a failure can be read from it and the connection closed.
int open(const QByteArray &name, int flags, sqlite3 **db);

// The same guards on a connection opened otherwise.
void guard(sqlite3 *db);

// Closes a connection, and forgets what was seen on it.
void closeConnection(sqlite3 *db);

// Runs statements that return nothing.
void exec(sqlite3 *db, const QString &text);
// The first column of the first row, or an invalid value when there is no row.
QVariant scalar(sqlite3 *db, const QString &text, const QVariantList &params = {});

// Quotes an identifier for SQLite.
QString quoteId(const QString &name);

// The engine's log ("memvora.engine"), for the failures it passes over.
const QLoggingCategory &log();

} // namespace mv::sql
