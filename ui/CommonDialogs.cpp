#include "ui/CommonDialogs.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QQueue>
#include <QStringList>

namespace mv::CommonDialogs {

namespace {
struct PrinterAnswer {
    bool accepted = false;
    std::function<void(QPrinter &)> choose;
};

struct State {
    bool testMode = false;
    QQueue<QString> fileNames;
    QQueue<PrinterAnswer> printerAnswers;
    QStringList shown;
};

State &state()
{
    static State s;
    return s;
}

QString nextFileName(const QString &title)
{
    state().shown << title;
    return state().fileNames.isEmpty() ? QString() : state().fileNames.dequeue();
}

bool nextPrinterAnswer(const QString &title, QPrinter &printer)
{
    state().shown << title;
    const PrinterAnswer answer = state().printerAnswers.isEmpty() ? PrinterAnswer() : state().printerAnswers.dequeue();
    if (answer.accepted && answer.choose)
        answer.choose(printer);
    return answer.accepted;
}
} // namespace

QString openFileName(QWidget *parent, const QString &title, const QString &proposed, const QString &filter)
{
    if (state().testMode)
        return nextFileName(title);
    return QFileDialog::getOpenFileName(parent, title, proposed, filter);
}

QString saveFileName(QWidget *parent, const QString &title, const QString &proposed, const QString &filter)
{
    if (state().testMode)
        return nextFileName(title);
    // Memvora replaces backup files without asking, as the backup itself says.
    return QFileDialog::getSaveFileName(parent, title, proposed, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

bool printerSetup(QWidget *parent, QPrinter &printer)
{
    if (state().testMode)
        return nextPrinterAnswer(QStringLiteral("Printer setup"), printer);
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

void setTestMode(bool on) { state().testMode = on; }
bool testMode() { return state().testMode; }
void queueFileName(const QString &name) { state().fileNames.enqueue(name); }
void queuePrinterAnswer(bool accepted, std::function<void(QPrinter &)> choose)
{
    state().printerAnswers.enqueue({accepted, std::move(choose)});
}
QStringList shown() { return state().shown; }

void clear()
{
    state().fileNames.clear();
    state().printerAnswers.clear();
    state().shown.clear();
}

} // namespace mv::CommonDialogs
