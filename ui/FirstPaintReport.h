#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mv {

// The seam of the start-up benchmark: with MV_REPORT_FIRST_PAINT=1 in the environment a program
// prints "first-paint-ms=N" on standard output once its window has been painted for the first
// time, N being the milliseconds since `sinceStart` was started (at the top of main), and ends
// its event loop there, leaving the window as it is (closing it would do the window's work of
// closing, such as a purge). The benchmark times the whole process up to that line,
// its loading included. Header-only, so that the empty window it is compared with loads no
// library of Memvora's that it would not otherwise load.
class FirstPaintReport : public QObject {
public:
    static bool wanted()
    {
        const char *value = std::getenv("MV_REPORT_FIRST_PAINT");
        return value && std::strcmp(value, "1") == 0;
    }

    // Watches `window` when wanted; the report goes with the window.
    static void watch(QWidget *window, const QElapsedTimer &sinceStart)
    {
        if (wanted())
            window->installEventFilter(new FirstPaintReport(window, sinceStart));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            // Told once the whole paint pass that this event opens is over.
            QTimer::singleShot(0, this, [this] {
                std::printf("first-paint-ms=%.1f\n", double(m_sinceStart.nsecsElapsed()) / 1e6);
                std::fflush(stdout);
                QCoreApplication::exit(0); // not quit(), which would close the window first
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    FirstPaintReport(QWidget *window, const QElapsedTimer &sinceStart) : QObject(window), m_sinceStart(sinceStart) {}

    QElapsedTimer m_sinceStart;
    bool m_painted = false;
};

} // namespace mv
