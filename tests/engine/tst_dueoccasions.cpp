// The occasion queries read through the index by month and day give, on every day of a common
// and of a leap year, exactly the rows of the rule they replace (which worked out every
// occasion's next date on every run): year end, 29 February, horizons of -1, 0 and 9999 days,
// and an occasion without a date included.

#include "core/engine/Clock.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/SecondVersionQueries.h"

#include <QtTest>

using namespace mv;
using namespace enginetest;

namespace {

// The saved query under which the rule of schema version 2 is kept beside the indexed one.
QString ruleName(const char *query) { return QStringLiteral("Rule") + QString::fromLatin1(query); }

QStringList rowsOf(Database &db, const QString &query, std::optional<int> reminderDays)
{
    QueryDef def = db.queryDef(query);
    if (reminderDays)
        def.setParameter(QStringLiteral("ReminderDays"), *reminderDays);
    auto rs = def.openRecordset(RecordsetType::Snapshot);
    QStringList rows;
    if (rs->recordCount() == 0)
        return rows;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        QStringList fields;
        for (int i = 0; i < rs->fieldCount(); ++i)
            fields << rs->value(i).toString();
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class TestDueOccasions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup() { Clock::unpin(); }
    void cleanupTestCase()
    {
        m_db.reset();
        m_dir.reset();
    }

    void theIndexAnswersTheQueries();
    void sameRowsAsTheRuleOnEveryDay_data();
    void sameRowsAsTheRuleOnEveryDay();

private:
    std::unique_ptr<TestProgramDir> m_dir;
    std::unique_ptr<Database> m_db;
};

// One occasion on every day of a leap year, each of its own person, born in years that differ;
// a second one on the days where the rule has its edges (so that one day has several rows, in
// the order of the names); and a person's occasion without a date.
void TestDueOccasions::initTestCase()
{
    m_dir = std::make_unique<TestProgramDir>();
    m_db = openDb(*m_dir);
    Database &db = *m_db;
    int born = 0;
    const auto addOccasion = [&](const QString &name, const QVariant &date, const QString &occasion) {
        const qlonglong id =
            addRow(db, QStringLiteral("TblNameAddress"),
                   {{QStringLiteral("FirstName"), name},
                    {QStringLiteral("LastName"), QStringLiteral("Born%1").arg(born++)},
                    {QStringLiteral("HomePhone"), QStringLiteral("555-%1").arg(born, 4, 10, QLatin1Char('0'))},
                    {QStringLiteral("EmailAddress"), QStringLiteral("p%1@example.org").arg(born)}});
        addRow(db, QStringLiteral("TblSpecOccDetails"),
               {{QStringLiteral("NameID"), id},
                {QStringLiteral("DateToRemember"), date},
                {QStringLiteral("Occasion"), occasion},
                {QStringLiteral("Notes"), QStringLiteral("plans for ") + name}});
    };
    for (QDate d(2028, 1, 1); d.year() == 2028; d = d.addDays(1)) {
        const int year = d.month() == 2 && d.day() == 29 ? 1984 : 1940 + d.dayOfYear() % 70;
        addOccasion(d.toString(QStringLiteral("MMM d")), QDate(year, d.month(), d.day()), QStringLiteral("Birthday"));
    }
    for (const QDate &d : {QDate(2000, 2, 29), QDate(1999, 2, 28), QDate(1980, 3, 1), QDate(1975, 12, 31),
                           QDate(2001, 1, 1), QDate(1990, 1, 31)})
        addOccasion(QStringLiteral("Also ") + d.toString(QStringLiteral("MMM d")), d, QStringLiteral("Anniversary"));
    addOccasion(QStringLiteral("Undated"), QVariant(), QStringLiteral("Birthday"));

    // The rule of schema version 2 as saved queries of its own, so both run alike.
    for (const SavedQueryText &q : kSecondVersionOccasionQueries) {
        db.execute(QStringLiteral("INSERT INTO MvSavedQueries (Name, SqlText) VALUES (%1, %2)")
                       .arg(sqlQuoted(ruleName(q.name).toUtf8().constData()), sqlQuoted(q.text)));
    }
    db.execute(QStringLiteral("INSERT INTO MvQueryParameters (QueryName, Name, Type) VALUES (%1, 'ReminderDays', "
                              "'Short')")
                   .arg(sqlQuoted(ruleName("QrySpecOccReminder").toUtf8().constData())));
}

// SQLite reads the occasions of a month, or of the next days, as ranges of the index.
void TestDueOccasions::theIndexAnswersTheQueries()
{
    for (const char *name : {"QrySpecOccReminder", "QrySpecOccCurrMonth", "QrySpecOccNextMonth"}) {
        QString text = m_db->queryDef(QString::fromLatin1(name)).sql();
        auto plan = m_db->openRecordset(QStringLiteral("EXPLAIN QUERY PLAN ")
                                            + text.replace(QLatin1String(":ReminderDays"), QLatin1String("30")),
                                        RecordsetType::Snapshot);
        QStringList steps;
        for (plan->moveFirst(); !plan->eof(); plan->moveNext())
            steps << plan->value(QStringLiteral("detail")).toString();
        QVERIFY2(steps.filter(QStringLiteral("USING INDEX IdxSpecOccMonthDay")).size() >= 1,
                 qPrintable(name + QStringLiteral(": ") + steps.join(QStringLiteral("; "))));
        QVERIFY2(steps.filter(QRegularExpression(QStringLiteral("^SCAN o\\b"))).isEmpty(),
                 qPrintable(steps.join("; ")));
    }
}

void TestDueOccasions::sameRowsAsTheRuleOnEveryDay_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::newRow("common year 2027") << QDate(2027, 1, 1) << QDate(2027, 12, 31);
    QTest::newRow("leap year 2028") << QDate(2028, 1, 1) << QDate(2028, 12, 31);
    QTest::newRow("2100, divisible by 4 and common") << QDate(2100, 2, 20) << QDate(2100, 3, 5);
}

