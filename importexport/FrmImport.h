#pragma once

#include "interchange/BookImport.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace mv {

namespace interchange {
class ContactFile;
}
class CsvMappingPage;
class ImportPreviewPage;

// Brings the people of a vCard or CSV file into the book. The user chooses the file, for CSV
// says where its columns go, and sees what the import will do before anything is written; the
// import then writes the whole file in one transaction, or nothing.
class FrmImport : public QDialog {
    Q_OBJECT
public:
    explicit FrmImport(QWidget *parent = nullptr);
    ~FrmImport() override;

    enum class Page { File, Mapping, Preview };
    Page page() const;

    // The file dialog, then the file's next page; a file that cannot be read is told and the
    // window stays on the choice of file.
    void chooseFile();
    void useFile(const QString &path);
    // From the mapping: the preview.
    void next();
    // Back to the page before.
    void back();
    // Writes the file into the book and tells the summary; the window closes once it is done.
    void import();

    // The people of the file shown in the preview, at most.
    static constexpr int kPreviewRows = 500;

private:
    void showPage(Page page);
    bool runPreview();
    void showFileProblem(const QString &text);
    // What the summary calls the file's parts that could not be read: cards or rows.
    interchange::ImportSummary::Items summaryItems() const;

    QStackedWidget *m_pages;
    QLineEdit *m_fileName;
    QLabel *m_fileFormat;
    CsvMappingPage *m_mapping;
    ImportPreviewPage *m_preview;
    QPushButton *m_cmdBack;
    QPushButton *m_cmdNext;
    QPushButton *m_cmdImport;
    QPushButton *m_cmdCancel;
    std::unique_ptr<interchange::ContactFile> m_file;
};

} // namespace mv
