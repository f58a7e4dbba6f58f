#include "ui/RecordEditing.h"

#include "core/ErrorReport.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/WaitCursor.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"
#include "ui/binding/DataCombo.h"
#include "ui/binding/DataControl.h"
#include "ui/binding/DataGrid.h"
#include "ui/binding/TypingLimit.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <algorithm>
#include <limits>
#include <memory>

namespace mv::RecordEditing {

namespace {

const QString kPasteError = QStringLiteral("Paste error");

// ---- sorting ---------------------------------------------------------------------------

// The data control binds a record set that its caller keeps owning. The ordered record set of
// the last sort lives here, as a child of the control, until the control has moved on to
// another record set (a later sort, a new record source, closing) or goes itself.
class SortedRecordset : public QObject {
    // Its own meta object, so looking it up among the control's children finds only it.
    Q_OBJECT
public:
    explicit SortedRecordset(DataControl &control) : QObject(&control), m_control(&control)
    {
        // Queued: everyone else hears of the change first and lets go of the old rows.
        connect(&control, &DataControl::recordsetChanged, this, &SortedRecordset::releaseUnused, Qt::QueuedConnection);
    }

    static SortedRecordset &of(DataControl &control)
    {
        auto *keeper = control.findChild<SortedRecordset *>(QString(), Qt::FindDirectChildrenOnly);
        return keeper ? *keeper : *new SortedRecordset(control);
    }

    // Takes the record set the control now shows; the one it replaced goes.
    void hold(std::unique_ptr<Recordset> recordset) { m_recordset = std::move(recordset); }

private:
    void releaseUnused()
    {
        if (m_recordset && m_control->recordset() != m_recordset.get())
            m_recordset.reset();
    }

    DataControl *m_control;
    std::unique_ptr<Recordset> m_recordset;
};

// ---- the focused control ---------------------------------------------------------------

enum class Kind { Other, TextBox, PlainCombo, BoundCombo, GridCell };

// The control the Edit menu works on, and the grid it belongs to when it is a grid or the
// editor of one of its cells.
struct Target {
    Kind kind = Kind::Other;
    QWidget *widget = nullptr;
    DataGrid *grid = nullptr;

    // Whether the control stands for a data base field: its tag (a grid's, for a cell) names one.
    bool tied() const
    {
        const QWidget *control = grid ? grid : widget;
        return control && !control->property("tag").toString().isEmpty();
    }

    // The data base field behind the control: a grid's current column, else the tag.
    QString field() const
    {
        if (grid)
            return grid->column(grid->currentColumn()).dataField();
        return widget ? widget->property("tag").toString() : QString();
    }

    bool readOnly() const
    {
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            return edit->isReadOnly();
        if (auto *edit = qobject_cast<QPlainTextEdit *>(widget))
            return edit->isReadOnly();
        if (auto *edit = qobject_cast<QTextEdit *>(widget))
            return edit->isReadOnly();
        return false;
    }
};

QWidget *windowFocus(QWidget *widget)
{
    // A menu is a window of its own; the control that had the focus is in the window below it.
    while (widget && widget->isWindow() && (widget->windowFlags() & Qt::Popup) == Qt::Popup)
        widget = widget->parentWidget();
    return widget ? widget->window()->focusWidget() : nullptr;
}

// The focused control: the application's focus, else the focus of the window the Edit menu
// belongs to (for instance while the application itself is not active).
QWidget *focusedWidget(const QList<QAction *> &actions = {})
{
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    for (QAction *action : actions) {
        if (!action)
            continue;
        for (QObject *object : action->associatedObjects())
            if (QWidget *focus = windowFocus(qobject_cast<QWidget *>(object)))
                return focus;
        if (QWidget *focus = windowFocus(qobject_cast<QWidget *>(action->parent())))
            return focus;
    }
    return windowFocus(QApplication::activeWindow());
}

DataGrid *gridAround(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *grid = qobject_cast<DataGrid *>(w))
            return grid;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

Target targetOf(QWidget *focus)
{
    Target t;
    if (!focus)
        return t;
    // The line edit inside a combo box or a spin box stands for its owner.
    if (qobject_cast<QLineEdit *>(focus) && focus->parentWidget()
        && (qobject_cast<QComboBox *>(focus->parentWidget())
            || qobject_cast<QAbstractSpinBox *>(focus->parentWidget())))
        focus = focus->parentWidget();
    t.widget = focus;
    t.grid = gridAround(focus);
    if (t.grid == focus)
        t.kind = Kind::GridCell;
    else if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus)
             || qobject_cast<QTextEdit *>(focus))
        t.kind = Kind::TextBox; // also the editor of a grid cell, checked against the cell's column
    else if (qobject_cast<DataCombo *>(focus))
        t.kind = Kind::BoundCombo;
    else if (auto *combo = qobject_cast<QComboBox *>(focus))
        // The drop-down list of a grid column edits like a bound combo box.
        t.kind = t.grid && combo->isEditable() ? Kind::BoundCombo : Kind::PlainCombo;
    else
        t.grid = nullptr;
    return t;
}

