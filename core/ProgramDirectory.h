#pragma once

#include <QString>

namespace mv {

// The folder that holds the running program and, beside it, the data base, the work group
// file, the help file, the sounds and the companion programs. Set once at start-up from the
// executable's folder; tests point it at a temporary folder.
class ProgramDirectory {
public:
    static QString path();
    static void set(const QString &path);
    static QString file(const QString &name);
};

} // namespace mv
