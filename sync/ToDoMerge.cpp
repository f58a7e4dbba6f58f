/*
 * Merges one to-do three ways, field by field, through a single table that turns each mapped field
 * into text and back. mergeToDo starts from the book's copy and lets mergeField choose each
 * field's text from the base, local and server texts. It writes that text back and, on a conflict,
 * records the field's caption with the local and server texts. sameToDo compares the same texts. A
 * field added to the table is therefore merged and compared alike, as long as its getter and
 * setter turn its value into text and back without loss.
 */
#include "sync/ToDoMerge.h"

namespace mv::sync {

using interchange::ToDoEntry;

namespace {

// A to-do's field as the merge sees it: its value as text, and how the notes line names it.
struct ToDoField {
    // The field's name as a conflict reports it, kept as Latin-1 text.
    const char *caption;
    // Gives the field as text, so that mergeField and sameToDo can treat every field the same way.
    QString (*get)(const ToDoEntry &);
    // Must read back exactly what get wrote, or a merged field would change in value on the way
    // through.
    void (*set)(ToDoEntry &, const QString &);
};

// Built once, on the first call, as a function-local static, and shared by the merge and the
// comparison.
const QList<ToDoField> &toDoFields()
{
    // Dates go as ISO text: an invalid date gives an empty string, and an empty string reads back
    // as an invalid date. "completed" goes as "yes" or "no", and any other text reads back as not
    // completed.
    static const QList<ToDoField> fields {
        {"description", [](const ToDoEntry &e) { return e.description; },
         [](ToDoEntry &e, const QString &v) { e.description = v; }},
        {"follow-up date", [](const ToDoEntry &e) { return e.followUpDate.toString(Qt::ISODate); },
         [](ToDoEntry &e, const QString &v) { e.followUpDate = QDate::fromString(v, Qt::ISODate); }},
        {"time", [](const ToDoEntry &e) { return e.appointmentTime; },
         [](ToDoEntry &e, const QString &v) { e.appointmentTime = v; }},
        {"contact", [](const ToDoEntry &e) { return e.contactPerson; },
         [](ToDoEntry &e, const QString &v) { e.contactPerson = v; }},
        {"contact phone", [](const ToDoEntry &e) { return e.contactPhone; },
         [](ToDoEntry &e, const QString &v) { e.contactPhone = v; }},
        {"completed", [](const ToDoEntry &e) { return e.completed ? QStringLiteral("yes") : QStringLiteral("no"); },
         [](ToDoEntry &e, const QString &v) { e.completed = v == QLatin1String("yes"); }},
        {"notes", [](const ToDoEntry &e) { return e.notes; }, [](ToDoEntry &e, const QString &v) { e.notes = v; }},
    };
    return fields;
}

} // namespace

ToDoMergeResult mergeToDo(const ToDoEntry &base, const ToDoEntry &local, const ToDoEntry &server)
{
    ToDoMergeResult result;
    // Starting from the local copy keeps every member the table does not map (row ids) as the book
    // has it.
    result.merged = local;
    for (const ToDoField &field : toDoFields()) {
        QString merged;
        // The three texts of one field go in, and mergeField puts the chosen text in `merged`; a
        // true result is recorded as a conflict below.
        const bool conflict = mergeField(field.get(base), field.get(local), field.get(server), merged);
        // The chosen text is written even when there is a conflict, so the merged to-do holds
        // whatever mergeField chose for that field.
        field.set(result.merged, merged);
        if (conflict)
            result.conflicts.append({QString::fromLatin1(field.caption), field.get(local), field.get(server)});
    }
    return result;
}

bool sameToDo(const ToDoEntry &a, const ToDoEntry &b)
{
    // Stops at the first field whose texts differ; the comparison is of text, so two invalid dates
    // count as equal.
    for (const ToDoField &field : toDoFields())
        if (field.get(a) != field.get(b))
            return false;
    return true;
}

} // namespace mv::sync
