#pragma once

#include "interchange/BookExport.h"

#include <QDialog>
#include <QList>

class QPushButton;
class QRadioButton;

namespace mv {

// Writes the book out for a phone, a mail program or a calendar: the user picks the format and
// the file, and is told how many people (or, for a calendar, entries) were written.
class FrmExport : public QDialog {
    Q_OBJECT
public:
    explicit FrmExport(QWidget *parent = nullptr);

    interchange::BookExport::Format format() const;
    void setFormat(interchange::BookExport::Format format);
    // The save dialog, then the file; the window closes once the file is written.
    void exportBook();

private:
    QList<QRadioButton *> m_formats; // in the order of BookExport::Format
    QPushButton *m_cmdExport;
    QPushButton *m_cmdCancel;
};

} // namespace mv
