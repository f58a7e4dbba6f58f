/*
 * Holds a lookup list and builds the editable combo a grid cell is edited with, and tracks whether
 * the user typed or picked since that combo opened. acceptValue settles a typed value: empty text
 * is taken as is, a listed value is replaced by the list's spelling, and anything else is left to
 * notInList handlers.
 */
#include "ui/binding/DropDown.h"

#include <QComboBox>
#include <QLineEdit>

namespace mv {

DropDown::DropDown(QObject *parent) : QObject(parent) {}

void DropDown::setListSource(DataControl *control, const QString &field) { m_list.setSource(control, field); }

QString DropDown::text() const { return m_editor ? m_editor->currentText() : m_text; }

QString DropDown::selectedText() const
{
    return m_editor && m_editor->lineEdit() ? m_editor->lineEdit()->selectedText() : QString();
}

QComboBox *DropDown::createEditor(QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(m_list.items());
    m_editor = combo;
    // Each new editor starts unchanged, so dataChanged() is about the cell now open only.
    m_dataChanged = false;
    connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this] { m_dataChanged = true; });
    connect(combo, &QComboBox::activated, this, [this] { m_dataChanged = true; });
    return combo;
}

std::optional<QString> DropDown::acceptValue(const QString &typed)
{
    // The typed text is recorded even when it is then refused, so text() reports it.
    m_text = typed;
    if (typed.isEmpty())
        return typed;
    const int index = m_list.indexOf(typed);
    if (index >= 0) {
        // For example, typed "red" against a listed "Red" is taken as "Red".
        m_text = m_list.items()[index];
        return m_text;
    }
    bool accept = true;
    Q_EMIT notInList(typed, accept);
    if (!accept)
        return std::nullopt;
    return typed;
}

} // namespace mv
