#pragma once

// A stand-in for a companion program (webdial, MVEmail) in a test's program directory: a
// script that writes the arguments it was started with to PROGRAM.args, so a test reads back
// exactly what the launcher handed over.

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QtTest>

namespace StubCompanion {

inline QString logOf(const QString &folder, const QString &program)
{
    return QDir(folder).filePath(program + QStringLiteral(".args"));
}

// Writes the stub PROGRAM into the folder, executable unless said otherwise; false when it
// could not be written.
inline bool write(const QString &folder, const QString &program, bool executable = true)
{
    QFile f(QDir(folder).filePath(program));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write("#!/bin/sh\n{\n  printf 'argc=%s\\n' \"$#\"\n  for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done\n"
            "  printf 'end\\n'\n} >> '"
            + QFile::encodeName(logOf(folder, program)) + "'\n");
    f.close();
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    return f.setPermissions(permissions);
}

// The arguments the stub was started with, once it has written them all; "(no call)" when it
// was not started within ten seconds.
inline QStringList argumentsOf(const QString &folder, const QString &program)
{
    QByteArray text;
    const auto finished = [&] {
        QFile f(logOf(folder, program));
        if (f.open(QIODevice::ReadOnly))
            text = f.readAll();
        return text.endsWith("end\n");
    };
    if (!QTest::qWaitFor(finished, 10000))
        return {QStringLiteral("(no call)")};
    const QStringList lines = QString::fromLocal8Bit(text).split(QLatin1Char('\n'));
    QStringList args;
    for (const QString &line : lines)
        if (line.startsWith(QLatin1String("arg=")))
            args << line.mid(4);
    if (lines.first() != QStringLiteral("argc=%1").arg(args.size()))
        return {QStringLiteral("(argument with a line break)")};
    return args;
}

// Whether the stub has been started at all.
inline bool wasStarted(const QString &folder, const QString &program) { return QFile::exists(logOf(folder, program)); }

} // namespace StubCompanion
