/*
 * Puts the Qt file and print dialogs behind one switch: outside test mode each call opens the real
 * dialog, in test mode it records the dialog's title, and for file dialogs what it offered, then
 * returns the next queued answer instead. All queues and records live in one function-local static
 * state, shared by every call until clear empties them.
 */
#include "ui/CommonDialogs.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QQueue>
#include <QStringList>

namespace mv::CommonDialogs {

namespace {
// A queued printer answer; choose is run on the printer only when the answer is accepted.
struct PrinterAnswer {
    bool accepted = false;
    std::function<void(QPrinter &)> choose;
};

struct State {
    bool testMode = false;
    QQueue<QString> fileNames;
    QQueue<PrinterAnswer> printerAnswers;
    QStringList shown;
    QList<ShownFileDialog> fileDialogs;
};

State &state()
{
    static State s;
    return s;
}

QString nextFileName(const QString &title)
{
    state().shown << title;
    // An empty queue answers with an empty name, which stands for a cancel.
    return state().fileNames.isEmpty() ? QString() : state().fileNames.dequeue();
}

bool nextPrinterAnswer(const QString &title, QPrinter &printer)
{
    state().shown << title;
    // With no answer queued, the default-built answer is a cancel, leaving the printer untouched.
    const PrinterAnswer answer = state().printerAnswers.isEmpty() ? PrinterAnswer() : state().printerAnswers.dequeue();
    if (answer.accepted && answer.choose)
        answer.choose(printer);
    return answer.accepted;
}
} // namespace

QString openFileName(QWidget *parent, const QString &title, const QString &proposed, const QString &filter,
                     const QString &selectedFilter)
{
    if (state().testMode) {
        state().fileDialogs << ShownFileDialog {title, proposed, filter, selectedFilter, false};
        return nextFileName(title);
    }
    // A copy, because Qt writes the filter the user ends on back through the pointer; an empty one
    // passes null, so no filter is preselected.
    QString chosen = selectedFilter;
    return QFileDialog::getOpenFileName(parent, title, proposed, filter, chosen.isEmpty() ? nullptr : &chosen);
}

QString saveFileName(QWidget *parent, const QString &title, const QString &proposed, const QString &filter,
                     const QString &selectedFilter)
{
    if (state().testMode) {
        state().fileDialogs << ShownFileDialog {title, proposed, filter, selectedFilter, true};
        return nextFileName(title);
    }
    QString chosen = selectedFilter;
    // Memvora replaces backup files only after its own question, so the dialog does not ask.
    return QFileDialog::getSaveFileName(parent, title, proposed, filter, chosen.isEmpty() ? nullptr : &chosen,
                                        QFileDialog::DontConfirmOverwrite);
}

bool printerSetup(QWidget *parent, QPrinter &printer)
{
    if (state().testMode)
        return nextPrinterAnswer(QStringLiteral("Printer setup"), printer);
    // Modal on the caller's printer, so the settings chosen on accepting stay on that printer.
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Printer setup"));
    return dialog.exec() == QDialog::Accepted;
}

bool print(QWidget *parent, QPrinter &printer)
{
    if (state().testMode)
        return nextPrinterAnswer(QStringLiteral("Print"), printer);
    QPrintDialog dialog(&printer, parent);
    // A report prints whole: no page range, selection or current page to offer.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}

// Only the flag; queued answers and records stay until clear.
void setTestMode(bool on) { state().testMode = on; }
bool testMode() { return state().testMode; }
void queueFileName(const QString &name) { state().fileNames.enqueue(name); }
void queuePrinterAnswer(bool accepted, std::function<void(QPrinter &)> choose)
{
    state().printerAnswers.enqueue({accepted, std::move(choose)});
}
QStringList shown() { return state().shown; }

QList<ShownFileDialog> shownFileDialogs() { return state().fileDialogs; }

// Empties queues and records but leaves the test mode flag as it is.
void clear()
{
    state().fileNames.clear();
    state().printerAnswers.clear();
    state().shown.clear();
    state().fileDialogs.clear();
}

} // namespace mv::CommonDialogs
