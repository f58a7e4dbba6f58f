#pragma once

// What the tests of bringing people in and out share: a reader over people held in memory, the
// people and occasions of the book read back as text, and a fresh book to work on.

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
