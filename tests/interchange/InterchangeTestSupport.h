#pragma once

// What the tests of bringing people in and out share: a reader over people held in memory, the
// people and occasions of the book read back as text, and a fresh book to work on.

#include "core/engine/YearlessDate.h"
#include "interchange/formats/ContactRecord.h"
#include "tests/engine/EngineTestSupport.h"

#include <QList>

#include <variant>

namespace interchangetest {

// Hands out the people it was given, as a reader of a file would; each person or problem counts
// 100 bytes of the "file".
class ListReader : public mv::interchange::ContactReader {
public:
    using Item = std::variant<mv::interchange::ContactRecord, mv::interchange::ReadProblem>;
    explicit ListReader(QList<Item> items) : m_items(std::move(items)) {}

    Result next(mv::interchange::ContactRecord &record, mv::interchange::ReadProblem &problem) override
    {
        if (m_next >= m_items.size())
            return Result::End;
        const Item &item = m_items[m_next++];
        if (const auto *r = std::get_if<mv::interchange::ContactRecord>(&item)) {
            record = *r;
            return Result::Record;
        }
        problem = std::get<mv::interchange::ReadProblem>(item);
        return Result::Problem;
    }
    qint64 position() const override { return m_next * 100; }
    qint64 size() const override { return m_items.size() * 100; }
    void rewind() { m_next = 0; }

private:
    QList<Item> m_items;
    qsizetype m_next = 0;
};

inline mv::interchange::ContactRecord person(const QString &first, const QString &last, const QString &email = {},
                                             qint64 line = 0)
{
    mv::interchange::ContactRecord record;
    record.firstName = first;
    record.lastName = last;
    record.emailAddress = email;
    record.sourceLine = line;
    return record;
}

inline mv::interchange::ContactOccasion occasion(int year, int month, int day, const QString &kind,
                                                 const QString &notes = {})
{
    return {{year, month, day}, kind, notes, 0};
}

// Every person of the book, "First Last" ordered by NameID.
inline QStringList people(mv::Database &db)
{
    return enginetest::dump(db,
                            QStringLiteral("SELECT trim(coalesce(FirstName, '') || ' ' || coalesce(LastName, '')) "
                                           "FROM TblNameAddress ORDER BY NameID"));
}

// Every occasion of the book: "First Last<tab>date<tab>occasion<tab>notes".
inline QStringList occasions(mv::Database &db)
{
    return enginetest::dump(db,
                            QStringLiteral("SELECT trim(coalesce(n.FirstName, '') || ' ' || coalesce(n.LastName, '')), "
                                           "o.DateToRemember, o.Occasion, o.Notes FROM TblSpecOccDetails o JOIN "
                                           "TblNameAddress n ON n.NameID = o.NameID ORDER BY o.SpecOccID"));
}

inline QString field(mv::Database &db, qlonglong nameId, const QString &column)
{
    const QStringList rows =
        enginetest::dump(db, QStringLiteral("SELECT %1 FROM TblNameAddress WHERE NameID = %2").arg(column).arg(nameId));
    return rows.value(0);
}

inline int rowCount(mv::Database &db, const QString &table)
{
    return enginetest::dump(db, QStringLiteral("SELECT count(*) FROM %1").arg(table)).value(0).toInt();
}

} // namespace interchangetest

