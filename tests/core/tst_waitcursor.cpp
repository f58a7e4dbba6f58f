// The busy pointer: core counts it in every program; a program with windows puts it on the
// screen through what MessageBoxes::install sets, nested and restored on every way out.

#include "core/WaitCursor.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QCursor>
#include <QtTest>

#include <stdexcept>

using namespace mv;

namespace {
// The pointer shown over the whole program, or -1 when it is the default one.
int shownPointer()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor ? int(cursor->shape()) : -1;
}
} // namespace

class TestWaitCursor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Without a program's seams (the list for a terminal) busy pointers are only counted.
    void countedOnlyWithoutWindows()
    {
        {
            WaitCursor busy;
            QCOMPARE(WaitCursor::depth(), 1);
            QCOMPARE(shownPointer(), -1);
        }
        QCOMPARE(WaitCursor::depth(), 0);
    }

    void shownOnceInstalled()
    {
        MessageBoxes::install();
        {
            WaitCursor outer(WaitCursor::ArrowHourglass);
            QCOMPARE(shownPointer(), int(Qt::BusyCursor));
            {
                WaitCursor inner;
                QCOMPARE(shownPointer(), int(Qt::WaitCursor));
                QCOMPARE(WaitCursor::depth(), 2);
            }
            QCOMPARE(shownPointer(), int(Qt::BusyCursor));
        }
        QCOMPARE(shownPointer(), -1);
        try {
            WaitCursor busy;
            throw std::runtime_error("a failing handler");
        } catch (const std::runtime_error &) {}
        QCOMPARE(shownPointer(), -1);
        QCOMPARE(WaitCursor::depth(), 0);
    }
};

QTEST_MAIN(TestWaitCursor)
#include "tst_waitcursor.moc"
