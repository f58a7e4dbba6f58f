#pragma once

#include "interchange/BookImport.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QTableWidget;

namespace mv {

// The page that shows what an import will do before anything is written: the first people of
// the file with their occasions and what becomes of each, the problems and warnings, and one
// line of what the import will do in all.
class ImportPreviewPage : public QWidget {
    Q_OBJECT
public:
    explicit ImportPreviewPage(QWidget *parent = nullptr);

    void show(const interchange::BookImport::Preview &preview);

    QTableWidget *table() const { return m_table; }
    QLabel *summary() const { return m_summary; }
    QPlainTextEdit *notices() const { return m_notices; }

private:
    QLabel *m_shown;
    QTableWidget *m_table;
    QLabel *m_noticesLabel;
    QPlainTextEdit *m_notices;
    QLabel *m_summary;
};

} // namespace mv
