#pragma once

#include <QString>

#include <functional>

namespace mv {

// Backing up and restoring the data base once the user has named the file: the checks, the
// work and every message, the same whether the maintenance window asked for the file or a
// script named it to mvdb. Messages go through Messages, so each program shows them its own
// way (a message box, a line on standard error).
namespace MaintenanceCommands {

enum class Overwrite {
    Ask, // an existing backup file is replaced only when the user answers Yes
    Always, // a script that names the file means it
};

// Copies the data base (or, with `systemFile`, the work group file) to `target`. False when it
// was refused or failed (the user has been told why) or the user declined to overwrite.
bool backUp(const QString &target, bool systemFile, Overwrite overwrite);

// Replaces the data base with the backup `source`, after checking it whole. False when it was
// refused or failed; the data base is then as it was.
bool restore(const QString &source);

// Compacts the data base, after repairing it with `repair`, and says so when it is done. False
// when it was refused or failed (the user has been told why). `finished` runs once the work is
// over, whatever its outcome, before the message that it is done.
bool compact(bool repair, const std::function<void()> &finished = {});

} // namespace MaintenanceCommands

} // namespace mv
