#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace mv {

// The settings row of TblPersonalInfo, read fresh from the settings set every time.
namespace Settings {
// The value of a field of the current settings row; raises 3021 when there is no row.
QVariant read(const QString &field);
// A yes/no setting; `otherwise` when there is no settings row to read it from.
bool isOn(const QString &field, bool otherwise = false);
// Moves to the first row, edits, assigns the values in order and saves.
void write(const QList<QPair<QString, QVariant>> &values);
// Replaces the rows of TblPersonalInfo by one row of defaults; reports its own failure.
bool createDefaults();
// The program's version as major.minor.revision.
QString programVersion();
} // namespace Settings

} // namespace mv
