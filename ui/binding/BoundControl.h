#pragma once

#include "ui/binding/RecordEditor.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>

namespace mv {

// One entry control bound to a field of a data control's record set; the field is the
// control's `tag` property. It keeps an explicit changed flag: set by every change of the
// control's value that the binding did not make itself (typing, a click, a paste, code
// filling in a default), cleared when the binding loads the control or writes its value.
// Values are never compared: retyping the stored text still counts as a change.
class BoundControl : public QObject, public RecordEditor {
    Q_OBJECT
public:
    // The binding for a supported kind of control (line edit, plain or rich text edit, check
    // box, combo box, data combo), or null.
    static std::unique_ptr<BoundControl> create(QWidget *control);

    QWidget *widget() const { return m_widget; }
    const QString &field() const { return m_field; }

    bool hasEdits() const override { return isChanged(); }
    void writeTo(Recordset &recordset) override;
    void written() override { setChanged(false); }
    void load(const Recordset *recordset) override;

    virtual bool isChanged() const { return m_changed; }
    virtual void setChanged(bool changed) { m_changed = changed; }

protected:
    explicit BoundControl(QWidget *control);

    virtual QVariant value() const = 0;
    // Puts a stored value into the control; changes it makes do not count as edits.
    virtual void show(const QVariant &value) = 0;
    // Lets the control take no more text than `size` characters, the size of its text field.
    // A control with a smaller limit of its own keeps that one.
    virtual void limitTo(int size) { Q_UNUSED(size); }
    // Connected to the control's change signals.
    void noteChange();

private:
    QPointer<QWidget> m_widget;
    QString m_field;
    bool m_changed = false;
    bool m_loading = false;
};

} // namespace mv
