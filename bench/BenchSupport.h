#pragma once

// What the benchmark programs share: timing and medians, the process's memory figures, the
// sqlite3 shell run beside the engine, the rounds that compare the two, and the description of
// the machine a run was made on.

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/resource.h>
#include <time.h>
#include <vector>

namespace mvbench {

inline QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

inline double msSince(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Processor time (user and system) of the child processes this one has waited for so far. Taken
// before and after a child runs, it is that child's own work, whatever else keeps the machine
// busy: the whole-process measures give it beside their wall-clock figures.
inline double childrenCpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Processor time of this process so far.
inline double ownCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A figure of this process from /proc/self/status, in KiB.
inline long statusKiB(const char *key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    return -1;
}

struct ShellRun {
    double ms = 0;
    QByteArray output;
    double cpuMs = 0; // the shell's own processor time
};

class Shell {
public:
    Shell(QString program, QString file) : m_program(std::move(program)), m_file(std::move(file)) {}

    ShellRun run(const QString &statement) const
    {
        QProcess p;
        p.setProgram(m_program);
        // No start-up file of the user's: every run does the same work.
        p.setArguments({QStringLiteral("-batch"), QStringLiteral("-bail"), QStringLiteral("-init"),
                        QStringLiteral("/dev/null"), m_file, statement});
        const double cpuBefore = childrenCpuMs();
        QElapsedTimer timer;
        timer.start();
        p.start();
        if (!p.waitForStarted(-1) || !p.waitForFinished(-1))
            throw std::runtime_error("the sqlite3 shell could not be run: " + p.errorString().toStdString());
        ShellRun r {msSince(timer), p.readAllStandardOutput(), childrenCpuMs() - cpuBefore};
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            throw std::runtime_error("sqlite3 failed: " + p.readAllStandardError().toStdString());
        return r;
    }

private:
    QString m_program;
    QString m_file;
};

inline int lineCount(const QByteArray &text) { return int(text.count('\n')); }

struct Figures {
    std::vector<double> samples;
    double median() const { return mvbench::median(samples); }
    // The fastest run: what the work costs when nothing else on the machine slows it down.
    double fastest() const { return samples.empty() ? 0 : *std::min_element(samples.begin(), samples.end()); }
};

// The engine's work, the shell's same work and the shell's empty run, taken in turn in every
// round so that all three meet the same load of the machine; one round that is not counted
// (caches, first-time set-up), then `repeat` that are.
struct Compared {
    Figures engine, shell, empty;
    double net() const { return shell.median() - empty.median(); }
};

inline Compared compare(int repeat, const std::function<double()> &engine, const std::function<double()> &shellWork,
                        const std::function<double()> &shellEmpty)
{
    Compared c;
    engine();
    shellWork();
    shellEmpty();
    for (int i = 0; i < repeat; ++i) {
        c.engine.samples.push_back(engine());
        c.shell.samples.push_back(shellWork());
        c.empty.samples.push_back(shellEmpty());
    }
    return c;
}

inline QString ms(double value) { return QString::number(value, 'f', value < 10 ? 2 : 1) + QStringLiteral(" ms"); }
// The shell's figure less its empty run; a difference smaller than the spread of start-up
// itself is shown as such rather than as a number that means nothing.
inline QString netMs(double value)
{
    return value < 0.5 ? QStringLiteral("~0 ms net") : ms(value) + QStringLiteral(" net");
}
inline QString ratio(double value) { return QString::number(value, 'f', 2) + QStringLiteral("x"); }

inline QString samplesText(const Figures &f)
{
    QStringList parts;
    for (double v : f.samples)
        parts << QString::number(v, 'f', 1);
    return parts.join(QLatin1String(", "));
}

inline qint64 peopleIn(const QString &file)
{
    sqlite3 *db = nullptr;
    qint64 n = -1;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM TblNameAddress", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return n;
}

inline QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2)
                                       : QStringLiteral("unknown");
}

inline QString cpuName()
{
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("model name"))
                return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
    return QStringLiteral("unknown CPU");
}

// Makes sure `dir` holds a data base of `people` people (made by mvbench_generate beside the
// benchmark, for the day `today`); false when it could not be made.
inline bool ensureData(const QString &programDir, const QString &dir, int people, const QDate &today)
{
    if (peopleIn(dir + QStringLiteral("/Memvora.mdb")) == people)
        return true;
    out() << "Generating " << people << " people into " << dir << " ...\n";
    out().flush();
    QProcess gen;
    gen.setProcessChannelMode(QProcess::ForwardedChannels);
    gen.start(programDir + QStringLiteral("/mvbench_generate"),
              {dir, QString::number(people), QStringLiteral("--force"), QStringLiteral("--today"),
               today.toString(Qt::ISODate)});
    return gen.waitForFinished(-1) && gen.exitStatus() == QProcess::NormalExit && gen.exitCode() == 0;
}

// Prints the table of a run (rows already in the table's form), its details and, for a build
// that is not a release build, that its figures are not for publishing.
inline void printResults(const QStringList &tableRows, const QStringList &details, const char *buildType)
{
    out() << "| measure | Memvora | sqlite3 shell | target | met? |\n|---|---|---|---|---|\n";
    for (const QString &row : tableRows)
        out() << row << "\n";
    out() << "\n" << details.join(QLatin1Char('\n')) << "\n";
    if (QLatin1String(buildType) != QLatin1String("Release"))
        out() << "\nNote: this is not a Release build; configure with -DCMAKE_BUILD_TYPE=Release for figures to "
                 "publish.\n";
    out().flush();
}

} // namespace mvbench
