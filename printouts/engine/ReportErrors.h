#pragma once

namespace mv {

// The numbers of the report engine's own failures, reported like the data engine's: a number
// and a description a user can read under "Printing Error".
namespace ReportErr {
constexpr int TemplateMissing = 20500; // the template file is missing or unreadable
constexpr int TemplateInvalid = 20501; // the template is empty or garbled
constexpr int UnknownField = 20502; // a template or formula names a field its source lacks
constexpr int FormulaInvalid = 20503; // the selection formula cannot be read
constexpr int FormulaType = 20504; // a value of the wrong kind in the formula (a text where a number belongs)
constexpr int OutputFailed = 20505; // the printer or the PDF file could not be written
constexpr int NothingToPrint = 20506; // a label sheet with no one on it: nothing is printed
} // namespace ReportErr

} // namespace mv
