#pragma once

#include <QString>

#include <exception>

namespace mv {

// Error numbers that the windows test for. They keep the numbering the data files and
// help topics of Memvora have always used, so a message reads the same whatever the engine.
namespace Err {
constexpr int UpdateWithoutEdit = 3020;
constexpr int NoCurrentRecord = 3021;
constexpr int DuplicateValue = 3022;
constexpr int FileNotFound = 3024;
constexpr int ReadOnly = 3027;
constexpr int WorkgroupMissing = 3028;
constexpr int BadAccount = 3029;
constexpr int DataBaseCorrupt = 3049;
constexpr int CannotOpenFile = 3051;
constexpr int ObjectNotFound = 3078;
constexpr int TooFewParameters = 3061;
constexpr int InvalidStatement = 3129;
constexpr int InvalidOperation = 3219;
constexpr int MalformedCriterion = 3077;
constexpr int ItemNotFound = 3265;
constexpr int FieldTooSmall = 3163;
constexpr int RecordDeleted = 3167;
constexpr int WriteConflict = 3197; // another program changed a field while it was edited
constexpr int WorkgroupCorrupt = 3173;
constexpr int DiskFull = 3183;
constexpr int RelatedRecordRequired = 3201;
constexpr int RecordLocked = 3260;
constexpr int RequiredField = 3314;
constexpr int MemoSortKey = 3117;
constexpr int UnrecognizedFormat = 3343;
constexpr int ExclusiveUse = 3356;
constexpr int ObjectInvalid = 3420;
constexpr int ConversionError = 3421;
constexpr int TypeMismatch = 3464;
constexpr int SyntaxError = 3075;
constexpr int TextAfterStatement = 3142;
constexpr int OutOfMemory = 7;

// The numbers with which the engine says a data base file is damaged: it may be repaired,
// and a window that meets one while loading tells the user to run Utilities.
constexpr bool isDamagedFile(int number)
{
    switch (number) {
    case 3343:
    case 3049:
    case 3428:
    case 3182:
    case 3041:
    case 3340: return true;
    default: return false;
    }
}
} // namespace Err

// The one exception the engine raises: a number from the list above and a description
// a user can read in a message box.
class EngineError : public std::exception {
public:
    EngineError(int number, QString description);

    int number() const { return m_number; }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_utf8.constData(); }

    // The engine's standard wording for a number, with %1 filled by `subject` where it names one.
    static QString standardText(int number, const QString &subject = {});
    static EngineError standard(int number, const QString &subject = {});

private:
    int m_number;
    QString m_description;
    QByteArray m_utf8;
};

} // namespace mv
