#include "ui/records/FrmFind.h"

#include "core/ErrorReport.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/WaitCursor.h"
#include "core/engine/Criteria.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"
#include "ui/Help.h"
#include "ui/binding/DataControl.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace mv {

namespace {

const QString kFindFirst = QStringLiteral("FindFirst");
const QString kMatchNotFound = QStringLiteral("Match not found");
const QString kFindTitle = QStringLiteral("Find");

const QString kAnyPart = QStringLiteral("Any Part of Field");
const QString kWhole = QStringLiteral("Whole Field");
const QString kStart = QStringLiteral("Start of Field");
const QString kLessOrEqual = QStringLiteral("Less than or Equal to");
const QString kExact = QStringLiteral("Exact match");
const QString kGreaterOrEqual = QStringLiteral("Greater than or Equal to");

// Dates are searched as text too: the engine matches them in their shown form.
bool searchedAsText(DataType type)
{
    return type == DataType::Text || type == DataType::Memo || type == DataType::Date;
}

// The typed text inside a Like pattern. "*" and "?" stay the wildcards they are in Like, so a
// user may search "Sm?th" or "*son" on purpose. "#" (any digit) and "[" (a set) are taken
// literally: people type them as part of what they look for ("Flat #5"), written as the
// one-character sets "[#]" and "[[]".
QString likePattern(const QString &text)
{
    QString pattern;
    pattern.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('#'))
            pattern += QStringLiteral("[#]");
        else if (c == QLatin1Char('['))
            pattern += QStringLiteral("[[]");
        else
            pattern += c;
    }
    return pattern;
}

// A number field compares with a number: the typed text is read as one and written back in
// the criterion's own form. Anything else is no valid criterion, as the engine says of it.
QString numberLiteral(const QString &text)
{
    const std::optional<double> number = FieldTypes::parseNumber(text);
    if (!number)
        throw EngineError::standard(Err::MalformedCriterion, text);
    return QLocale::c().toString(*number, 'f', QLocale::FloatingPointShortest);
}

QString criterionFor(const QString &field, DataType type, const QString &match, const QString &value)
{
    const QString name = QLatin1Char('[') + field + QLatin1Char(']');
    if (searchedAsText(type)) {
        // The typed text is always a quoted literal: O'Brien is a name like any other.
        if (match == kAnyPart)
            return name + QStringLiteral(" Like ")
                + quotedText(QLatin1Char('*') + likePattern(value) + QLatin1Char('*'));
        if (match == kWhole)
            return name + QStringLiteral(" = ") + quotedText(value);
        if (match == kStart)
            return name + QStringLiteral(" Like ") + quotedText(likePattern(value) + QLatin1Char('*'));
    } else {
        if (match == kLessOrEqual)
            return name + QStringLiteral(" <= ") + numberLiteral(value);
        if (match == kExact)
            return name + QStringLiteral(" = ") + numberLiteral(value);
        if (match == kGreaterOrEqual)
            return name + QStringLiteral(" >= ") + numberLiteral(value);
    }
    throw EngineError::standard(Err::MalformedCriterion, match);
}

std::optional<Bookmark> currentBookmark(const Recordset &recordset)
{
    try {
        if (!recordset.bof() && !recordset.eof())
            return recordset.bookmark();
    } catch (const EngineError &error) {
        logIgnored(lcRecords(), "Finding the record the search starts from", error);
    }
    return std::nullopt;
}

enum class Direction { First, Next, Previous };

// Moves through the data control when there is one, so that the window bound to the record
// set checks the record it leaves and shows the one found. False when the window kept its
// record.
bool moveToMatch(FindState &state, Direction direction, const QString &criteria)
{
    if (DataControl *control = state.control) {
        switch (direction) {
        case Direction::First: return control->findFirst(criteria);
        case Direction::Next: return control->findNext(criteria);
        case Direction::Previous: return control->findPrevious(criteria);
        }
    }
    switch (direction) {
    case Direction::First: state.recordset->findFirst(criteria); break;
    case Direction::Next: state.recordset->findNext(criteria); break;
    case Direction::Previous: state.recordset->findPrevious(criteria); break;
    }
    return true;
}

