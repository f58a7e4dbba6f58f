#pragma once

#include <QString>

class QPrinter;
class QPrintPreviewDialog;

namespace mv {

class Report;

// The preview of a report on screen: a window of its own, "Print Preview Window", that pages
// through the report, zooms, changes the page set-up and prints. It keeps its report and a
// printer of its own, so it outlives the window that opened it and leaves the program's printer
// as the user set it up; it goes when the user closes it. With no printer on the computer it
// still previews (and prints to a PDF file).
namespace ReportPreview {

constexpr const char *kTitle = "Print Preview Window";
constexpr const char *kObjectName = "CRPrintoutsPreview";

// Lays the report out and shows it, on the paper and printer of `programPrinter`. Raises the
// report's failure when the first layout fails, and then shows no window.
QPrintPreviewDialog *show(Report report, const QPrinter &programPrinter);

} // namespace ReportPreview

} // namespace mv
