#pragma once

#include "core/WaitCursor.h"
#include "ui/ReportRunner.h"

#include <QList>
#include <QMainWindow>

#include <memory>
#include <optional>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QRadioButton;
class QToolBar;

namespace mv {

class CommandTable;
class Report;

// The printouts: the user picks one of twelve (mailing labels on a chosen label sheet, the
// address book, the occasions, the to-do list, the reminder lists, anniversary symbols, birth
// stones and flowers) and previews or prints it. The other windows print through this window
// without showing it (ReportRunner): they choose an option and run print or print preview.
//
// The choice lives in the program's report state (the template chosen and "Report File" once
// an option is chosen), which the callers clear after each run, and in this window's
// selection formula.
class FrmPrintouts : public QMainWindow, public ReportRunnerWindow {
    Q_OBJECT
public:
    explicit FrmPrintouts(QWidget *parent = nullptr);
    ~FrmPrintouts() override;

    // The handler of the option buttons, also called by the windows that print through this one.
    void chooseOption(int option) override;
    void printReport() override;
    void previewReport() override;
    void printerSetup();

    // The selection of the chosen printout; empty for most.
    const QString &selectionFormula() const { return m_formula; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addCommands();
    void buildMenus();
    void buildToolbar();
    void buildFrames();
    void load();
    // The resize rule: the options in the middle of the window, never under the toolbar, and
    // the label type just below them.
    void placeFrames();

    bool labelsChosen() const;
    // Takes the template of the label type named in the combo box; none when no entry matches.
    void resolveLabelTemplate();
    // Shows no option chosen, as the report state says after a caller's run.
    void showNoChoice();
    // The template chosen, read, with this printout's selection.
    Report chosenReport() const;
    // "Please select a valid option first", with the pointer back to normal.
    void askForAnOption(std::optional<WaitCursor> &busy);

    std::unique_ptr<CommandTable> m_commands;
    QToolBar *m_toolbar = nullptr;
    QWidget *m_area = nullptr;
    QGroupBox *m_frameOptions = nullptr;
    QGroupBox *m_frameLabel = nullptr;
    QButtonGroup *m_optionGroup = nullptr;
    QList<QRadioButton *> m_options;
    QComboBox *m_labelTypes = nullptr;
    QString m_formula;
    bool m_everShown = false;
};

} // namespace mv
