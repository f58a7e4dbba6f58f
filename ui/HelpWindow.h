#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;
class QUrl;

namespace mv {

class HelpFile;

// The help window: the list of topics (all of them, or those the search key finds) beside
// the page of the chosen topic.
class FrmHelp : public QWidget {
    Q_OBJECT
public:
    explicit FrmHelp(const HelpFile &file, QWidget *parent = nullptr);

    // Shows a page; false when the file has no such topic (the contents show instead).
    bool showTopic(int topic);
    // Lists every topic in the order of the contents and shows the first page.
    void showContents();
    // Lists the topics that the key finds and puts the focus on the search box.
    void showSearch(const QString &key = {});

    int currentTopic() const { return m_current; }
    // The topics the list shows, top to bottom.
    QList<int> listedTopics() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QList<int> allTopics() const;
    void fillList(const QList<int> &topics);
    void render(int topic, bool remember);
    void linkClicked(const QUrl &url);
    void goBack();

    const HelpFile &m_file;
    QLineEdit *m_search;
    QListWidget *m_topics;
    QTextBrowser *m_page;
    QPushButton *m_back;
    QLabel *m_note;
    int m_current = 0;
    QList<int> m_history;
};

} // namespace mv
