// Fuzz target: search criteria, parsed and evaluated by a dynaset's and a snapshot's finds over
// the people of the address book, as the find dialog and the windows use them.
//
// The properties: every criterion ends in matches or in an EngineError (3077 for a malformed
// one), never in a crash, an exception of any other kind, a hang or a sanitizer finding; no
// criterion changes data (criteria are evaluated by the engine and only ever read rows), so
// the data base is the same after every input, checked each time; and a dynaset and a
// snapshot of the same rows find the same rows or fail with the same error.

#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"
#include "tests/fuzz/FuzzDataBase.h"

#include <QList>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// 200 people: the Like of the issue took seconds over as many. Last names that differ in case
// only, or only outside ASCII (the long s, the Kelvin sign), an apostrophe, empty and Null.
QString seedPeople()
{
    const QStringList lastNames {QStringLiteral("Smith"),
                                 QStringLiteral("smith"),
                                 QString::fromUtf8("ſmith"),
                                 QStringLiteral("O'Brien"),
                                 QString::fromUtf8("\u212Aelvin"),
                                 QStringLiteral("Kelvin"),
                                 QString::fromUtf8("Müller"),
                                 QString::fromUtf8("MÜLLER"),
                                 QStringLiteral("Smithers"),
                                 QStringLiteral("Jones"),
                                 QString(),
                                 QStringLiteral("[Null]")};
    const QStringList firstNames {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Jan"),
                                  QStringLiteral("Dana"), QStringLiteral("*?#")};
    QStringList rows;
    for (int i = 0; i < 200; ++i) {
        const QString last = lastNames.at(i % lastNames.size());
        const QString lastSql = last == QLatin1String("[Null]")
            ? QStringLiteral("NULL")
            : QStringLiteral("'%1'").arg(QString(last).replace(QLatin1Char('\''), QStringLiteral("''")));
        // Notes long enough that a backtracking match has work to do, mostly without a final digit.
        const QString notes = i % 7 == 0 ? QStringLiteral("NULL")
                                         : QStringLiteral("'note %1: %2 called about the party, bring cake%3'")
                                               .arg(i)
                                               .arg(QStringLiteral("x").repeated(i % 40))
                                               .arg(i % 5 == 0 ? QStringLiteral(" 2026") : QString());
        rows << QStringLiteral("('%1', %2, '555-%3', %4, %5)")
                    .arg(firstNames.at(i % firstNames.size()), lastSql)
                    .arg(1000 + i)
                    .arg(notes)
                    .arg(i % 3 == 0 ? 1 : 0);
    }
    return QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName, HomePhone, Notes, IncludeInLabelsReport) "
                          "VALUES ")
        + rows.join(QStringLiteral(", "));
}

// The data base and the two record sets every input is searched in. Made on first use, after
// the engine's own statics, so that it is gone before they are at exit.
struct Fixture {
    fuzz::FuzzDataBase data {QStringList {seedPeople()}};
    std::unique_ptr<mv::Recordset> dynaset =
        data.db().openRecordset(QStringLiteral("TblNameAddress"), mv::RecordsetType::Dynaset);
    std::unique_ptr<mv::Recordset> snapshot =
        data.db().openRecordset(QStringLiteral("TblNameAddress"), mv::RecordsetType::Snapshot);
};

Fixture &fixture()
{
    static Fixture fixture;
    return fixture;
}

// What a run of finds over one record set gave: the people found, in order, or the error.
struct Found {
    QList<qlonglong> ids;
    int error = 0;
    bool operator==(const Found &) const = default;
};

Found findAll(mv::Recordset &rs, const QString &criteria)
{
    Found found;
    try {
        for (rs.findFirst(criteria); !rs.noMatch() && found.ids.size() <= 200; rs.findNext(criteria))
            found.ids << rs.value(QStringLiteral("NameID")).toLongLong();
        rs.findLast(criteria);
    } catch (const mv::EngineError &error) {
        found.error = error.number();
    }
    return found;
}

QString describe(const Found &found)
{
    if (found.error)
        return QStringLiteral("error %1").arg(found.error);
    QStringList ids;
    for (const qlonglong id : found.ids)
        ids << QString::number(id);
    return QStringLiteral("rows [%1]").arg(ids.join(QLatin1Char(',')));
}

[[noreturn]] void fault(const char *what, const QString &detail)
{
    std::fprintf(stderr, "fuzz_criteria: %s\n%s\n", what, qPrintable(detail));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    Fixture &f = fixture();
    const QString criteria = fuzz::textOf(bytes, size);
    f.data.startInput();
    const Found inDynaset = findAll(*f.dynaset, criteria);
    const Found inSnapshot = findAll(*f.snapshot, criteria);
    f.data.startInput();
    if (f.data.changed())
        fault("a criterion changed the data base:", criteria);
    // A criterion that fails on some rows ("[LastName] = 48" on a row whose name is no number)
    // fails in both kinds, but not at the same point: a dynaset reads every row's match when a
    // search starts, a snapshot row by row as it walks on, finding the rows before the failing
    // one. The same error is the same answer.
    const bool sameError = inDynaset.error != 0 && inDynaset.error == inSnapshot.error;
    if (!sameError && !(inDynaset == inSnapshot))
        fault("a dynaset and a snapshot of the same rows disagree:",
              QStringLiteral("%1\ndynaset: %2\nsnapshot: %3").arg(criteria, describe(inDynaset), describe(inSnapshot)));
    return 0;
}
