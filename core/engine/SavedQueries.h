#pragma once

#include "core/engine/FieldType.h"

#include <QString>
#include <QVariant>

#include <optional>

struct sqlite3;

namespace mv {

// The declared parameters of the saved queries. A query names its parameters in its text
// (":ReminderDays"); the file declares their types beside it, one row per parameter in
// MvQueryParameters, as a PARAMETERS clause would ("ReminderDays Short"). A value given for
// a declared parameter is bound as that type or refused, never bound as whatever text it was.
namespace SavedQueries {

// The type declared for a query's parameter; nothing for an undeclared one, which is bound
// as it is given. A file without the declarations (an earlier build's, opened where it could
// not be brought up to date) has the declarations that build's queries were written for.
std::optional<DataType> declaredType(sqlite3 *db, const QString &query, const QString &parameter);

// The value to bind for a query's parameter. A number type takes a whole number within its
// range (Short: -32768 to 32767), typed with blanks around it or not; text that is no such
// number, a fraction, an empty value and a number out of range raise 3421.
QVariant bindable(sqlite3 *db, const QString &query, const QString &parameter, const QVariant &value);

// The statement that adds a saved query to a new data base file.
QString insertStatement(const QString &name, const QString &text);
// Writes a new text for a saved query the file holds (a query a maintainer removed stays
// removed); part of the upgrade's transaction.
void replaceText(sqlite3 *db, const QString &name, const QString &text);

// Adds the declarations to a file of the first schema version, declaring the parameters of
// the queries that version delivered; part of the upgrade's transaction.
void addDeclarations(sqlite3 *db);

} // namespace SavedQueries

} // namespace mv
