#include "ui/binding/DataCombo.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace mv {

DataCombo::DataCombo(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    // The list is the lookup table's; typing never adds to it behind the data base's back.
    setInsertPolicy(QComboBox::NoInsert);
    connect(&m_list, &LookupList::changed, this, &DataCombo::fillList);
    // Connected here, before any window can connect, so a window's change handler always
    // finds the flag already set.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (!m_typed)
            m_changedBeforeTyping = m_dataChanged;
        m_typed = true;
        m_dataChanged = true;
    });
    connect(this, &QComboBox::editTextChanged, this, &DataCombo::noteChange);
    connect(this, &QComboBox::currentIndexChanged, this, &DataCombo::noteChange);
    connect(this, &QComboBox::activated, this, [this] {
        m_typed = false;
        m_accepted = currentText();
    });
}

void DataCombo::setListSource(DataControl *control, const QString &field) { m_list.setSource(control, field); }

QString DataCombo::selectedText() const { return lineEdit()->selectedText(); }

void DataCombo::noteChange()
{
    if (!m_loading)
        m_dataChanged = true;
}

void DataCombo::loadText(const QString &text)
{
    // Not changed any more from the moment the stored value starts to go in.
    m_dataChanged = false;
    m_loading = true;
    setCurrentIndex(m_list.indexOf(text));
    setEditText(text);
    m_loading = false;
    m_dataChanged = false;
    m_typed = false;
    m_accepted = text;
}

// Re-reading the list must not disturb the value shown nor count as a change.
void DataCombo::fillList()
{
    const QString text = currentText();
    const bool loading = m_loading;
    m_loading = true;
    {
        const QSignalBlocker blocker(this);
        clear();
        addItems(m_list.items());
        setCurrentIndex(m_list.indexOf(text));
        setEditText(text);
    }
    m_loading = loading;
}

void DataCombo::checkTypedValue()
{
    if (!m_typed)
        return;
    m_typed = false;
    const QString typed = currentText();
    if (typed.isEmpty()) {
        m_accepted = typed;
        return;
    }
    const int index = m_list.indexOf(typed);
    if (index >= 0) {
        // The list's own spelling is the one stored.
        if (m_list.items()[index] != typed)
            setEditText(m_list.items()[index]);
        m_accepted = currentText();
        return;
    }
    bool accept = true;
    Q_EMIT notInList(typed, accept);
    if (accept) {
        setEditText(typed);
        m_accepted = typed;
    } else {
        // A refused value leaves the combo as it was before the typing, changed flag and all.
        setEditText(m_accepted);
        m_dataChanged = m_changedBeforeTyping;
    }
}

void DataCombo::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    // Opening the list is not leaving the combo.
    if (event->reason() != Qt::PopupFocusReason)
        checkTypedValue();
}

void DataCombo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        checkTypedValue();
    QComboBox::keyPressEvent(event);
}

} // namespace mv
