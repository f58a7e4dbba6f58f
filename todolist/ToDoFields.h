#pragma once

#include <QString>

namespace mv::ToDoFields {

// One field of a to-do entry as both views show it: the text box of the form view (its index
// in TxtFields and the caption of its label) and the column of the tabular view.
struct Field {
    const char *name;
    int box;
    QString label;
    int column;
    QString caption;
};

// The table the window edits, and the order it shows its entries in.
inline const QString kTable = QStringLiteral("TblToDoList");
inline const QString kRecordSource = QStringLiteral("SELECT * FROM [TblToDoList] ORDER BY [FollowUpDate]");

inline const QString kEntryDate = QStringLiteral("EntryDate");
inline const QString kFollowUpDate = QStringLiteral("FollowUpDate");
inline const QString kAppointmentTime = QStringLiteral("AppointmentTime");

inline const Field kFields[] = {
    {"EntryDate", 0, QStringLiteral("Entry Date"), 0, QStringLiteral("Entry Date")},
    {"Description", 1, QStringLiteral("Description"), 3, QStringLiteral("Description")},
    {"FollowUpDate", 2, QStringLiteral("Appointment/Followup Date"), 1, QStringLiteral("Appointment / FollowUp Date")},
    {"AdditionalNotes", 3, QStringLiteral("Additional Notes"), 6, QStringLiteral("Additional Notes")},
    {"AppointmentTime", 4, QStringLiteral("Appointment time"), 2, QStringLiteral("Appointment Time")},
    {"ContactPhoneNo", 5, QStringLiteral("Contact Phone #"), 4, QStringLiteral("Contact Phone #")},
    {"ContactPerson", 6, QStringLiteral("Contact Person"), 5, QStringLiteral("Contact Person")},
};

inline const Field *byName(const QString &name)
{
    for (const Field &field : kFields)
        if (name == QLatin1String(field.name))
            return &field;
    return nullptr;
}

} // namespace mv::ToDoFields
