#pragma once

// The maintainers' tool run as a process on a data folder, as scripts run it.

#include "tests/support/TestProgramDir.h"

#include <QProcess>
#include <QStringList>

struct MvdbOutput {
    int exitCode = -1;
    QStringList lines; // standard output, one entry per line
    QString errors; // standard error
};

inline MvdbOutput runMvdb(const QString &dir, const QStringList &arguments)
{
    QProcess process;
    process.start(TestProgramDir::programBin() + QStringLiteral("/mvdb"),
                  QStringList {QStringLiteral("--dir"), dir} + arguments);
    MvdbOutput out;
    if (!process.waitForFinished(60000))
        return out;
    out.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    out.lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    out.errors = QString::fromUtf8(process.readAllStandardError());
    return out;
}
