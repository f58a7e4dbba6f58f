#pragma once

#include "ui/binding/LookupList.h"

#include <QComboBox>

namespace mv {

class DataControl;

// An editable combo box whose list is a column (normally `Desc`) of a data control's record
// set. Its value may be bound to a field of another data control like any entry control.
// When the user leaves it with typed text that is not in the list it raises notInList(); the
// handler may add the value to the list's table and keep it, or refuse it, and the combo
// then shows again what it held before the typing.
class DataCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DataCombo(QWidget *parent = nullptr);

    void setListSource(DataControl *control, const QString &field = QStringLiteral("Desc"));
    const LookupList &list() const { return m_list; }

    QString text() const { return currentText(); }
    QString selectedText() const;

    // Whether the value was changed since the data control loaded or wrote it.
    bool dataChanged() const { return m_dataChanged; }
    void setDataChanged(bool changed) { m_dataChanged = changed; }
    // Shows a stored value; not a change.
    void loadText(const QString &text);

Q_SIGNALS:
    void notInList(const QString &value, bool &accept);

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillList();
    void noteChange();
    void checkTypedValue();

    LookupList m_list;
    bool m_dataChanged = false;
    bool m_loading = false;
    bool m_typed = false;
    bool m_changedBeforeTyping = false;
    QString m_accepted; // what the combo held before the user typed
};

} // namespace mv