namespace interchangetest {

// A book of 30 people that fills every field somewhere: accents, quotes, commas, semicolons and
// line breaks, texts as long as their columns, characters outside the basic plane; and occasions
// with and without a year, on 29 February, of the book's kinds and labelled ones, with notes.
// Each person has at most one birthday and one anniversary, as a CSV file can carry them.
inline void fillFixtureBook(mv::Database &db)
{
    const QStringList firsts {QStringLiteral("Ann"),     QStringLiteral("Émile"),  QStringLiteral("Zoë"),
                              QStringLiteral("Bob"),     QStringLiteral("Łukasz"), QStringLiteral("Chloé"),
                              QStringLiteral("Søren"),   QStringLiteral("María"),  QStringLiteral("O'Neil"),
                              QStringLiteral("Jean-Luc")};
    const QStringList lasts {QStringLiteral("Smith"), QStringLiteral("Zola"), QStringLiteral("Ölund"),
                             QStringLiteral("van der Berg")};
    for (int i = 0; i < 30; ++i) {
        QVariantMap v;
        const auto put = [&](const char *column, const QString &value) {
            if (!value.isEmpty())
                v.insert(QLatin1String(column), value);
        };
        put("Prefix", i % 3 == 0 ? QStringLiteral("Dr.") : QString());
        put("MiddleInitial", i % 2 ? QStringLiteral("Q") : QString());
        put("NickName", i % 4 == 0 ? QStringLiteral("Nick, \"the\" %1").arg(i) : QString());
        put("SpouseName", i % 5 == 1 ? QStringLiteral("Spouse; of %1").arg(i) : QString());
        put("ChildrenNames", i % 6 == 2 ? QStringLiteral("Kid A, Kid B") : QString());
        put("RelationShip", i % 2 ? QStringLiteral("Friend") : QStringLiteral("Colleague"));
        put("EmailAddress", QStringLiteral("person%1@example.org").arg(i));
        put("Address1", QStringLiteral("%1 Rue de l'Église").arg(i + 1));
        put("Address2", i % 3 == 1 ? QStringLiteral("Apt. 4; back door") : QString());
        put("City", i % 2 ? QStringLiteral("Zürich") : QStringLiteral("Springfield"));
        put("State_Region", i % 2 ? QStringLiteral("ZH") : QStringLiteral("IL"));
        put("PostalCode", QStringLiteral("%1").arg(8000 + i));
        put("Country", i % 2 ? QStringLiteral("Switzerland") : QStringLiteral("USA"));
        put("HomePhone", QStringLiteral("+41 44 555 %1").arg(1000 + i));
        put("FaxNumberHome", i % 7 == 0 ? QStringLiteral("555-0199") : QString());
        put("MobilePhone", i % 2 ? QStringLiteral("(079) 555-%1").arg(2000 + i) : QString());
        put("WorkPhone", i % 3 == 2 ? QStringLiteral("555 0100 ext. %1").arg(i) : QString());
        put("FaxNumberWork", i % 8 == 3 ? QStringLiteral("555 0101") : QString());
        put("CarPhone", i % 9 == 4 ? QStringLiteral("555 0102") : QString());
        put("CompanyName", i % 2 ? QStringLiteral("Acme, Inc.") : QString());
        put("Title", i % 2 ? QStringLiteral("Head of R&D") : QString());
        put("HobbiesDetails", i % 3 == 0 ? QStringLiteral("Chess\nand \"go\"; hiking 🥾") : QString());
        put("Notes",
            i % 2 ? QStringLiteral("First line\nSecond line, with a comma;\n\nand a blank line before") : QString());
        if (i == 29) {
            // As long as every column allows.
            v.insert(QStringLiteral("NickName"), QString(15, QLatin1Char('n')));
            v.insert(QStringLiteral("HobbiesDetails"), QString(250, QLatin1Char('h')));
            v.insert(QStringLiteral("Notes"), QString(5000, QLatin1Char('x')));
        }
        v.insert(QStringLiteral("IncludeInLabelsReport"), i % 2 == 0);
        const qlonglong id = enginetest::addPerson(
            db, firsts[i % firsts.size()] + (i >= 10 ? QString::number(i) : QString()), lasts[i % lasts.size()], v);
        if (i % 5 != 4)
            enginetest::addOccasion(
                db, id,
                i % 4 == 0 ? mv::YearlessDate::make(1 + i % 12, 1 + i % 28) : QDate(1950 + i, 1 + i % 12, 1 + i % 28),
                QStringLiteral("Birthday"), i % 3 == 0 ? QStringLiteral("cake, candles") : QString());
        if (i % 3 == 0)
            enginetest::addOccasion(db, id, i % 2 ? QDate(1988, 2, 29) : mv::YearlessDate::make(2, 29),
                                    QStringLiteral("Anniversary"));
        if (i % 4 == 1)
            enginetest::addOccasion(db, id, QDate(2001, 6, 15), QStringLiteral("Graduation"), QStringLiteral("MIT"));
        if (i % 6 == 2)
            enginetest::addOccasion(db, id, mv::YearlessDate::make(10, 3), QStringLiteral("Gotcha day"));
    }
}

// The people's rows without their counters, in the order of their names, and their occasions.
inline QStringList personRows(mv::Database &db)
{
    QStringList columns;
    for (const char *c : {"Prefix",     "FirstName",     "MiddleInitial", "LastName",       "NickName",
                          "SpouseName", "ChildrenNames", "RelationShip",  "EmailAddress",   "Address1",
                          "Address2",   "City",          "State_Region",  "PostalCode",     "Country",
                          "HomePhone",  "FaxNumberHome", "MobilePhone",   "WorkPhone",      "FaxNumberWork",
                          "CarPhone",   "CompanyName",   "Title",         "HobbiesDetails", "Notes"})
        columns << QStringLiteral("coalesce(%1, '')").arg(QLatin1String(c));
    return enginetest::dump(db,
                            QStringLiteral("SELECT %1, IncludeInLabelsReport FROM TblNameAddress ORDER BY "
                                           "FirstName, LastName")
                                .arg(columns.join(QStringLiteral(", "))));
}

// "First Last<tab>date<tab>occasion<tab>notes", ordered by person and then as entered; `kinds`
// keeps only those kinds, and without notes.
inline QStringList occasionRows(mv::Database &db, const QStringList &kinds = {})
{
    QString where;
    QString notes = QStringLiteral("coalesce(o.Notes, '')");
    if (!kinds.isEmpty()) {
        where = QStringLiteral(" WHERE o.Occasion IN ('%1')").arg(kinds.join(QStringLiteral("', '")));
        notes = QStringLiteral("''");
    }
    return enginetest::dump(db,
                            QStringLiteral("SELECT n.FirstName || ' ' || n.LastName, o.DateToRemember, "
                                           "o.Occasion, %1 FROM TblSpecOccDetails o JOIN TblNameAddress n ON "
                                           "n.NameID = o.NameID%2 ORDER BY n.FirstName, n.LastName, o.SpecOccID")
                                .arg(notes, where));
}

} // namespace interchangetest
