#pragma once

#include <QString>
#include <QTemporaryDir>

// A temporary program directory holding a fresh copy of the delivered data base and work
// group file, as the build makes them, and the report templates. Also points the trash at a folder inside it, pins
// the clock to `today` and fixes the locale to en_US, so a test never touches the machine.
class TestProgramDir {
public:
    explicit TestProgramDir(bool withDataFiles = true);
    ~TestProgramDir();

    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    QString dataBase() const { return file(QStringLiteral("Memvora.mdb")); }
    QString workgroup() const { return file(QStringLiteral("MVSYSTEM.MDW")); }
    QString trash() const { return file(QStringLiteral("xdg/Trash")); }

    // The folder of the built programs (webdial, MVEmail, mvdb, ...).
    static QString programBin();

private:
    QTemporaryDir m_dir;
};
