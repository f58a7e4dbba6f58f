#include "todolist/ToDoForm.h"

#include "core/engine/Clock.h"
#include "todolist/ToDoFields.h"
#include "ui/binding/ValueText.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include <utility>

namespace mv {

namespace {

// Wide enough for a date, a time or a telephone number in any short format.
constexpr int kShortBoxWidth = 130;

QString textOf(const QWidget *box)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(box))
        return edit->text();
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(box))
        return memo->toPlainText();
    return {};
}

} // namespace

ToDoForm::ToDoForm(QWidget *parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("FrameSingleRecord"));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);

    // Builds the box of a field and its label.
    const auto make = [this](const ToDoFields::Field &field) {
        QWidget *box = nullptr;
        if (QLatin1String(field.name) == QLatin1String("AdditionalNotes")) {
            // Additional notes run over several lines.
            auto *memo = new QPlainTextEdit(this);
            memo->setTabChangesFocus(true);
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            memo->setMinimumHeight(110);
            box = memo;
        } else {
            box = new QLineEdit(this);
        }
        box->setObjectName(QStringLiteral("TxtFields_%1").arg(field.box));
        box->setProperty("tag", QLatin1String(field.name));
        box->installEventFilter(this);
        m_boxes.insert(field.box, box);
        auto *label = new QLabel(field.label, this);
        label->setObjectName(QStringLiteral("LblFields_%1").arg(field.box));
        label->setBuddy(box);
        return std::make_pair(label, box);
    };
    QHash<int, std::pair<QLabel *, QWidget *>> parts;
    for (const ToDoFields::Field &field : ToDoFields::kFields)
        parts.insert(field.box, make(field));

    // What an entry is about first, then when, then with whom, then the notes.
    const auto place = [&](int index, int row, int column, int span = 1) {
        grid->addWidget(parts[index].first, row, column);
        grid->addWidget(parts[index].second, row, column + 1, 1, span);
        m_tabOrder << parts[index].second;
    };
    place(0, 0, 0);
    place(1, 1, 0, 3);
    place(2, 2, 0);
    place(4, 2, 2);
    place(6, 3, 0);
    place(5, 3, 2);
    place(3, 4, 0, 3);
    for (int index : {0, 2, 4, 5})
        m_boxes[index]->setFixedWidth(kShortBoxWidth);
    parts[3].first->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, 220);
    for (int i = 1; i < m_tabOrder.size(); ++i)
        setTabOrder(m_tabOrder[i - 1], m_tabOrder[i]);
}

QWidget *ToDoForm::boxFor(const QString &field) const
{
    const ToDoFields::Field *f = ToDoFields::byName(field);
    return f ? m_boxes.value(f->box) : nullptr;
}

QString ToDoForm::text(const QString &field) const { return textOf(boxFor(field)); }

void ToDoForm::setText(const QString &field, const QString &text)
{
    QWidget *box = boxFor(field);
    if (auto *edit = qobject_cast<QLineEdit *>(box))
        edit->setText(text);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(box))
        memo->setPlainText(text);
}

void ToDoForm::enterEntryDate()
{
    QWidget *box = m_boxes.value(0);
    // Already in the box, the focus brings no news of entering it.
    if (box->hasFocus() && textOf(box).isEmpty())
        setText(ToDoFields::kEntryDate, ValueText::editText(Clock::today()));
    box->setFocus();
}

bool ToDoForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // An entry is made today unless the user says otherwise.
        if (watched == m_boxes.value(0) && textOf(m_boxes.value(0)).isEmpty())
            setText(ToDoFields::kEntryDate, ValueText::editText(Clock::today()));
        // After the click that gave the focus has placed the cursor.
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(watched))
            QTimer::singleShot(0, memo, &QPlainTextEdit::selectAll);
    }
    return QGroupBox::eventFilter(watched, event);
}

} // namespace mv
