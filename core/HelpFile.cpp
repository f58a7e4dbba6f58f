/*
 * Reads the help file into pages and answers lookups and searches on them. `load` checks the file
 * on disk and hands its bytes to `parse`, which splits the text into pages at "@topic" headings
 * and collects keywords and body. It also derives a tag-free copy of each body for searching. A
 * failed load or parse leaves no pages and sets `errorString`.
 */
#include "core/HelpFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace mv {

namespace {

// Tags become spaces so that words on either side stay apart. "&amp;" is decoded last so that
// "&amp;lt;" yields the text "&lt;" and not "<". Example: "<b>Hi</b>&amp;lt;" becomes "Hi &lt;"
// once blanks are collapsed and trimmed.
QString plainTextOf(const QString &html)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString text = html;
    text.replace(tags, QStringLiteral(" "));
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text.replace(blanks, QStringLiteral(" ")).trimmed();
}

// True when some case-insensitive match of the key starts the text or follows a character that is
// neither letter nor digit; each miss resumes one character later. Example: "book" is true in
// "Address book" and false in "Notebook".
bool beginsAWord(const QString &text, const QString &key)
{
    int from = 0;
    while ((from = text.indexOf(key, from, Qt::CaseInsensitive)) >= 0) {
        if (from == 0 || !text.at(from - 1).isLetterOrNumber())
            return true;
        ++from;
    }
    return false;
}

} // namespace

bool HelpFile::load(const QString &path)
{
    // The path is kept even when loading fails, and the old pages go at once, so `isLoaded` is
    // false after any failure.
    m_path = path;
    m_pages.clear();
    QFileInfo info(path);
    if (!info.exists()) {
        m_error = QStringLiteral("the file does not exist");
        return false;
    }
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("the file cannot be read");
        return false;
    }
    // A help file is a few hundred kilobytes at most; anything far larger is not ours.
    if (file.size() > 16 * 1024 * 1024) {
        m_error = QStringLiteral("the file is not a Memvora help file");
        return false;
    }
    return parse(file.readAll());
}

bool HelpFile::parse(const QByteArray &utf8)
{
    m_pages.clear();
    m_error.clear();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(utf8);
    if (decoder.hasError()) {
        m_error = QStringLiteral("the file is not a Memvora help file");
        return false;
    }

    // One to nine digits keep the number within int, and the title must start with a non-blank
    // character.
    static const QRegularExpression header(QStringLiteral("^@topic\\s+(\\d{1,9})\\s+(\\S.*)$"));
    QList<HelpPage> pages;
    QStringList body;
    // Closes the page being read: its collected lines become the trimmed body and its search text.
    auto finish = [&] {
        if (!pages.isEmpty()) {
            pages.last().body = body.join(QLatin1Char('\n')).trimmed();
            pages.last().plainText = plainTextOf(pages.last().body);
        }
        body.clear();
    };

    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1String("@topic"))) {
            const auto match = header.match(line.trimmed());
            if (!match.hasMatch()) {
                m_error = QStringLiteral("line %1 is not a valid topic heading").arg(i + 1);
                return false;
            }
            finish();
            HelpPage page;
            page.topic = match.captured(1).toInt();
            page.title = match.captured(2).trimmed();
            for (const HelpPage &other : std::as_const(pages)) {
                if (other.topic == page.topic) {
                    m_error = QStringLiteral("topic %1 appears twice (line %2)").arg(page.topic).arg(i + 1);
                    return false;
                }
            }
            pages.append(page);
        } else if (pages.isEmpty()) {
            if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#'))) {
                m_error = QStringLiteral("the file is not a Memvora help file");
                return false;
            }
        } else if (line.startsWith(QLatin1String("@keywords")) && body.isEmpty()) {
            for (const QString &word : line.mid(9).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                if (!word.trimmed().isEmpty())
                    pages.last().keywords << word.trimmed();
        } else {
            body << line;
        }
    }
    finish();
    if (pages.isEmpty()) {
        m_error = QStringLiteral("the file is not a Memvora help file");
        return false;
    }
    m_pages = pages;
    return true;
}

const HelpPage *HelpFile::page(int topic) const
{
    for (const HelpPage &p : m_pages)
        if (p.topic == topic)
            return &p;
    return nullptr;
}

QList<int> HelpFile::search(const QString &key) const
{
    const QString k = key.simplified();
    QList<std::pair<int, int>> ranked; // rank, index in file order
    for (int i = 0; i < m_pages.size(); ++i) {
        const HelpPage &p = m_pages.at(i);
        int rank = -1;
        if (k.isEmpty()) {
            rank = 0;
        } else {
            bool begins = beginsAWord(p.title, k);
            bool holds = p.title.contains(k, Qt::CaseInsensitive);
            for (const QString &word : p.keywords) {
                begins = begins || beginsAWord(word, k);
                holds = holds || word.contains(k, Qt::CaseInsensitive);
            }
            if (begins)
                rank = 0;
            else if (holds)
                rank = 1;
            else if (p.plainText.contains(k, Qt::CaseInsensitive))
                rank = 2;
        }
        if (rank >= 0)
            ranked.append({rank, i});
    }
    // Within one rank, pages keep file order, except that an empty key lists every page by
    // locale-aware title. Example with key "book": title "Address book" ranks 0, "Notebook" ranks
    // 1, and a page that mentions it only in its text ranks 2.
    std::stable_sort(ranked.begin(), ranked.end(), [&](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first < b.first;
        if (k.isEmpty())
            return QString::localeAwareCompare(m_pages.at(a.second).title, m_pages.at(b.second).title) < 0;
        return a.second < b.second;
    });
    QList<int> topics;
    for (const auto &r : ranked)
        topics << m_pages.at(r.second).topic;
    return topics;
}

} // namespace mv
