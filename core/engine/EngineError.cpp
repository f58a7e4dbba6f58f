/*
 * Builds the engine's one exception and the standard wording behind it. The constructor keeps the
 * number and the description and also prepares a UTF-8 "number - description" text, so what() can
 * hand out a pointer that lives as long as the exception. standard() looks up the wording for a
 * number and wraps it. Callers that need more detail take standardText, add to it and pass the
 * result to the constructor, as the field-size check does.
 */
#include "core/engine/EngineError.h"

namespace mv {

// Members are initialized in declaration order, so m_utf8 reads m_description after the move has
// filled it. Reading the moved-from `description` instead would give an empty text. With 3021 and
// "No current record.", what() yields "3021 - No current record.".
EngineError::EngineError(int number, QString description)
    : m_number(number),
      m_description(std::move(description)),
      m_utf8(QStringLiteral("%1 - %2").arg(number).arg(m_description).toUtf8())
{}

QString EngineError::standardText(int number, const QString &subject)
{
    // Only the texts that contain %1 use `subject`; every other case ignores it, so passing an
    // empty subject is harmless there.
    switch (number) {
    case Err::UpdateWithoutEdit: return QStringLiteral("Update or CancelUpdate without AddNew or Edit.");
    case Err::NoCurrentRecord: return QStringLiteral("No current record.");
    case Err::DuplicateValue:
        return QStringLiteral("The changes you requested to the table were not successful because they would "
                              "create duplicate values in the index, primary key, or relationship.");
    case Err::FileNotFound: return QStringLiteral("Could not find file '%1'.").arg(subject);
    case Err::ReadOnly: return QStringLiteral("Cannot update. Database or object is read-only.");
    case Err::WorkgroupMissing:
        return QStringLiteral("Could not start the application. The workgroup information file '%1' is missing "
                              "or opened exclusively by another user.")
            .arg(subject);
    case Err::BadAccount: return QStringLiteral("Not a valid account name or password.");
    case Err::DataBaseCorrupt:
        return QStringLiteral("Cannot open database '%1'. It may not be a database that Memvora recognizes, "
                              "or the file may be corrupt.")
            .arg(subject);
    case Err::CannotOpenFile:
        return QStringLiteral("The data engine cannot open the file '%1'. It is already opened exclusively by "
                              "another user, or you need permission to view and write its data.")
            .arg(subject);
    case Err::MalformedCriterion:
        return QStringLiteral("The expression '%1' is not valid as a search criterion.").arg(subject);
    case Err::ObjectNotFound:
        return QStringLiteral("The data engine cannot find the input table or query '%1'.").arg(subject);
    // Here `subject` is a count given as text, so a subject of "2" reads "Too few parameters.
    // Expected 2.".
    case Err::TooFewParameters: return QStringLiteral("Too few parameters. Expected %1.").arg(subject);
    case Err::InvalidStatement:
        return QStringLiteral(
            "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'.");
    case Err::InvalidOperation: return QStringLiteral("Invalid operation.");
    case Err::ItemNotFound: return QStringLiteral("Item '%1' not found in this collection.").arg(subject);
    case Err::FieldTooSmall:
        return QStringLiteral("The field is too small to accept the amount of data you attempted to add.");
    case Err::RecordDeleted: return QStringLiteral("Record is deleted.");
    case Err::WriteConflict:
        return QStringLiteral("Another program changed the record while you were editing it; nothing was saved.");
    case Err::WorkgroupCorrupt: return QStringLiteral("The workgroup information file '%1' is damaged.").arg(subject);
    case Err::DiskFull: return QStringLiteral("Could not write to the file '%1'. The disk may be full.").arg(subject);
    case Err::RelatedRecordRequired:
        return QStringLiteral("You cannot add or change a record because a related record is required.");
    case Err::RecordLocked:
        return QStringLiteral("Could not update; currently locked by another program on this machine.");
    case Err::RequiredField: return QStringLiteral("The field '%1' cannot contain a Null value.").arg(subject);
    case Err::MemoSortKey: return QStringLiteral("Cannot sort on the Memo field '%1'.").arg(subject);
    case Err::UnrecognizedFormat: return QStringLiteral("Unrecognized database format '%1'.").arg(subject);
    case Err::ExclusiveUse: return QStringLiteral("The file '%1' is already opened by another program.").arg(subject);
    case Err::ObjectInvalid: return QStringLiteral("Object invalid or no longer set.");
    case Err::ConversionError: return QStringLiteral("Data type conversion error.");
    case Err::TypeMismatch: return QStringLiteral("Data type mismatch in criteria expression.");
    case Err::SyntaxError: return QStringLiteral("Syntax error in query expression '%1'.").arg(subject);
    case Err::TextAfterStatement: return QStringLiteral("Characters found after end of SQL statement.");
    case Err::OutOfMemory: return QStringLiteral("Out of memory");
    // A number with no case of its own still gets a readable message. For example, 3428, which
    // isDamagedFile counts as damage, becomes "Data engine error 3428.".
    default: return QStringLiteral("Data engine error %1.").arg(number);
    }
}

EngineError EngineError::standard(int number, const QString &subject)
{
    // Every EngineError made this way carries exactly the text standardText gives for the same
    // number and subject.
    return EngineError(number, standardText(number, subject));
}

} // namespace mv
