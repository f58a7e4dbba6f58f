#include "core/CommandLine.h"

#include "core/Settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace mv::CommandLine {

namespace {

// Qt's own options, which the graphical library reads when the program starts: no program
// refuses them ("-platform offscreen", "-style fusion", "-reverse").
bool isQtOption(const QByteArray &argument, bool &takesValue)
{
    static const QByteArrayList withValue = {
        "platform",     "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
        "qwindowtitle", "qwindowicon",        "display",       "style",  "stylesheet",
        "session",      "geometry",           "title",         "name"};
    static const QByteArrayList flags = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    if (!argument.startsWith('-'))
        return false;
    QByteArray name = argument.mid(argument.startsWith("--") ? 2 : 1);
    const qsizetype equals = name.indexOf('=');
    if (equals >= 0)
        name.truncate(equals);
    takesValue = equals < 0 && withValue.contains(name);
    return withValue.contains(name) || flags.contains(name);
}

} // namespace

std::optional<int> answer(int argc, char *argv[], const QString &program, const QString &description)
{
    if (argc <= 1)
        return std::nullopt;
    // The parser reads the program's name from the application, which the program has not made
    // yet: a plain one stands in for it while the line is read, named as the user knows it.
    QByteArray name = program.toLocal8Bit();
    QList<char *> arguments {name.data()};
    for (int i = 1; i < argc; ++i) {
        bool takesValue = false;
        if (isQtOption(argv[i], takesValue))
            i += takesValue ? 1 : 0;
        else
            arguments << argv[i];
    }
    if (arguments.size() == 1)
        return std::nullopt;
    int count = int(arguments.size());
    QCoreApplication reading(count, arguments.data());
    QCoreApplication::setApplicationName(program);
    QCoreApplication::setApplicationVersion(Settings::programVersion());

    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const auto write = [](FILE *stream, const QString &text) {
        std::fputs(text.toLocal8Bit().constData(), stream);
        std::fflush(stream);
    };
    if (!parser.parse(QCoreApplication::arguments()) || !parser.positionalArguments().isEmpty()) {
        const QString why = parser.errorText().isEmpty()
            ? QStringLiteral("Unknown argument '%1'.").arg(parser.positionalArguments().value(0))
            : parser.errorText();
        write(stderr, program + QStringLiteral(": ") + why + QLatin1Char('\n') + parser.helpText());
        return 2;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        write(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(version)) {
        write(stdout, program + QLatin1Char(' ') + Settings::programVersion() + QLatin1Char('\n'));
        return 0;
    }
    return std::nullopt;
}

} // namespace mv::CommandLine
