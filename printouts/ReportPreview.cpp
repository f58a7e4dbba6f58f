#include "printouts/ReportPreview.h"

#include "core/ErrorReport.h"
#include "printouts/ReportDatabase.h"
#include "printouts/engine/Report.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

#include <exception>
#include <memory>

namespace mv::ReportPreview {

QPrintPreviewDialog *show(Report report, const QPrinter &programPrinter)
{
    auto *dialog = new QPrintPreviewDialog(nullptr, Qt::Window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QLatin1String(kObjectName));
    dialog->setWindowTitle(QLatin1String(kTitle));

    // The preview's own printer: the one the user set up, or none at all (a PDF file).
    QPrinter *printer = dialog->printer();
    if (programPrinter.outputFormat() == QPrinter::NativeFormat && !programPrinter.printerName().isEmpty())
        printer->setPrinterName(programPrinter.printerName());
    printer->setPageLayout(report.pageLayout(programPrinter.pageLayout()));

    struct Run {
        explicit Run(Report r) : report(std::move(r)) {}
        Report report;
        bool shown = false;
        std::exception_ptr firstFailure;
    };
    auto run = std::make_shared<Run>(std::move(report));
    // Laid out when the window opens, and again whenever the user changes the page in it.
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [run](QPrinter *device) {
        try {
            run->report.print(reportDatabase(), *device);
        } catch (const std::exception &error) {
            if (run->shown)
                ErrorReport::show(error, QStringLiteral("Printing Error"));
            else
                run->firstFailure = std::current_exception();
        }
    });
    dialog->show();
    if (run->firstFailure) {
        // Gone before the window system ever draws it: the caller reports the failure.
        delete dialog;
        std::rethrow_exception(run->firstFailure);
    }
    run->shown = true;
    return dialog;
}

} // namespace mv::ReportPreview
