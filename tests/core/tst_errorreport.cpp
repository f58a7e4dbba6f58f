// The common error report: what the user sees for each kind of failure a handler catches.

#include "core/ErrorReport.h"
#include "core/Messages.h"
#include "core/engine/EngineError.h"
#include "tests/support/MessageChecks.h"

#include <QtTest>

#include <new>
#include <stdexcept>

using namespace mv;

// Test object whose private slots QTest runs in declaration order; init runs before each data row
// of caughtFailures.
class TestErrorReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Each row starts with an empty message log, so the size checks below count only what that
        // row caused.
        Messages::setTestMode(true);
        Messages::clearLog();
    }

    void caughtFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text"); // empty: nothing is shown
        QTest::newRow("engine error") << "engine"
                                      << "Error: 3022 - The changes you requested were not successful.";
        QTest::newRow("out of memory") << "memory"
                                       << "Error: 7 - Out of memory";
        QTest::newRow("anything else") << "other"
                                       << "Error: 0 - disk full";
        // The expected text is empty, so show must return false and leave both the log and the
        // beep count unchanged.
        QTest::newRow("error 20 is never reported") << "resume"
                                                    << "";
    }

    void caughtFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        // Beeps are compared against the count read here, because init clears only the log.
        const int beeps = Messages::beeps();
        bool shown = false;
        try {
            if (kind == QLatin1String("engine"))
                throw EngineError(3022, QStringLiteral("The changes you requested were not successful."));
            if (kind == QLatin1String("memory"))
                throw std::bad_alloc();
            if (kind == QLatin1String("resume"))
                throw EngineError(ErrorReport::ResumeWithoutError, QStringLiteral("Resume without error"));
            // Any kind not matched above ends here; per the data its message text becomes the
            // error text with code 0.
            throw std::runtime_error("disk full");
        } catch (const std::exception &error) {
            // Every kind is caught as std::exception, so the engine and memory errors reach show
            // through the same handler.
            shown = ErrorReport::show(error, QStringLiteral("Save record error"));
        }
        QCOMPARE(shown, !text.isEmpty());
        if (text.isEmpty()) {
            QVERIFY(Messages::log().isEmpty());
            QCOMPARE(Messages::beeps(), beeps);
            return;
        }
        // A reported failure gives exactly one beep and one message, with an OK-only button, the
        // Information icon and the caption passed to show as its title.
        QCOMPARE(Messages::beeps(), beeps + 1);
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(), text, Msg::OkOnly, Msg::Information,
                              QStringLiteral("Save record error"));
    }
};

QTEST_MAIN(TestErrorReport)
#include "tst_errorreport.moc"
