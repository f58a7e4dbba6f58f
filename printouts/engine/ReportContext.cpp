/*
 * Holds one run's place in the rows and answers what the texts name. The constructor maps
 * lower-cased column names to their indices. It then checks every field the template names and
 * every field in both formulas, and throws UnknownField at the first one missing. After that,
 * nextRow skips the rows that either formula rejects. value answers @ names from the page and
 * group the writers set, the title or the clock, and other names from the current row. groupOfRow
 * and font derive group labels and fonts from the template's settings.
 */
#include "printouts/engine/ReportContext.h"

#include "core/engine/Clock.h"
#include "core/engine/EngineError.h"
#include "core/engine/TextFolding.h"
#include "core/engine/YearlessDate.h"
#include "printouts/engine/PageCanvas.h"
#include "printouts/engine/ReportErrors.h"

#include <QDate>
#include <QLocale>

namespace mv {

namespace {

[[noreturn]] void unknownField(const ReportTemplate &report, const QString &field)
{
    throw EngineError(ReportErr::UnknownField,
                      QStringLiteral("The report %1 names the field {%2}, which %3 does not have")
                          .arg(report.fileName, field, report.sourceName()));
}

} // namespace

ReportContext::ReportContext(const ReportTemplate &report, RowSource &rows, const SelectionFormula &selection)
    : m_report(report),
      m_rows(rows),
      m_where(SelectionFormula::parse(report.where)),
      m_selection(selection)
{
    // Lower-casing makes every lookup case-blind. Of two columns differing only in case, the later
    // index wins, because insert replaces.
    for (int i = 0; i < rows.columns().size(); ++i)
        m_columns.insert(rows.columns()[i].toLower(), i);
    for (const QString &field : report.fields())
        if (!m_columns.contains(field.toLower()))
            unknownField(report, field);
    for (const SelectionFormula *formula : std::initializer_list<const SelectionFormula *> {&m_where, &m_selection}) {
        for (const SelectionFormula::FieldRef &ref : formula->fields()) {
            // A formula field must name this template's source, compared without case; a reference
            // to any other source fails even when a column of that name exists.
            if (ref.source.compare(report.sourceName(), Qt::CaseInsensitive) != 0
                || !m_columns.contains(ref.field.toLower()))
                unknownField(report, ref.source + QLatin1Char('.') + ref.field);
        }
    }
}

int ReportContext::column(const QString &field) const { return m_columns.value(field.toLower(), -1); }

bool ReportContext::selected() const
{
    // ref.source is ignored here, because the constructor has already checked it.
    const auto fieldValue = [this](const SelectionFormula::FieldRef &ref) { return m_rows.value(column(ref.field)); };
    return m_where.matches(fieldValue) && m_selection.matches(fieldValue);
}

bool ReportContext::nextRow()
{
    // Rows that either formula rejects are skipped; false once the source runs out.
    while (m_rows.next())
        if (selected())
            return true;
    return false;
}

QVariant ReportContext::value(const QString &field) const
{
    if (field.startsWith(QLatin1Char('@'))) {
        // Names after @ are case-blind, so "@PAGE" and "@page" both give the page number. An
        // unknown @ name gives a null QVariant.
        const QString name = field.mid(1).toLower();
        if (name == QLatin1String("page"))
            return m_page;
        if (name == QLatin1String("title"))
            return m_report.title;
        if (name == QLatin1String("today"))
            return Clock::today().toString(Qt::ISODate);
        if (name == QLatin1String("group"))
            return m_group;
        return {};
    }
    const int index = column(field);
    // A name that is not a column gives a null value, not an error.
    return index < 0 ? QVariant() : m_rows.value(index);
}

QString ReportContext::render(const FieldText &text) const
{
    return text.render([this](const QString &field) { return value(field); });
}

QString ReportContext::groupOfRow() const
{
    const QVariant groupValue = value(m_report.groupField);
    switch (m_report.groupKind) {
    case ReportTemplate::GroupKind::None: return {};
    case ReportTemplate::GroupKind::Initial: return TextFolding::filingGroup(groupValue.toString());
    case ReportTemplate::GroupKind::Month:
    case ReportTemplate::GroupKind::MonthYear: {
        // Only the first ten characters are read, so a "yyyy-MM-dd hh:mm" value still yields its
        // date; an empty or unreadable value falls under "No date".
        const QDate date = QDate::fromString(groupValue.toString().left(10), Qt::ISODate);
        if (!date.isValid())
            return QStringLiteral("No date");
        // Month drops the year, so rows from different years fall into one month group. The C
        // locale keeps month names in English whatever the system locale.
        return YearlessDate::toString(date,
                                      m_report.groupKind == ReportTemplate::GroupKind::Month
                                          ? QStringLiteral("MMMM")
                                          : QStringLiteral("MMMM yyyy"),
                                      QLocale::c());
    }
    // Value groups use the same text as a field printed with no format.
    case ReportTemplate::GroupKind::Value: return FieldText::format(groupValue, {});
    }
    return {};
}

QFont ReportContext::font(const PageCanvas &canvas, const ReportTemplate::Item &item, double scale) const
{
    // A font is looked up once per item of the template, not once per row.
    if (scale == 1) {
        // Only scale 1 is cached, because scaled fonts vary from label to label. The key is the
        // item's address, so it holds only while the template stays where it is.
        const auto cached = m_fonts.constFind(&item);
        if (cached != m_fonts.constEnd())
            return *cached;
    }
    // An item size of 0 means the report's size, and scale multiplies it: 10 pt at 0.75 gives 7.5
    // pt.
    const QFont font = canvas.font(m_report.fontFamily, (item.size > 0 ? item.size : m_report.fontSize) * scale,
                                   item.bold, item.italic);
    if (scale == 1)
        m_fonts.insert(&item, font);
    return font;
}

} // namespace mv
