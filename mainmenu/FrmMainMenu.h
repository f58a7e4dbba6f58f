#pragma once

#include <QMainWindow>

#include <exception>

class QAction;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolBar;

namespace mv {

class SyncCommand;

// The main menu of Memvora: ten options, their menus and toolbar, and the way the program ends.
class FrmMainMenu : public QMainWindow {
    Q_OBJECT
public:
    explicit FrmMainMenu(QWidget *parent = nullptr);

    static constexpr int kOptionCount = 10;
    // The caption of each option's label, with "&&" standing for one ampersand.
    static QString optionCaption(int index);

    // Runs option 0 to 9, the one handler of the button, its label, the menu item and the tool.
    void runOption(int index);
    void runToolbarKey(const QString &key);
    void printerSetup();
    // File > Synchronize: the book with the server, with progress and Cancel.
    void synchronize();
    // The automatic sync, when the options turn it on: one now, then every so many minutes.
    void startAutomaticSync();

    QPushButton *optionButton(int index) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildOptions();
    void showAddressWindow(const QString &name, bool *shownFlag, int tipTopic, const QString &focusName);
    void showToDoList();
    void showModeless(const QString &name);
    void showModal(const QString &name);
    void openUtilities();
    // Lack of memory has its fixed text; options 3, 4, 5 and 7 report any other failure under
    // their own titles, the rest only log it.
    void reportOptionFailure(int index, const std::exception &error);
    // The ending sequence; false when a window refused to close.
    bool endProgram();

    QToolBar *m_toolbar = nullptr;
    QLabel *m_picture = nullptr;
    QGroupBox *m_frameOptions = nullptr;
    QList<QPushButton *> m_optionButtons;
    SyncCommand *m_sync = nullptr;
    bool m_ended = false;
};

} // namespace mv