void goTo(FindState &state, Bookmark bookmark)
{
    if (state.control)
        state.control->setBookmark(bookmark);
    else
        state.recordset->setBookmark(bookmark);
}

void matchNotFound() { Messages::show(kMatchNotFound, Msg::OkOnly | Msg::Information, kFindTitle); }

} // namespace

FindState &FindState::instance()
{
    static FindState state;
    return state;
}

FrmFind::FrmFind(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmFind"));
    setWindowTitle(QStringLiteral("Find"));
    setModal(true);

    auto *label1 = new QLabel(QStringLiteral("Find What:"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    m_txtFindWhat = new QLineEdit(this);
    m_txtFindWhat->setObjectName(QStringLiteral("txtFindWhat"));
    m_txtFindWhat->setMinimumWidth(240);
    label1->setBuddy(m_txtFindWhat);

    auto *label2 = new QLabel(QStringLiteral("Search:"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    m_cmbSearch = new QComboBox(this);
    m_cmbSearch->setObjectName(QStringLiteral("cmbSearch"));
    m_cmbSearch->addItems({QStringLiteral("Up"), QStringLiteral("Down"), QStringLiteral("All")});
    label2->setBuddy(m_cmbSearch);

    auto *label3 = new QLabel(QStringLiteral("Match:"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    m_cmbMatch = new QComboBox(this);
    m_cmbMatch->setObjectName(QStringLiteral("cmbMatch"));
    // Wide enough for the longest kind of either field, so the box does not jump between fields.
    m_cmbMatch->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_cmbMatch->addItems({kLessOrEqual, kExact, kGreaterOrEqual, kAnyPart, kWhole, kStart});
    m_cmbMatch->setMinimumWidth(m_cmbMatch->sizeHint().width());
    m_cmbMatch->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_cmbSearch->setMinimumWidth(m_cmbMatch->minimumWidth() / 2);
    label3->setBuddy(m_cmbMatch);

    m_cmdFindFirst = new QPushButton(QStringLiteral("Find Fir&st"), this);
    m_cmdFindFirst->setObjectName(QStringLiteral("cmdFindFirst"));
    m_cmdFindNext = new QPushButton(QStringLiteral("&Find Next"), this);
    m_cmdFindNext->setObjectName(QStringLiteral("cmdFindNext"));
    m_cmdFindNext->setDefault(true);
    m_cmdClose = new QPushButton(QStringLiteral("Close"), this);
    m_cmdClose->setObjectName(QStringLiteral("cmdClose"));
    m_cmdFindFirst->setEnabled(false);
    m_cmdFindNext->setEnabled(false);

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(8);
    fields->addWidget(label1, 0, 0);
    fields->addWidget(m_txtFindWhat, 0, 1, 1, 2);
    fields->addWidget(label2, 1, 0);
    fields->addWidget(m_cmbSearch, 1, 1);
    fields->addWidget(label3, 2, 0);
    fields->addWidget(m_cmbMatch, 2, 1);
    fields->setColumnStretch(2, 1);
    fields->setRowStretch(3, 1);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(m_cmdFindFirst);
    buttons->addWidget(m_cmdFindNext);
    buttons->addWidget(m_cmdClose);
    buttons->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addLayout(fields, 1);
    layout->addSpacing(16);
    layout->addLayout(buttons);

    connect(m_txtFindWhat, &QLineEdit::textChanged, this, &FrmFind::textChanged);
    connect(m_cmdFindFirst, &QPushButton::clicked, this, [this] { findClicked(kFindFirst); });
    connect(m_cmdFindNext, &QPushButton::clicked, this, [this] { findClicked(QStringLiteral("FindNext")); });
    connect(m_cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    if (parent)
        if (const int topic = Help::topic(parent); topic > 0)
            Help::setTopic(this, topic);

    load();
    resize(sizeHint().width() + 40, sizeHint().height());
}

FrmFind::~FrmFind()
{
    // The caller's record set is only lent while the dialog is shown; the last text stays.
    FindState &state = FindState::instance();
    state.recordset = nullptr;
    state.control = nullptr;
    state.field.clear();
}

void FrmFind::open(Recordset *recordset, DataControl *control, const QString &field, QWidget *parent)
{
    FindState &state = FindState::instance();
    state.recordset = recordset;
    state.control = control;
    state.field = field;
    FrmFind dialog(parent);
    dialog.exec();
}

void FrmFind::load()
{
    FindState &state = FindState::instance();
    setWindowTitle(QStringLiteral("Find in Field: '") + state.field + QLatin1Char('\''));
    m_cmbSearch->setCurrentIndex(m_cmbSearch->findText(QStringLiteral("All")));

    // A field that cannot be read is offered the number kinds, as any other type is.
    DataType type = DataType::Boolean;
    try {
        if (state.recordset)
            type = state.recordset->field(state.field).type;
    } catch (const EngineError &error) {
        logIgnored(lcRecords(), "Reading the type of the field to find in", error);
    }
    m_cmbMatch->clear();
    if (searchedAsText(type))
        m_cmbMatch->addItems({kAnyPart, kWhole, kStart});
    else
        m_cmbMatch->addItems({kLessOrEqual, kExact, kGreaterOrEqual});
    m_cmbMatch->setCurrentIndex(1);

    m_txtFindWhat->setText(state.lastValue);
    m_txtFindWhat->setFocus();
    m_txtFindWhat->selectAll();
    textChanged();
}

void FrmFind::textChanged()
{
    const bool any = !m_txtFindWhat->text().isEmpty();
    m_cmdFindFirst->setEnabled(any);
    m_cmdFindNext->setEnabled(any);
    FindState::instance().criteriaChanged = true;
}

void FrmFind::findClicked(const QString &method)
{
    FindState::instance().lastValue = m_txtFindWhat->text();
    const WaitCursor wait;
    search(method);
}

void FrmFind::search(const QString &method)
{
    FindState &state = FindState::instance();
    try {
        Recordset *recordset = state.recordset;
        if (!recordset || !recordset->isOpen())
            throw EngineError::standard(Err::ObjectInvalid);
        const DataType type = recordset->field(state.field).type;
        if (!searchedAsText(type) && !FieldTypes::isNumeric(type)) {
            Messages::beep();
            return;
        }
        const QString criteria = criterionFor(state.field, type, m_cmbMatch->currentText(), state.lastValue);

        const std::optional<Bookmark> remembered = currentBookmark(*recordset);
        Direction direction = Direction::Next;
        const QString searchWay = m_cmbSearch->currentText();
        if (method == kFindFirst) {
            state.criteriaChanged = false;
            direction = Direction::First;
        } else if (searchWay == QLatin1String("Up")) {
            direction = Direction::Previous;
        } else if (searchWay == QLatin1String("All") && state.criteriaChanged) {
            // A new text, or a new opening, starts again from the top.
            state.criteriaChanged = false;
            direction = Direction::First;
        }
        if (!moveToMatch(state, direction, criteria))
            return; // the window would not leave its record, and has said why

        if (recordset->noMatch()) {
            // The engine leaves the record where it was; go back only if it did not.
            if (remembered && currentBookmark(*recordset) != remembered)
                goTo(state, *remembered);
            Messages::beep();
            matchNotFound();
            return;
        }

        if (state.occasionSearch && state.namesControl) {
            // Bring the editor to the person whose occasion was found.
            const QVariant nameId = recordset->value(QStringLiteral("NameID"));
            if (nameId.isNull()) {
                matchNotFound();
                return;
            }
            if (!state.namesControl->findFirst(QStringLiteral("[NameID] = %1").arg(nameId.toLongLong())))
                return;
            if (state.namesControl->noMatch())
                matchNotFound();
        }
    } catch (const EngineError &error) {
        // A criterion the engine cannot read, or a text it cannot compare with the field (no
        // date for a date field), finds nothing: that is what the user is told.
        if (error.number() == Err::MalformedCriterion || error.number() == Err::TypeMismatch) {
            Messages::beep();
            matchNotFound();
        } else {
            ErrorReport::show(error, QStringLiteral("Find error"));
        }
    } catch (const std::exception &error) {
        ErrorReport::show(error, QStringLiteral("Find error"));
    }
}

} // namespace mv
