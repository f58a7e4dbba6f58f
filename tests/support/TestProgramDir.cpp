/*
 * Sets up a temporary program directory: fixes the locale, sends XDG data (and so the trash) into
 * its own folder, optionally builds the data base and work group file from the delivered schema,
 * and copies report templates from the programs' folder. The destructor unpins the clock.
 */
#include "tests/support/TestProgramDir.h"

#include "core/engine/Clock.h"
#include "core/engine/FileMaintenance.h"
#include "core/engine/Workspace.h"
#include "core/schema/DeliveredSchema.h"

#include <QDir>
#include <QLocale>
#include <QtTest>

TestProgramDir::TestProgramDir(bool withDataFiles)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The variable names a folder that does not exist yet, so it is created next.
    qputenv("XDG_DATA_HOME", QFile::encodeName(file(QStringLiteral("xdg"))));
    QDir().mkpath(file(QStringLiteral("xdg")));
    if (withDataFiles) {
        mv::FileMaintenance::createDatabase(dataBase(), mv::DeliveredSchema::script());
        mv::Workspace::createSystemDatabase(workgroup(), QString::fromLatin1(mv::DeliveredSchema::userName()),
                                            QString::fromLatin1(mv::DeliveredSchema::password()));
    }
    // Runs even without data files, so the work group path is always this directory's.
    mv::Workspace::setSystemDatabase(workgroup());
    // The report templates and their tables, which the programs find beside them.
    const QDir bin(programBin());
    for (const QString &name : bin.entryList({QStringLiteral("*.rpt"), QStringLiteral("*.csv")}, QDir::Files))
        QFile::copy(bin.filePath(name), file(name));
}

TestProgramDir::~TestProgramDir() { mv::Clock::unpin(); }

// Empty when MV_PROGRAM_BIN is unset.
QString TestProgramDir::programBin() { return qEnvironmentVariable("MV_PROGRAM_BIN"); }
