#include "core/engine/SavedQueries.h"

#include "core/engine/EngineError.h"
#include "core/engine/Sqlite.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace mv::SavedQueries {

namespace {

// The table as new files are made with it (memvora_schema.sql), word for word, so that an
// upgraded file and a new one cannot be told apart.
const char *const kDeclarationsTable = "CREATE TABLE MvQueryParameters (\n"
                                       "    QueryName TEXT NOT NULL COLLATE NOCASE\n"
                                       "              REFERENCES MvSavedQueries(Name) ON DELETE CASCADE,\n"
                                       "    Name      TEXT NOT NULL COLLATE NOCASE,\n"
                                       "    Type      TEXT NOT NULL,\n"
                                       "    PRIMARY KEY (QueryName, Name)\n"
                                       ")";

struct Declaration {
    const char *query;
    const char *parameter;
    const char *type;
};

// The parameters of the queries delivered with the first schema version: their texts were
// written for a number of days.
constexpr Declaration kFirstVersionDeclarations[] = {
    {"QrySpecOccReminder", "ReminderDays", "Short"},
    {"QryToDoListReminder", "ReminderDays", "Short"},
};

bool hasDeclarations(sqlite3 *db)
{
    return sql::scalar(db,
                       QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='MvQueryParameters'"))
        .isValid();
}

QVariant firstVersionDeclaration(const QString &query, const QString &parameter)
{
    for (const Declaration &d : kFirstVersionDeclarations)
        if (query.compare(QLatin1String(d.query), Qt::CaseInsensitive) == 0
            && parameter.compare(QLatin1String(d.parameter), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(d.type);
    return {};
}

[[noreturn]] void conversionError() { throw EngineError::standard(Err::ConversionError); }

// A whole number within [low, high], from a number or from its digits; nothing else is one.
qlonglong wholeNumber(const QVariant &value, qlonglong low, qlonglong high)
{
    bool ok = false;
    qlonglong n = 0;
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong: n = value.toLongLong(&ok); break;
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong(&ok);
        ok = ok && u <= qulonglong(high);
        n = qlonglong(u);
        break;
    }
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = value.toDouble();
        ok = std::isfinite(d) && d == std::trunc(d) && d >= double(low) && d <= double(high);
        n = ok ? qlonglong(d) : 0;
        break;
    }
    case QMetaType::QString: {
        // Blanks around the digits are how a number is often typed; a sign, digits and
        // nothing else between them.
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        const QString text = value.toString().trimmed();
        if (digits.match(text).hasMatch())
            n = text.toLongLong(&ok);
        break;
    }
    default: break;
    }
    if (!ok || n < low || n > high)
        conversionError();
    return n;
}

} // namespace

std::optional<DataType> declaredType(sqlite3 *db, const QString &query, const QString &parameter)
{
    const QVariant type = hasDeclarations(db)
        ? sql::scalar(db, QStringLiteral("SELECT Type FROM MvQueryParameters WHERE QueryName=?1 AND Name=?2"),
                      {query, parameter})
        : firstVersionDeclaration(query, parameter);
    if (!type.isValid() || type.isNull())
        return std::nullopt;
    return FieldTypes::fromDeclared(parameter, type.toString()).type;
}

namespace {

QVariant convert(DataType type, const QVariant &value)
{
    if (FieldTypes::isText(type))
        return value.isValid() && !value.isNull() ? QVariant(value.toString()) : value;
    if (!value.isValid() || value.isNull())
        conversionError();
    switch (type) {
    case DataType::Integer:
        return wholeNumber(value, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
    case DataType::Long:
        return wholeNumber(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    default: {
        // Dates, yes/no and fractions as a field of that type stores them; a blank is no value.
        const QVariant stored = FieldTypes::toStorage(FieldInfo {QString(), QString(), type, 0}, value);
        if (stored.isNull())
            conversionError();
        return stored;
    }
    }
}

} // namespace

QVariant bindable(sqlite3 *db, const QString &query, const QString &parameter, const QVariant &value)
{
    const std::optional<DataType> type = declaredType(db, query, parameter);
    return type ? convert(*type, value) : value;
}

void addDeclarations(sqlite3 *db)
{
    sql::exec(db, QString::fromLatin1(kDeclarationsTable));
    // Only for the queries the file holds: a query a maintainer removed stays removed.
    sql::Statement insert(db,
                          QStringLiteral("INSERT INTO MvQueryParameters (QueryName, Name, Type) "
                                         "SELECT Name, ?2, ?3 FROM MvSavedQueries WHERE Name = ?1"));
    for (const Declaration &d : kFirstVersionDeclarations) {
        insert.bind(1, QString::fromLatin1(d.query));
        insert.bind(2, QString::fromLatin1(d.parameter));
        insert.bind(3, QString::fromLatin1(d.type));
        insert.step();
        insert.reset();
    }
}

QString insertStatement(const QString &name, const QString &text)
{
    const auto quoted = [](QString value) {
        return QLatin1Char('\'') + value.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
    };
    return QStringLiteral("INSERT INTO MvSavedQueries (Name, SqlText) VALUES (%1, %2);\n")
        .arg(quoted(name), quoted(text));
}

void replaceText(sqlite3 *db, const QString &name, const QString &text)
{
    sql::Statement update(db, QStringLiteral("UPDATE MvSavedQueries SET SqlText = ?2 WHERE Name = ?1"));
    update.bind(1, name);
    update.bind(2, text);
    update.step();
}

} // namespace mv::SavedQueries