// Every day with the horizons that move the ends of the range; on the days where the rule has
// its edges (the first of a month, around 29 February, the year's end) also with none, a
// negative one and those beyond a year.
void TestDueOccasions::sameRowsAsTheRuleOnEveryDay()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    const QList<int> everyDay {0, 1, 30, 364};
    const QList<int> edgeDays {-1, 59, 365, 366, 9999};
    int due = 0;
    for (QDate today = from; today <= to; today = today.addDays(1)) {
        Clock::pin(today);
        const bool edge = today.day() == 1 || (today.month() == 2 && today.day() >= 27)
            || (today.month() == 3 && today.day() == 1) || (today.month() == 12 && today.day() >= 30);
        for (const int days : everyDay + (edge ? edgeDays : QList<int>())) {
            const QStringList rule = rowsOf(*m_db, ruleName("QrySpecOccReminder"), days);
            const QStringList indexed = rowsOf(*m_db, QStringLiteral("QrySpecOccReminder"), days);
            if (indexed != rule) {
                qsizetype i = 0;
                while (rule.value(i) == indexed.value(i))
                    ++i;
                QFAIL(qPrintable(QStringLiteral("%1, %2 days: %3 rows by the rule, %4 through the index; first "
                                                "difference: %5 / %6")
                                     .arg(today.toString(Qt::ISODate))
                                     .arg(days)
                                     .arg(rule.size())
                                     .arg(indexed.size())
                                     .arg(rule.value(i), indexed.value(i))));
            }
            due += int(indexed.size());
        }
        for (const char *month : {"QrySpecOccCurrMonth", "QrySpecOccNextMonth"}) {
            const QStringList rule = rowsOf(*m_db, ruleName(month), std::nullopt);
            const QStringList indexed = rowsOf(*m_db, QString::fromLatin1(month), std::nullopt);
            QVERIFY2(!indexed.isEmpty(), qPrintable(today.toString(Qt::ISODate)));
            QVERIFY2(indexed == rule, qPrintable(QStringLiteral("%1 on %2").arg(month, today.toString(Qt::ISODate))));
        }
    }
    QVERIFY(due > 0);
}

QTEST_GUILESS_MAIN(TestDueOccasions)
#include "tst_dueoccasions.moc"
