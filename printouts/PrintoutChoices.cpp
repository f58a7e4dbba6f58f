/*
 * Maps each printout option number to its button caption and template file, builds the selection
 * formula of the two reminder printouts, and maps the label-type entries of the combo box to their
 * label templates. The lookups read fixed arrays, by index for options and by exact entry text for
 * label types. An option outside 0 to kOptionCount - 1 gives an empty string rather than failing.
 */
#include "printouts/PrintoutChoices.h"

namespace mv::PrintoutChoices {

namespace {

struct Option {
    const char *caption;
    const char *templateName;
};

// Indexed by option number, so the order must match kMailingLabels, kTodaysOccasions and
// kTodaysAppointments; the mailing labels have no template here because theirs comes from the
// label type.
const Option kOptions[kOptionCount] = {
    {"Mailing labels", ""},
    {"Address book", "AddressBook.rpt"},
    {"Occasions for the year", "Occasions.rpt"},
    {"Appointments/To do list", "Appointments.rpt"},
    {"Today's occasions reminder", "CurrOcc.rpt"},
    {"Today's appointments reminder", "CurrAppt.rpt"},
    {"Current month occasions", "CurrMonthOcc.rpt"},
    {"Current month appointments", "CurrMonthAppt.rpt"},
    {"Next month occasions", "NextMonthOcc.rpt"},
    {"Next month appointments", "NextMonthAppt.rpt"},
    {"Anniversary Symbols", "AnnivSymbols.rpt"},
    {"Birth Stones && Flowers", "StonesFlowers.rpt"},
};

struct LabelType {
    const char *entry;
    const char *templateName;
};

// Each entry is both the text the combo box shows and the key labelTemplate matches, so changing
// one entry's wording changes both.
const LabelType kLabelTypes[] = {
    {"Return Address (Avery 5267)", "Av5267.rpt"},   {"Address (Avery 5160)", "Av5160.rpt"},
    {"Address (Avery 5260)", "Av5260.rpt"},          {"Address (Avery 5161)", "Av5161.rpt"},
    {"Address (Avery 5261)", "Av5261.rpt"},          {"Address (Avery 5162)", "Av5162.rpt"},
    {"Address (Avery 5262)", "Av5262.rpt"},          {"Address/Shipping (Avery 5163)", "Av5163.rpt"},
    {"Address/Shipping (Avery 5164)", "Av5164.rpt"}, {"Clear Address (Avery 5660)", "Av5660.rpt"},
    {"Clear Address (Avery 5662)", "Av5662.rpt"},    {"Clear Address (Avery 5663)", "Av5663.rpt"},
};

// Guards every lookup into kOptions.
bool known(int option) { return option >= 0 && option < kOptionCount; }

} // namespace

QString caption(int option) { return known(option) ? QString::fromLatin1(kOptions[option].caption) : QString(); }

QString templateName(int option)
{
    return known(option) ? QString::fromLatin1(kOptions[option].templateName) : QString();
}

QString selectionFormula(int option, int occasionDays, int appointmentDays)
{
    // Example with occasionDays 7: rows with ReminderDays from 0 to 7 pass, and so do rows with
    // ReminderDays at or below -358, whose day passed at least 358 days ago this year and so comes
    // round again within about a week.
    if (option == kTodaysOccasions) {
        // ReminderDays counts from today to the occasion's day this year and is negative once
        // the day has passed: within the next days, or early next year seen from late December.
        const QString days = QString::number(occasionDays);
        return QStringLiteral("({QrySpecOccReminderRpt.ReminderDays} >= 0 and {QrySpecOccReminderRpt.ReminderDays} <= ")
            + days + QStringLiteral(") ") + QStringLiteral(" Or ")
            + QStringLiteral("({QrySpecOccReminderRpt.ReminderDays} <= -(365-") + days + QStringLiteral("))");
    }
    // There is no lower bound, so every row at or below the limit is selected, negative days
    // included.
    if (option == kTodaysAppointments)
        return QStringLiteral("({QryToDoListReminderRpt.ReminderDays} <= ") + QString::number(appointmentDays)
            + QStringLiteral(")");
    return {};
}

QStringList labelTypes()
{
    QStringList entries;
    for (const LabelType &type : kLabelTypes)
        entries << QString::fromLatin1(type.entry);
    return entries;
}

QString labelTemplate(const QString &text)
{
    // The comparison is exact and case-sensitive, and the first matching entry wins.
    for (const LabelType &type : kLabelTypes)
        if (text == QLatin1String(type.entry))
            return QString::fromLatin1(type.templateName);
    return {};
}

} // namespace mv::PrintoutChoices
