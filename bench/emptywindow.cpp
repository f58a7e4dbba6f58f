// mvbench_emptywindow: the baseline of the Reminder program's start-up benchmark. An empty Qt
// window, on the same platform and with the same report of its first paint as the Reminder
// program (MV_REPORT_FIRST_PAINT=1), linked with nothing but Qt's widgets.

#include "ui/FirstPaintReport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    QWidget window;
    window.resize(640, 480);
    mv::FirstPaintReport::watch(&window, sinceStart);
    window.show();
    return app.exec();
}
