// Fuzz target: statements in Memvora's dialect, through the translator and into the engine the
// way `mvdb sql` and the windows hand them over: a SELECT or WITH (and a table or saved query
// named alone) opens record sets, anything else is executed with FailOnError.
//
// The property: every input ends in success or in an EngineError; a crash, an exception of any
// other kind, a hang or a sanitizer finding is a fault. Each input starts from the same data
// base: when one leaves any change behind (rows, schema, a temporary table, an open
// transaction), the copy's bytes are put back before the next, so an input found later
// reproduces alone. Restoring only after a change keeps the many inputs that end in a syntax
// error as fast as the engine is.

#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"
#include "tests/fuzz/FuzzDataBase.h"

#include <QRegularExpression>

#include <cstdint>

namespace {

// Made on first use, after the engine's own statics, so that it is gone before they are at exit.
fuzz::FuzzDataBase &data()
{
    // As the issue that brought these targets about found it: two to-do rows, a few people.
    static fuzz::FuzzDataBase data(QStringList {
        QStringLiteral("INSERT INTO TblToDoList (Description, FollowUpDate, Completed) "
                       "VALUES ('alpha', '2026-12-25', 0), ('beta', NULL, 1)"),
        QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName, Notes, IncludeInLabelsReport) "
                       "VALUES ('Ann', 'Smith', 'likes jazz', 1), ('Bob', 'O''Brien', NULL, 0), "
                       "('Jan', 'ſmith', 'note 7', 1)"),
        QStringLiteral("INSERT INTO TblSpecOccDetails (NameID, DateToRemember, Occasion, Notes) "
                       "VALUES (1, '1980-12-24', 'Birthday', 'cake'), (2, '2001-12-21', 'Anniversary', NULL)"),
    });
    return data;
}

// Every row of a record set, every value read, as a window showing it would; bounded, since a
// statement may legitimately return more rows than anybody would scroll through.
void walk(mv::Recordset &rs)
{
    constexpr int maxRows = 2000;
    if (rs.recordCount() == 0)
        return;
    int rows = 0;
    for (rs.moveFirst(); !rs.eof() && rows < maxRows; rs.moveNext(), ++rows)
        for (int i = 0; i < rs.fieldCount(); ++i)
            (void)rs.value(i).toString();
}

bool opensRecordset(const QString &statement)
{
    static const QRegularExpression query(QStringLiteral("^(SELECT|WITH)\\b|^\\[?[^\\s\\]]+\\]?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return query.match(statement).hasMatch();
}

void run(mv::Database &db, const QString &input)
{
    const QString statement = input.trimmed();
    try {
        (void)mv::engine::translateStatement(input);
    } catch (const mv::EngineError &) {}
    try {
        if (opensRecordset(statement)) {
            for (const auto type : {mv::RecordsetType::Snapshot, mv::RecordsetType::Dynaset}) {
                auto rs = db.openRecordset(statement, type);
                walk(*rs);
            }
        } else {
            db.execute(statement, mv::FailOnError);
        }
    } catch (const mv::EngineError &) {}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    fuzz::FuzzDataBase &db = data();
    db.startInput();
    run(db.db(), fuzz::textOf(bytes, size));
    db.startInput();
    if (db.changed())
        db.restore();
    return 0;
}
