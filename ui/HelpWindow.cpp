/*
 * Shows help pages from a HelpFile: a search box and topic list on the left, the page on the
 * right. Every path to a page ends in render. render draws the page, records the previous topic in
 * a back history and selects the matching list row. fillList rebuilds the list from topic numbers,
 * skipping those the file lacks. The window holds a reference to the file, so the file must
 * outlive it. Signal blockers stop changes made in code to the search box and the list from firing
 * their own handlers.
 */
#include "ui/HelpWindow.h"

#include "core/HelpFile.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace mv {

FrmHelp::FrmHelp(const HelpFile &file, QWidget *parent) : QWidget(parent, Qt::Window), m_file(file)
{
    setObjectName(QStringLiteral("FrmHelp"));
    setWindowTitle(QStringLiteral("Memvora Help"));

    auto *contents = new QPushButton(QStringLiteral("&Contents"), this);
    contents->setObjectName(QStringLiteral("cmdContents"));
    m_back = new QPushButton(QStringLiteral("&Back"), this);
    m_back->setObjectName(QStringLiteral("cmdBack"));
    // Off at first: there is no history until a second page has been rendered.
    m_back->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(m_back);
    buttons->addStretch();

    auto *searchLabel = new QLabel(QStringLiteral("&Type the first letters of the word you are looking for:"), this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("txtSearch"));
    m_search->setClearButtonEnabled(true);
    searchLabel->setBuddy(m_search);
    m_topics = new QListWidget(this);
    m_topics->setObjectName(QStringLiteral("lstTopics"));

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(searchLabel);
    leftLayout->addWidget(m_search);
    leftLayout->addWidget(m_topics);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("lblNote"));
    m_note->setWordWrap(true);
    m_note->hide();
    m_page = new QTextBrowser(this);
    m_page->setObjectName(QStringLiteral("txtPage"));
    // Links between pages are followed here; nothing is fetched from outside the help file.
    m_page->setOpenLinks(false);
    m_page->setOpenExternalLinks(false);

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_note);
    rightLayout->addWidget(m_page);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(right);
    // Only the page side has a stretch factor, so it takes the extra width when the window grows.
    splitter->setStretchFactor(1, 3);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter);
    resize(860, 600);

    connect(contents, &QPushButton::clicked, this, &FrmHelp::showContents);
    connect(m_back, &QPushButton::clicked, this, &FrmHelp::goBack);
    // Each keystroke refilters the list through HelpFile::search; the page shown stays until a
    // topic is picked.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &key) { fillList(m_file.search(key)); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        // Enter opens the first match; with no match it does nothing.
        if (m_topics->count() > 0)
            render(m_topics->item(0)->data(Qt::UserRole).toInt(), true);
    });
    connect(m_topics, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { render(item->data(Qt::UserRole).toInt(), true); });
    // A click and an activation can both fire for one pick. render records a topic only when it
    // differs from the current one, so the second call adds nothing to the history.
    connect(m_topics, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { render(item->data(Qt::UserRole).toInt(), true); });
    connect(m_page, &QTextBrowser::anchorClicked, this, &FrmHelp::linkClicked);
}

bool FrmHelp::showTopic(int topic)
{
    // The note is set after showContents because render, called from there, hides the note.
    if (!m_file.page(topic)) {
        showContents();
        m_note->setText(
            QStringLiteral(
                "There is no help page for this item (topic %1). The contents of the help are shown instead.")
                .arg(topic));
        m_note->show();
        return false;
    }
    // Cleared with signals blocked, so textChanged does not fill the list with search results just
    // before the full list goes in.
    if (!m_search->text().isEmpty()) {
        const QSignalBlocker block(m_search);
        m_search->clear();
    }
    fillList(allTopics());
    render(topic, true);
    return true;
}

void FrmHelp::showContents()
{
    {
        // Blocked for the same reason: the full list is filled right after.
        const QSignalBlocker block(m_search);
        m_search->clear();
    }
    const QList<int> all = allTopics();
    fillList(all);
    // With an empty file the list is empty and the page stays as it was.
    if (!all.isEmpty())
        render(all.first(), true);
}

void FrmHelp::showSearch(const QString &key)
{
    {
        const QSignalBlocker block(m_search);
        // The key goes in silently and the list is filled once below, instead of twice.
        m_search->setText(key);
    }
    fillList(m_file.search(key));
    m_search->setFocus();
    // With the key selected, typing replaces it at once.
    m_search->selectAll();
}

QList<int> FrmHelp::listedTopics() const
{
    QList<int> topics;
    for (int i = 0; i < m_topics->count(); ++i)
        topics << m_topics->item(i)->data(Qt::UserRole).toInt();
    return topics;
}

void FrmHelp::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Keys other than Escape take the base handling.
    QWidget::keyPressEvent(event);
}

QList<int> FrmHelp::allTopics() const
{
    QList<int> all;
    for (const HelpPage &p : m_file.pages())
        all << p.topic;
    return all;
}

void FrmHelp::fillList(const QList<int> &topics)
{
    const QSignalBlocker block(m_topics);
    m_topics->clear();
    for (int topic : topics) {
        const HelpPage *page = m_file.page(topic);
        // Topics the file lacks are left out, so the list can be shorter than the topics passed
        // in.
        if (!page)
            continue;
        auto *item = new QListWidgetItem(page->title, m_topics);
        item->setData(Qt::UserRole, topic);
    }
}

void FrmHelp::render(int topic, bool remember)
{
    const HelpPage *page = m_file.page(topic);
    if (!page)
        return;
    // Remembers only a move to a different page, and only when a page was already showing
    // (m_current 0 means none yet). goBack passes false. For example: A, then B, gives history
    // [A]; Back shows A and leaves the history empty.
    if (remember && m_current != 0 && m_current != topic)
        m_history.append(m_current);
    m_back->setEnabled(!m_history.isEmpty());
    m_current = topic;
    m_note->hide();
    m_page->setHtml(QStringLiteral("<h2>%1</h2>\n%2").arg(page->title.toHtmlEscaped(), page->body));
    setWindowTitle(QStringLiteral("Memvora Help - ") + page->title);
    for (int i = 0; i < m_topics->count(); ++i) {
        if (m_topics->item(i)->data(Qt::UserRole).toInt() == topic) {
            // Blocked so that selecting the row emits no list signals.
            const QSignalBlocker block(m_topics);
            m_topics->setCurrentRow(i);
            break;
        }
    }
}

void FrmHelp::linkClicked(const QUrl &url)
{
    // Only links like topic:42 are followed, opening topic 42. Any other scheme, or a path that is
    // not a number, is ignored.
    if (url.scheme() == QLatin1String("topic")) {
        bool ok = false;
        const int topic = url.path().toInt(&ok);
        if (ok)
            showTopic(topic);
    }
}

void FrmHelp::goBack()
{
    if (m_history.isEmpty())
        return;
    // render is told not to remember, so going back never grows the history; Back turns off after
    // the last entry is used.
    render(m_history.takeLast(), false);
    m_back->setEnabled(!m_history.isEmpty());
}

} // namespace mv