Target focusedTarget(const QList<QAction *> &actions = {}) { return targetOf(focusedWidget(actions)); }

QString plainText(QString text)
{
    // A text cursor separates paragraphs with U+2029; the clipboard wants line breaks.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

QModelIndex currentCell(const DataGrid *grid)
{
    const QModelIndex current = grid->currentIndex();
    return current.isValid() ? current.siblingAtColumn(grid->currentColumn()) : QModelIndex();
}

// What Copy and Cut take, and what decides whether they are offered.
QString takenText(const Target &t)
{
    switch (t.kind) {
    case Kind::TextBox:
        if (auto *edit = qobject_cast<QLineEdit *>(t.widget))
            return edit->selectedText();
        if (auto *edit = qobject_cast<QPlainTextEdit *>(t.widget))
            return plainText(edit->textCursor().selectedText());
        if (auto *edit = qobject_cast<QTextEdit *>(t.widget))
            return plainText(edit->textCursor().selectedText());
        return {};
    case Kind::BoundCombo: {
        auto *combo = static_cast<QComboBox *>(t.widget);
        return combo->lineEdit() ? combo->lineEdit()->selectedText() : QString();
    }
    case Kind::PlainCombo: return static_cast<QComboBox *>(t.widget)->currentText();
    case Kind::GridCell:
        return currentCell(t.grid).isValid() ? t.grid->column(t.grid->currentColumn()).text() : QString();
    case Kind::Other: return {};
    }
    return {};
}

// The grid takes a cell's new text as a typed edit: its column checks run, and the window
// hears of the change.
void setCellText(const Target &t, const QString &text)
{
    const QModelIndex cell = currentCell(t.grid);
    if (cell.isValid())
        t.grid->model()->setData(cell, text, Qt::EditRole);
}

void removeTaken(const Target &t)
{
    switch (t.kind) {
    case Kind::TextBox:
        if (auto *edit = qobject_cast<QLineEdit *>(t.widget)) {
            if (edit->hasSelectedText())
                edit->del();
        } else if (auto *edit = qobject_cast<QPlainTextEdit *>(t.widget)) {
            edit->textCursor().removeSelectedText();
        } else if (auto *edit = qobject_cast<QTextEdit *>(t.widget)) {
            edit->textCursor().removeSelectedText();
        }
        break;
    case Kind::BoundCombo: {
        QLineEdit *edit = static_cast<QComboBox *>(t.widget)->lineEdit();
        if (edit && edit->hasSelectedText())
            edit->del();
        break;
    }
    case Kind::PlainCombo: {
        auto *combo = static_cast<QComboBox *>(t.widget);
        if (combo->isEditable())
            combo->setEditText(QString());
        else
            combo->setCurrentIndex(-1);
        break;
    }
    case Kind::GridCell: setCellText(t, QString()); break;
    case Kind::Other: break;
    }
}

void insertText(const Target &t, const QString &text)
{
    switch (t.kind) {
    case Kind::TextBox:
        // Inserting replaces the selection, as the user's own paste does, and counts as typing.
        if (auto *edit = qobject_cast<QLineEdit *>(t.widget))
            edit->insert(text);
        else if (auto *edit = qobject_cast<QPlainTextEdit *>(t.widget))
            edit->insertPlainText(text);
        else if (auto *edit = qobject_cast<QTextEdit *>(t.widget))
            edit->insertPlainText(text);
        break;
    case Kind::BoundCombo:
        if (QLineEdit *edit = static_cast<QComboBox *>(t.widget)->lineEdit())
            edit->insert(text);
        break;
    case Kind::PlainCombo: {
        auto *combo = static_cast<QComboBox *>(t.widget);
        if (combo->isEditable()) {
            combo->setEditText(text);
        } else {
            // A list without an edit field can only show one of its own items.
            const int index = combo->findText(text, Qt::MatchFixedString);
            if (index >= 0)
                combo->setCurrentIndex(index);
        }
        break;
    }
    case Kind::GridCell: setCellText(t, text); break;
    case Kind::Other: break;
    }
}

// The length of the control's text once `text` has gone in: it replaces the selection of a
// text box or a bound combo, and the whole text of a plain combo or a grid cell.
qsizetype lengthAfterPaste(const Target &t, const QString &text)
{
    QString whole;
    if (auto *edit = qobject_cast<QLineEdit *>(t.widget))
        whole = edit->text();
    else if (auto *edit = qobject_cast<QPlainTextEdit *>(t.widget))
        whole = edit->toPlainText();
    else if (auto *edit = qobject_cast<QTextEdit *>(t.widget))
        whole = edit->toPlainText();
    else if (t.kind == Kind::BoundCombo)
        whole = static_cast<QComboBox *>(t.widget)->currentText();
    else
        return text.size();
    return whole.size() - takenText(t).size() + text.size();
}

// The longest text the control may hold for its field: the field's size, and a text box's
// own limit when that is smaller.
qsizetype textLimit(const Target &t, const FieldInfo &field)
{
    qsizetype limit = field.size > 0 ? field.size : std::numeric_limits<qsizetype>::max();
    QLineEdit *edit = qobject_cast<QLineEdit *>(t.widget);
    if (!edit && t.kind == Kind::BoundCombo)
        edit = static_cast<QComboBox *>(t.widget)->lineEdit();
    if (edit)
        limit = std::min<qsizetype>(limit, TypingLimit::of(edit));
    return limit;
}

// The refusal for a text the field behind the control cannot take, or an empty string.
QString refusal(const Target &t, const FieldInfo &field, const QString &text)
{
    switch (field.type) {
    case DataType::Text:
        // The text must fit once it has replaced the selection, not only on its own: a box that
        // already holds most of its field has less room left.
        if (lengthAfterPaste(t, text) > textLimit(t, field))
            return QStringLiteral("Clipboard Text too large for this field");
        return {};
    case DataType::Date:
        if (!FieldTypes::parseDate(text).isValid())
            return QStringLiteral("Clipboard text is not a valid date");
        return {};
    case DataType::Integer:
    case DataType::Long:
    case DataType::Currency:
    case DataType::Single:
    case DataType::Double:
        if (!FieldTypes::parseNumber(text))
            return QStringLiteral("Clipboard text is not a valid number");
        return {};
    default: return {}; // a memo takes any text
    }
}

QString clipboardText()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

void putOnClipboard(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

} // namespace

bool sortRecords(DataControl &control, const QString &table, const QString &field, const QString &order)
{
    try {
        const WaitCursor wait;
        Database *database = control.database();
        if (!database || !database->isOpen())
            throw EngineError::standard(Err::ObjectInvalid);
        const QString statement = QStringLiteral("SELECT * FROM [%1] ORDER BY [%2] %3;").arg(table, field, order);
        std::unique_ptr<Recordset> sorted = database->openRecordset(statement, RecordsetType::Dynaset);
        SortedRecordset &keeper = SortedRecordset::of(control);
        // The window may refuse to leave its record; then nothing changes.
        if (!control.setRecordset(sorted.get()))
            return false;
        keeper.hold(std::move(sorted));
        control.refresh();
        return true;
    } catch (const EngineError &error) {
        // The pointer is back to the default here: the wait cursor has gone with the try block.
        if (error.number() == Err::MemoSortKey) {
            Messages::beep();
            Messages::show(
                QStringLiteral("Cannot sort on selected (Notes) field; Please try sorting on a different field"),
                Msg::OkOnly | Msg::Information, QStringLiteral("Sort error"));
        } else {
            ErrorReport::show(error, QStringLiteral("Sort records error"));
        }
    } catch (const std::exception &error) {
        ErrorReport::show(error, QStringLiteral("Sort records error"));
    }
    return false;
}

void updateEditMenu(QAction *cut, QAction *copy, QAction *paste)
{
    bool copyOn = false;
    bool cutOn = false;
    bool pasteOn = false;
    try {
        const Target t = focusedTarget({cut, copy, paste});
        if (t.kind != Kind::Other) {
            copyOn = !takenText(t).isEmpty();
            // A box the user cannot type into can neither lose text nor take any.
            cutOn = copyOn && !t.readOnly();
            pasteOn = !t.readOnly() && !clipboardText().isEmpty();
        }
    } catch (const std::exception &error) {
        // The menu opens with the commands off; nothing to report for opening a menu.
        logIgnored(lcRecords(), "Enabling Cut, Copy and Paste", error);
    }
    if (cut)
        cut->setEnabled(cutOn);
    if (copy)
        copy->setEnabled(copyOn);
    if (paste)
        paste->setEnabled(pasteOn);
}

void copy()
{
    try {
        const QString text = takenText(focusedTarget());
        if (!text.isEmpty())
            putOnClipboard(text);
    } catch (const std::exception &error) {
        ErrorReport::show(error, QStringLiteral("Copy error"));
    }
}

void cut()
{
    try {
        const Target t = focusedTarget();
        if (t.readOnly())
            return;
        const QString text = takenText(t);
        if (text.isEmpty())
            return;
        putOnClipboard(text);
        removeTaken(t);
    } catch (const std::exception &error) {
        ErrorReport::show(error, QStringLiteral("Cut error"));
    }
}

void paste(Recordset *recordset)
{
    try {
        const QString text = clipboardText();
        if (text.isEmpty())
            return;
        const Target t = focusedTarget();
        if (t.kind == Kind::Other || t.readOnly())
            return;
        if (t.tied() && recordset) {
            const QString refused = refusal(t, recordset->field(t.field()), text);
            if (!refused.isEmpty()) {
                Messages::beep();
                Messages::show(refused, Msg::OkOnly | Msg::Exclamation, kPasteError);
                return;
            }
        }
        insertText(t, text);
    } catch (const std::exception &error) {
        ErrorReport::show(error, kPasteError);
    }
}

} // namespace mv::RecordEditing

#include "RecordEditing.moc"
