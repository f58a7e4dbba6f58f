#include "ui/binding/BoundControl.h"

#include "core/engine/Recordset.h"
#include "ui/binding/DataCombo.h"
#include "ui/binding/TypingLimit.h"
#include "ui/binding/ValueText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace mv {

namespace {

QVariant currentValue(const Recordset *recordset, const QString &field)
{
    if (!recordset || !recordset->isOpen())
        return {};
    if (recordset->editMode() == EditMode::None && (recordset->bof() || recordset->eof()))
        return {};
    return recordset->value(field);
}

class LineEditBinding : public BoundControl {
public:
    explicit LineEditBinding(QLineEdit *edit) : BoundControl(edit), m_edit(edit)
    {
        // textEdited comes before textChanged, so a window's own change handler already finds
        // the flag set whichever was connected first.
        connect(edit, &QLineEdit::textEdited, this, [this] { setChanged(true); });
        connect(edit, &QLineEdit::textChanged, this, [this] { noteChange(); });
    }

protected:
    QVariant value() const override { return ValueText::storedForm(m_edit->text()); }
    void show(const QVariant &value) override { TypingLimit::show(m_edit, ValueText::editText(value)); }
    void limitTo(int size) override { TypingLimit::set(m_edit, size); }

private:
    QLineEdit *m_edit;
};

// A document reports its change before the text edit's own textChanged, for the same reason.
template<class Edit> class TextEditBinding : public BoundControl {
public:
    explicit TextEditBinding(Edit *edit) : BoundControl(edit), m_edit(edit)
    {
        connect(edit->document(), &QTextDocument::contentsChange, this, [this] { noteChange(); });
        // Once the change is complete, never from inside the document's own report of it.
        connect(edit, &Edit::textChanged, this, [this] { takeBackExcess(); });
    }

protected:
    QVariant value() const override { return ValueText::storedForm(m_edit->toPlainText()); }
    void show(const QVariant &value) override
    {
        const QString text = ValueText::editText(value);
        m_shown = text.size(); // a longer note stored by another program is shown whole
        m_edit->setPlainText(text);
    }
    void limitTo(int size) override { m_limit = size; }

private:
    // A box of several lines has no length of its own: what goes past the field's size, typed
    // or pasted, is taken back at once, first from what was just put in before the cursor. A
    // longer text shown may be reworked within its own length.
    void takeBackExcess()
    {
        const int excess = m_edit->document()->characterCount() - 1 - std::max(m_limit, m_shown);
        if (m_limit <= 0 || excess <= 0)
            return;
        QTextCursor cursor = m_edit->textCursor();
        const int beforeCursor = std::min(excess, cursor.position());
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, beforeCursor);
        if (beforeCursor < excess) {
            cursor.movePosition(QTextCursor::End);
            cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, excess);
        }
        cursor.removeSelectedText(); // reports the change again, now within the limit
    }

    Edit *m_edit;
    int m_limit = 0;
    int m_shown = 0; // the length of the text last shown
};

// toggled comes before clicked, the signal a window watches on a check box.
class CheckBoxBinding : public BoundControl {
public:
    explicit CheckBoxBinding(QCheckBox *box) : BoundControl(box), m_box(box)
    {
        connect(box, &QCheckBox::toggled, this, [this] { noteChange(); });
    }

protected:
    QVariant value() const override { return m_box->isChecked(); }
    void show(const QVariant &value) override { m_box->setChecked(!value.isNull() && value.toBool()); }

private:
    QCheckBox *m_box;
};

// A combo box bound by its text: lookup combos show and store the entry itself.
class ComboBoxBinding : public BoundControl {
public:
    explicit ComboBoxBinding(QComboBox *combo) : BoundControl(combo), m_combo(combo)
    {
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { noteChange(); });
        connect(combo, &QComboBox::editTextChanged, this, [this] { noteChange(); });
        if (QLineEdit *edit = combo->lineEdit())
            connect(edit, &QLineEdit::textEdited, this, [this] { setChanged(true); });
    }

protected:
    QVariant value() const override { return ValueText::storedForm(m_combo->currentText()); }
    void show(const QVariant &value) override
    {
        const QString text = ValueText::editText(value);
        m_combo->setCurrentIndex(m_combo->findText(text, Qt::MatchFixedString));
        if (m_combo->isEditable())
            m_combo->setEditText(text);
    }

private:
    QComboBox *m_combo;
};

// The data combo keeps its own changed flag, so that it can answer for itself.
class DataComboBinding : public BoundControl {
public:
    explicit DataComboBinding(DataCombo *combo) : BoundControl(combo), m_combo(combo) {}

    bool isChanged() const override { return m_combo->dataChanged(); }
    void setChanged(bool changed) override { m_combo->setDataChanged(changed); }

protected:
    QVariant value() const override { return ValueText::storedForm(m_combo->text()); }
    void show(const QVariant &value) override { m_combo->loadText(ValueText::editText(value)); }
    void limitTo(int size) override { TypingLimit::set(m_combo->lineEdit(), size); }

private:
    DataCombo *m_combo;
};

} // namespace

BoundControl::BoundControl(QWidget *control) : m_widget(control), m_field(control->property("tag").toString()) {}

std::unique_ptr<BoundControl> BoundControl::create(QWidget *control)
{
    if (auto *combo = qobject_cast<DataCombo *>(control))
        return std::make_unique<DataComboBinding>(combo);
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return std::make_unique<ComboBoxBinding>(combo);
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return std::make_unique<LineEditBinding>(edit);
    if (auto *edit = qobject_cast<QPlainTextEdit *>(control))
        return std::make_unique<TextEditBinding<QPlainTextEdit>>(edit);
    if (auto *edit = qobject_cast<QTextEdit *>(control))
        return std::make_unique<TextEditBinding<QTextEdit>>(edit);
    if (auto *box = qobject_cast<QCheckBox *>(control))
        return std::make_unique<CheckBoxBinding>(box);
    return nullptr;
}

void BoundControl::noteChange()
{
    if (!m_loading)
        setChanged(true);
}

void BoundControl::writeTo(Recordset &recordset) { recordset.setValue(m_field, value()); }

void BoundControl::load(const Recordset *recordset)
{
    if (recordset && recordset->isOpen()) {
        const int index = recordset->fieldIndex(m_field);
        if (index >= 0 && recordset->field(index).type == DataType::Text && recordset->field(index).size > 0)
            limitTo(recordset->field(index).size);
    }
    // Cleared before the control changes, so that a window's change handler running while the
    // stored value goes in never sees the edits being dropped as still there; and cleared even
    // when the stored value cannot be read (the record was deleted by another program), since
    // the edits are dropped all the same.
    setChanged(false);
    const QVariant stored = currentValue(recordset, m_field);
    m_loading = true;
    try {
        show(stored);
    } catch (...) {
        m_loading = false;
        throw;
    }
    m_loading = false;
    setChanged(false);
}

} // namespace mv
