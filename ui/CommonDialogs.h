#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

namespace mv {

// The file, printer and page dialogs of every window. In a test the answers are queued in
// advance (a file name, or cancel) and nothing opens.
namespace CommonDialogs {

// Empty when the user cancels.
QString openFileName(QWidget *parent, const QString &title, const QString &proposed, const QString &filter);
QString saveFileName(QWidget *parent, const QString &title, const QString &proposed, const QString &filter);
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
void clear();

} // namespace CommonDialogs

} // namespace mv
