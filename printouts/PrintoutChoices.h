#pragma once

#include <QString>
#include <QStringList>

namespace mv {

// The printouts the user chooses from, and the label sheets of the mailing labels: what each
// is called on screen, which template prints it and which selection it prints with.
namespace PrintoutChoices {

constexpr int kOptionCount = 12;
// The option whose template follows the chosen label type.
constexpr int kMailingLabels = 0;
constexpr int kTodaysOccasions = 4;
constexpr int kTodaysAppointments = 5;

// The caption of an option button, with "&&" standing for one ampersand.
QString caption(int option);
// The template file of options 1 to 11; empty for the mailing labels and unknown options.
QString templateName(int option);
// The selection of an option: today's occasions within `occasionDays`, wrapping over the end
// of the year, and every appointment up to `appointmentDays` ahead, overdue ones included;
// empty for the other options.
QString selectionFormula(int option, int occasionDays, int appointmentDays);

// The label types of the combo box, in order, and the template of each.
QStringList labelTypes();
// The template of the label type whose entry equals `text`; empty when none does.
QString labelTemplate(const QString &text);

} // namespace PrintoutChoices

} // namespace mv
