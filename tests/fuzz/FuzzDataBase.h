#pragma once

#include "core/engine/Database.h"
#include "tests/support/TestProgramDir.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace fuzz {

// The data base a fuzz target runs its inputs on: a real copy of the delivered data base in a
// temporary program directory, made once per process, with the rows `seed` adds.
//
// The connection is fenced so that no input reaches past that copy: no other file can be
// attached (nor written by VACUUM INTO), no setting changed by a PRAGMA, and every statement
// has a budget of virtual machine steps and a cap on the length of a value, past which SQLite
// interrupts it and the engine reports an error. A recursive WITH or a cross join of every
// table is a legitimate statement that would run for ever; the budget keeps such an input from
// passing for a hang of the engine, while a slow step of the engine's own code (a Like
// pattern, a deep criterion) still meets libFuzzer's -timeout.
class FuzzDataBase {
public:
    explicit FuzzDataBase(const QStringList &seed);

    mv::Database &db() { return *m_db; }

    // Called before each input: a fresh step budget.
    void startInput();
    // True when the file or the connection holds any change since the last restore: a
    // committed write (the file's change counter), a row changed, a transaction still open,
    // a temporary table, view or trigger.
    bool changed() const;
    // Puts back the bytes of the data base as they were after seeding and opens it anew.
    void restore();

private:
    void open();
    quint32 fileChangeCounter() const;
    bool hasTemporaryObjects() const;

    TestProgramDir m_dir;
    QByteArray m_pristine;
    std::unique_ptr<mv::Database> m_db;
    quint32 m_counterAtOpen = 0;
    std::int64_t m_changesAtOpen = 0;
};

// The input as the text a user or a window would hand the engine: UTF-8, as Memvora's
// programs take their arguments, with any invalid byte replaced.
QString textOf(const std::uint8_t *data, std::size_t size);

} // namespace fuzz
