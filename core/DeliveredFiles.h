#pragma once

#include <QStringList>

namespace mv {

// The data base and work group file Memvora is delivered with, made from the delivered schema.
// The build makes them in its program directory (mvdb init), a first start in the user's own
// data folder; a file already there is never touched, so a user's data is never replaced.
namespace DeliveredFiles {

// Makes whichever of Memvora.mdb and MVSYSTEM.MDW is missing in the folder, readable and
// writable by their owner only, and returns the paths it made. Throws the engine's error.
QStringList createMissing(const QString &folder);

} // namespace DeliveredFiles

} // namespace mv
