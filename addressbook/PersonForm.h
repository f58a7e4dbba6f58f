#pragma once

#include <QString>

class QGridLayout;
class QLabel;
class QLineEdit;
class QTabWidget;
class QWidget;

namespace mv {

// What the two windows over the people of the address book (the name editor and the address
// book's tree view) build their boxes from, so that a field takes the same text in both.
namespace PersonForm {

// The longest text the box of a field of TblNameAddress takes; 0 for as long as the field holds.
int textLimit(const QString &field);

// A box of the control array txtFields: named "txtFields_" + index, bound to `field` by its tag,
// taking no more than the field's limit.
QLineEdit *textBox(int index, const QString &field);

// A label of the control array lblLabels, the caption of `buddy`.
QLabel *label(int index, const QString &caption, QWidget *buddy);

// One page of a person's details on a tab control: row by row, a label and then one box across
// the page or two boxes side by side.
class DetailsPage {
public:
    DetailsPage(QTabWidget *tabs, const QString &title);

    // A row; `label` may be null for a row that goes on with the one above.
    void addLine(QLabel *label, QWidget *box, QWidget *second = nullptr);
    // A row of one control across both box columns, under the boxes (a check box).
    void addAcross(QWidget *control);
    // Ends the page: the boxes share the width, the rows keep to the top.
    void finish();
    QGridLayout *grid() const { return m_grid; }
    int rows() const { return m_row; }

private:
    QGridLayout *m_grid;
    int m_row = 0;
};

} // namespace PersonForm

} // namespace mv
