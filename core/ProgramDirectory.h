#pragma once

#include <QString>

namespace mv {

// The two folders Memvora works from.
//
// The program directory holds the running program, the companion programs beside it and the
// read-only resources (help file, sounds, report templates). An install keeps the resources
// apart, in <prefix>/share/memvora beside <prefix>/bin; file() looks there when a resource is
// not beside the program.
//
// The data folder holds the data base, the work group file and the lock file. It is the
// program directory when that already holds Memvora.mdb, or when it is a folder the user can
// write that is not an install's bin folder (the build output, a portable copy). Otherwise it
// is the user's own data folder, made readable by the user only, with a data base and work
// group file from the delivered schema on first start.
//
// Both are decided once; tests point them at temporary folders.
class ProgramDirectory {
public:
    // Set once at start-up from the executable's folder.
    static QString path();
    // Points the program directory at a folder; the data folder is decided again for it.
    static void set(const QString &path);
    // A file delivered with the programs: a companion program, or a read-only resource.
    static QString file(const QString &name);

    static QString dataFolder();
    static QString dataFile(const QString &name);
    // Takes a folder as the data folder as it is, without deciding or making anything (the
    // maintainers' tool given a folder of its own).
    static void setDataFolder(const QString &path);

    // The user's own data folder: the application data location of Memvora, the same one for
    // the main program, the Reminder, the Utilities and mvdb whatever their own names.
    static QString userDataFolder();
};

} // namespace mv
