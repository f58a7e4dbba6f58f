/*
 * Runs one printout through the printouts window: the window is loaded, given the option, then
 * told to print or preview, all inside ignoringErrors.
 */
#include "ui/ReportRunner.h"

#include "core/Log.h"
#include "core/ProgramState.h"
#include "ui/WindowCatalog.h"

#include <QScopeGuard>
#include <QWidget>

namespace mv {

void ReportRunner::run(int option, Output output)
{
    ignoringErrors(lcUi(), "print through the printouts window", [&] {
        // The guard clears the report file and source on every way out of the lambda, the early
        // return and a thrown exception included.
        auto clearReportState = qScopeGuard([] {
            ProgramState::instance().reportFile.clear();
            ProgramState::instance().reportSource.clear();
        });
        // Null both when the window cannot be loaded and when it does not implement
        // ReportRunnerWindow.
        auto *runner = dynamic_cast<ReportRunnerWindow *>(WindowCatalog::load(QLatin1String(kWindowName)));
        if (!runner)
            return;
        runner->chooseOption(option);
        if (output == Output::Printer)
            runner->printReport();
        else
            runner->previewReport();
    });
}

} // namespace mv
