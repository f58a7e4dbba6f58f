#include "ui/Printer.h"

#include <QCoreApplication>
#include <QPrinter>

#include <memory>

namespace mv::Printer {

namespace {

std::unique_ptr<QPrinter> &programPrinter()
{
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

// The printer goes with the application object, while the print system is still there.
void release() { programPrinter().reset(); }

} // namespace

QPrinter &instance()
{
    std::unique_ptr<QPrinter> &printer = programPrinter();
    if (!printer) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        qAddPostRoutine(release);
    }
    return *printer;
}

} // namespace mv::Printer
