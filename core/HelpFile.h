#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace mv {

// One page of the help file.
struct HelpPage {
    int topic = 0;
    QString title;
    QStringList keywords;
    QString body; // simple HTML
    QString plainText; // the body without markup, for searching
};

// Memvora.hlp: a UTF-8 text file of our own format. Lines beginning with '#' before the
// first page are comments. A page begins with a line "@topic NUMBER TITLE", may go on with
// a line "@keywords word; word; ...", and runs to the next "@topic" line; its body is
// simple HTML, and <a href="topic:NUMBER"> links to another page.
class HelpFile {
public:
    // Reads and parses the file; false with errorString() when it cannot be used.
    bool load(const QString &path);
    bool parse(const QByteArray &utf8);

    bool isLoaded() const { return !m_pages.isEmpty(); }
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }

    // The pages in the order of the file, which is the order of the contents.
    const QList<HelpPage> &pages() const { return m_pages; }
    const HelpPage *page(int topic) const;

    // Topics whose title, keywords or text hold the key, ignoring case. Titles and keywords
    // that begin with the key come first, then those that hold it, then pages that only
    // mention it; an empty key lists every page by title.
    QList<int> search(const QString &key) const;

private:
    QString m_path;
    QString m_error;
    QList<HelpPage> m_pages;
};

} // namespace mv
