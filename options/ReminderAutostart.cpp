#include "options/ReminderAutostart.h"

#include "core/ProgramDirectory.h"
#include "core/engine/EngineError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace mv::ReminderAutostart {

namespace {

// "Path/File access error", the number Memvora's file failures carry.
constexpr int kPathFileAccess = 75;

const QString kDeliveredEntry = QStringLiteral(":/desktop/memvora-reminder.desktop");

[[noreturn]] void fail(const QString &what, const QString &path, const QString &reason)
{
    throw EngineError(kPathFileAccess, QStringLiteral("%1 %2: %3").arg(what, QDir::toNativeSeparators(path), reason));
}

// The keys of the entry's [Desktop Entry] group, as written.
QList<QPair<QByteArray, QByteArray>> desktopEntryKeys(const QByteArray &text)
{
    QList<QPair<QByteArray, QByteArray>> keys;
    bool inGroup = false;
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (inGroup && equals > 0 && !line.startsWith('#'))
            keys.append({line.left(equals).trimmed(), line.mid(equals + 1).trimmed()});
    }
    return keys;
}

} // namespace

QString entryName() { return QStringLiteral("memvora-reminder.desktop"); }

QString folder()
{
    // The XDG base directory rules: a value that is empty or not an absolute path
    // is to be ignored.
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString base = !configHome.isEmpty() && QDir::isAbsolutePath(configHome)
        ? configHome
        : QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/autostart"));
}

QString entryPath() { return QDir(folder()).filePath(entryName()); }

QString reminderProgram() { return QDir(ProgramDirectory::path()).filePath(QStringLiteral("Reminder")); }

bool isOn()
{
    QFile entry(entryPath());
    if (!entry.open(QIODevice::ReadOnly))
        return false;
    for (const auto &[key, value] : desktopEntryKeys(entry.readAll())) {
        if (key == "Hidden" && value == "true")
            return false;
        if (key == "X-GNOME-Autostart-enabled" && value == "false")
            return false;
    }
    return true;
}

bool startsInBackground()
{
    QFile entry(entryPath());
    if (!entry.open(QIODevice::ReadOnly))
        return false;
    for (const auto &[key, value] : desktopEntryKeys(entry.readAll()))
        if (key == "Exec")
            return value.endsWith(" --background");
    return false;
}

QString execValue(const QString &program)
{
    // A "%" would start a field code; the key's reserved characters need the argument quoted,
    // and inside the quotes four characters take a backslash.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString argument = program;
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    const bool quoted = std::any_of(argument.begin(), argument.end(), [](QChar c) { return reserved.contains(c); });
    if (quoted) {
        QString inside;
        for (const QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                inside += QLatin1Char('\\');
            inside += c;
        }
        argument = QLatin1Char('"') + inside + QLatin1Char('"');
    }
    // Then the escapes of every string value of a desktop entry.
    QString value;
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

QByteArray entryText(const QString &program, bool background)
{
    QFile delivered(kDeliveredEntry);
    if (!delivered.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Could not read"), kDeliveredEntry, delivered.errorString());
    QList<QByteArray> lines = delivered.readAll().split('\n');
    for (QByteArray &line : lines) {
        if (line.startsWith("Exec="))
            line = "Exec=" + execValue(program).toUtf8() + (background ? QByteArray(" --background") : QByteArray());
        // The resident copy opens no window, so a launch cursor would spin at login until the
        // desktop gave up waiting for one.
        else if (background && line.startsWith("StartupNotify="))
            line = "StartupNotify=false";
    }
    return lines.join('\n');
}

void turnOn(const QString &program, bool background)
{
    const QByteArray text = entryText(program, background);
    if (!QDir().mkpath(folder()))
        fail(QStringLiteral("Could not make the folder"), folder(), qt_error_string());
    // Written whole under another name and renamed: the desktop never reads half an entry.
    QSaveFile entry(entryPath());
    if (!entry.open(QIODevice::WriteOnly) || entry.write(text) != text.size() || !entry.commit())
        fail(QStringLiteral("Could not write"), entryPath(), entry.errorString());
}

void turnOff()
{
    QFile entry(entryPath());
    if (!QFileInfo::exists(entry.fileName()) && !QFileInfo(entry.fileName()).isSymLink())
        return;
    if (!entry.remove())
        fail(QStringLiteral("Could not remove"), entryPath(), entry.errorString());
}

} // namespace mv::ReminderAutostart
