#pragma once

#include "ui/binding/LookupList.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QComboBox;
class QWidget;

namespace mv {

class DataControl;

// The list of a grid column: a column (normally `Desc`) of a data control's record set,
// offered in an editable combo when a cell of the column is edited. A typed value that is not
// in the list raises notInList() when the cell is left; a refused value is not taken and the
// cell keeps what it held. Attach it with DataGridColumn::setDropDown().
class DropDown : public QObject {
    Q_OBJECT
public:
    explicit DropDown(QObject *parent = nullptr);

    void setListSource(DataControl *control, const QString &field = QStringLiteral("Desc"));
    const LookupList &list() const { return m_list; }

    // The text of the cell being edited, or the last one taken.
    QString text() const;
    QString selectedText() const;
    // Whether the user changed the text since the cell's editor opened.
    bool dataChanged() const { return m_dataChanged; }

    // Used by the grid's cell editing.
    QComboBox *createEditor(QWidget *parent);
    // Raises notInList() for a value not in the list; returns the value to take (the list's
    // own spelling of a listed value), or nothing when the value is refused.
    std::optional<QString> acceptValue(const QString &typed);

Q_SIGNALS:
    void notInList(const QString &value, bool &accept);

private:
    LookupList m_list;
    QPointer<QComboBox> m_editor;
    QString m_text;
    bool m_dataChanged = false;
};

} // namespace mv
