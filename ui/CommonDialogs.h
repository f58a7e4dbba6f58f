#pragma once

#include <QList>
#include <QString>

#include <functional>

class QPrinter;
class QWidget;

namespace mv {

// The file, printer and page dialogs of every window. In a test the answers are queued in
// advance (a file name, or cancel) and nothing opens.
namespace CommonDialogs {

// Empty when the user cancels. `filter` lists the choices as "Name (*.x);;Other (*.y)";
// `selectedFilter`, when given, is the one chosen when the dialog opens.
QString openFileName(QWidget *parent, const QString &title, const QString &proposed, const QString &filter,
                     const QString &selectedFilter = {});
QString saveFileName(QWidget *parent, const QString &title, const QString &proposed, const QString &filter,
                     const QString &selectedFilter = {});
// Printer set-up; false when the user cancels.
bool printerSetup(QWidget *parent, QPrinter &printer);
// The print dialog before printing; false when the user cancels.
bool print(QWidget *parent, QPrinter &printer);

// Test seam.
void setTestMode(bool on);
bool testMode();
// An empty name stands for the user cancelling a file dialog.
void queueFileName(const QString &name);
// The answer of the next printer or print dialog; when it is accepted, `choose` stands for
// what the user changed in the dialog (orientation, copies, ...), applied to the printer as the
// dialog applies them. A cancelled dialog leaves the printer as it was.
void queuePrinterAnswer(bool accepted, std::function<void(QPrinter &)> choose = {});
// Titles of the dialogs shown, in order.
QStringList shown();
// What each file dialog offered, in order.
struct ShownFileDialog {
    QString title;
    QString proposed;
    QString filter;
    QString selectedFilter;
    bool save = false;
};
QList<ShownFileDialog> shownFileDialogs();
void clear();

} // namespace CommonDialogs

} // namespace mv
