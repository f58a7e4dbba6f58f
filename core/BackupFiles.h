#pragma once

#include "core/engine/FileCheck.h"

#include <QString>

#include <stdexcept>
#include <utility>

namespace mv {

// The file work behind the maintenance window's backups and restore. Neither ever leaves a
// half-written file under a real name, and a restore never leaves a moment without a complete
// data base nor loses the one it replaces.
namespace BackupFiles {

// Whether two paths name the same file (through links and different spellings too).
bool sameFile(const QString &a, const QString &b);

// A consistent copy of a data base file (the data base or the work group file) through the
// engine, also while another program has it open: written under a temporary name beside the
// target, owner-only, and renamed. Raises the engine's error (3183 for a full disk).
void backUp(const QString &source, const QString &target);

// A file the user chose that must not be restored, or a restore there is no room for; nothing
// has been touched.
class Refused : public std::runtime_error {
public:
    explicit Refused(const FileCheck::Examination &examination)
        : std::runtime_error("backup refused"),
          m_examination(examination)
    {}
    Refused(qint64 needed, qint64 available, QString folder)
        : std::runtime_error("no room to restore"),
          m_needed(needed),
          m_available(available),
          m_folder(std::move(folder))
    {
        m_examination.suitability = FileCheck::Suitability::Sound;
    }
    FileCheck::Suitability why() const { return m_examination.suitability; }
    int version() const { return m_examination.version; }
    bool noRoom() const { return m_needed > 0; }
    // The reason in the user's words, naming the chosen file; lines end in `lineBreak`.
    QString text(const QString &chosen) const;

private:
    FileCheck::Examination m_examination;
    qint64 m_needed = 0;
    qint64 m_available = 0;
    QString m_folder;
};

// Where the data base that a restore replaced went.
struct Replaced {
    bool existed = false;
    bool inTrash = false;
    QString keptAt; // beside the data base, under a dated name, when the trash refused it
};

// Replaces the data base at `dataBase` with the backup `source`:
//  1. takes the data base for exclusive use (3356 while another program holds it);
//  2. checks the backup's mark, schema version and schema (Refused), and that the data base's
//     folder has room for it (Refused);
//  3. copies it (the data base's pages, not what may follow them in the file) to a temporary
//     file beside the data base and checks the copy whole (Refused);
//  4. renames the copy over the data base, the previous file keeping a dated second name
//     that then goes to the trash.
// A failure before step 4 leaves the data base exactly as it was and no temporary file.
Replaced restore(const QString &source, const QString &dataBase);

// The temporary name a restore copies to, beside the data base.
QString restoringName(const QString &dataBase);

// Test seam: the free space the data base's folder reports, in bytes (-1: the real one). A test
// cannot fill the machine's disk to the byte.
void setFreeSpaceForTest(qint64 bytes);

} // namespace BackupFiles

} // namespace mv
