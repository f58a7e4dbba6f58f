/*
 * Runs poppler's command-line tools as child processes and parses what they print. text returns
 * plain text, words scans the -bbox HTML into Word records, and pages reads the page count from
 * pdfinfo. Each call waits up to a minute and then uses whatever standard output the tool left. A
 * failing or missing tool gives empty text, no words or zero pages rather than an exception.
 */
#pragma once

// Reading back the PDF files the reports write, with poppler's pdftotext: the text of a
// page, and each word with its box on the sheet (points from the top left corner).

#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace pdf {

inline QString text(const QString &path, int page = 0)
{
    QProcess process;
    QStringList args;
    // With page 0 or below no range is passed and the whole document comes back; page 3 gives "-f
    // 3 -l 3", that one page, counted from 1.
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    // The output file "-" sends the text to standard output, which is read below.
    args << path << QStringLiteral("-");
    process.start(QStringLiteral("pdftotext"), args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qWarning() << "pdftotext failed on" << path << process.readAllStandardError();
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct Word {
    // Counts the page tags seen before the word, so words on the first page get 1, not 0.
    int page = 0;
    QRectF box;
    QString text;
};

inline QList<Word> words(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    process.waitForFinished(60000);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    // One alternation matches either a page tag or a word whose four attributes come in exactly
    // this order; the word text is taken verbatim up to the next '<', with no entity decoding.
    static const QRegularExpression tag(QStringLiteral("<page [^>]*>|<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
                                                       "xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> result;
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        if (match.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        // The box is built from its corners: xMin 72, yMin 90, xMax 110.5, yMax 102 gives a 38.5
        // by 12 rectangle at (72, 90).
        const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
        result.append({page, QRectF(topLeft, bottomRight), match.captured(5)});
    }
    return result;
}

inline int pages(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    process.waitForFinished(60000);
    static const QRegularExpression line(QStringLiteral("Pages:\\s+(\\d+)"));
    // Without a "Pages:" line the capture is empty and toInt yields 0.
    return line.match(QString::fromUtf8(process.readAllStandardOutput())).captured(1).toInt();
}

} // namespace pdf
