#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

namespace mv {

// Data types of fields, numbered as the windows and the stored layouts expect them.
enum class DataType : int {
    Boolean = 1,
    Integer = 3,
    Long = 4,
    Currency = 5,
    Single = 6,
    Double = 7,
    Date = 8,
    Text = 10,
    Memo = 12,
};

struct FieldInfo {
    QString name; // name as the record set reports it
    QString origin; // column of the base table behind it; empty for a computed column
    DataType type = DataType::Text;
    int size = 0; // longest text for a text field, else the storage size in bytes
};

namespace FieldTypes {
// Maps a column's declared type in the data base file ("VARCHAR(35)", "LONGTEXT", "DATE", ...)
// to its data type and size. An undeclared (computed) column gets the type of its first value.
FieldInfo fromDeclared(const QString &name, const QString &declared);
DataType fromValue(const QVariant &value);
bool isNumeric(DataType type);
bool isText(DataType type);

// Conversions between what a window holds and what the file stores: dates as ISO text,
// yes/no as 0 and 1. `toStorage` raises the engine's conversion error on a value that does not fit.
QVariant toStorage(const FieldInfo &field, const QVariant &value);
QVariant fromStorage(DataType type, const QVariant &stored);
// Reads a date typed by a person: ISO, the locale's short format, or month/day/year.
QDate parseDate(const QString &text);
// Reads a number typed by a person, in the locale's form ("1,250.5"); nothing when it is none.
std::optional<double> parseNumber(const QString &text);
} // namespace FieldTypes

} // namespace mv
