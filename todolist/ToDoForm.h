#pragma once

#include <QGroupBox>
#include <QHash>
#include <QString>
#include <QVariant>

namespace mv {

// The form view of the to-do list: one entry at a time in the frame FrameSingleRecord, the
// seven text boxes TxtFields with their labels LblFields, each box tagged with its field.
// Entering a box offers its whole text for typing over; entering an empty entry date box
// first fills in today's date.
class ToDoForm : public QGroupBox {
    Q_OBJECT
public:
    explicit ToDoForm(QWidget *parent = nullptr);

    QWidget *box(int index) const { return m_boxes.value(index); }
    QWidget *boxFor(const QString &field) const;
    // The boxes in the order the Tab key walks them.
    const QList<QWidget *> &tabOrder() const { return m_tabOrder; }

    // What the box of a field shows.
    QString text(const QString &field) const;
    // Puts text into the box of a field; to the binding this is an edit like any other.
    void setText(const QString &field, const QString &text);
    // Gives the entry date box the focus; an empty one gets today's date, as on entering it.
    void enterEntryDate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QHash<int, QWidget *> m_boxes;
    QList<QWidget *> m_tabOrder;
};

} // namespace mv
