/*
 * Reads a line-based report template into a ReportTemplate and checks that it can be printed, and
 * gives ReportTemplate its source name and field list. TemplateReader::read loads the file and
 * hands its text to parse, which splits it into lines. Each Line tokenises itself, and the Reader
 * applies it to the report, keeping the current section as state so that later lines land in the
 * right band, column or label sheet. Errors are thrown as std::runtime_error, either as Fault or
 * from the tokeniser, and parse turns each into one EngineError with TemplateInvalid naming the
 * file and, while lines are read, the line number. After the last line, check enforces the rules
 * that span lines.
 */
#include "core/engine/EngineError.h"
#include "printouts/engine/ReportErrors.h"
#include "printouts/engine/ReportTemplate.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace mv {

QString ReportTemplate::sourceName() const
{
    // A file source is named by its file name without folder or last extension, so
    // "data/people.csv" gives "people"; the named source is used only when no file is set.
    return sourceFile.isEmpty() ? source : QFileInfo(sourceFile).completeBaseName();
}

QStringList ReportTemplate::fields() const
{
    // Collects the fields named in every band's texts, the sort keys and, when grouping, the group
    // field; removeDuplicates keeps the first of each exact spelling, so names that differ only in
    // letter case both stay.
    QStringList names;
    auto addBand = [&](const Band &band) {
        for (const Item &item : band)
            names << item.text.fields();
    };
    addBand(pageHeader);
    addBand(pageFooter);
    addBand(groupHeader);
    for (const Column &column : columns)
        addBand(column.items);
    if (labels)
        addBand(labels->items);
    for (const RowReader::SortKey &key : sort)
        names << key.field;
    if (groupKind != GroupKind::None)
        names << groupField;
    names.removeDuplicates();
    return names;
}

namespace {

struct Token {
    // Word is anything unquoted and unbracketed, Text a quoted text with doubled quotes undone,
    // Name the trimmed contents of square brackets, Comma a separator.
    enum class Kind { Word, Text, Name, Comma };
    Kind kind;
    QString value;
};

// One line of the template with its line number; its tokens are worked out anew on each call to
// tokens.
class Line {
public:
    Line(QString text, int number) : m_text(std::move(text)), m_number(number) {}

    int number() const { return m_number; }
    QList<Token> tokens() const
    {
        QList<Token> tokens;
        qsizetype i = 0;
        while (i < m_text.size()) {
            const QChar c = m_text[i];
            if (c.isSpace()) {
                ++i;
            } else if (c == QLatin1Char('#') && tokens.isEmpty()) {
                break;
            } else if (c == QLatin1Char(',')) {
                tokens.append({Token::Kind::Comma, QStringLiteral(",")});
                ++i;
            } else if (c == QLatin1Char('"')) {
                QString value;
                ++i;
                bool closed = false;
                while (i < m_text.size()) {
                    if (m_text[i] == QLatin1Char('"')) {
                        // A doubled quotation mark inside a text stands for one, so "say ""hi"""
                        // gives say "hi".
                        if (i + 1 < m_text.size() && m_text[i + 1] == QLatin1Char('"')) {
                            value += QLatin1Char('"');
                            i += 2;
                            continue;
                        }
                        closed = true;
                        ++i;
                        break;
                    }
                    value += m_text[i++];
                }
                if (!closed)
                    throw std::runtime_error("a text has no closing quotation mark");
                tokens.append({Token::Kind::Text, value});
            } else if (c == QLatin1Char('[')) {
                // A name runs to the first "]", so brackets do not nest; "[Last Name]" gives the
                // name Last Name with its space.
                const qsizetype close = m_text.indexOf(QLatin1Char(']'), i);
                if (close < 0)
                    throw std::runtime_error("a field name has no closing bracket");
                tokens.append({Token::Kind::Name, m_text.mid(i + 1, close - i - 1).trimmed()});
                i = close + 1;
            } else {
                qsizetype end = i;
                // A word stops at white space, a comma or a quotation mark, but not at "[" or "#".
                while (end < m_text.size() && !m_text[end].isSpace() && m_text[end] != QLatin1Char(',')
                       && m_text[end] != QLatin1Char('"'))
                    ++end;
                tokens.append({Token::Kind::Word, m_text.mid(i, end - i)});
                i = end;
            }
        }
        return tokens;
    }
    // The text after the first word, as written.
    QString rest() const
    {
        // Used for "where", so the selection keeps its braces, quotes and commas as written:
        // "where {A.B} > 1" gives "{A.B} > 1".
        const QString trimmed = m_text.trimmed();
        const qsizetype space = trimmed.indexOf(QRegularExpression(QStringLiteral("\\s")));
        return space < 0 ? QString() : trimmed.mid(space).trimmed();
    }

private:
    QString m_text;
    int m_number;
};

// Derives from std::runtime_error so that parse's one catch takes it along with the tokeniser's
// errors.
struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const QString &what) { throw Fault(what.toStdString()); }

double length(const QString &word)
{
    // A number with an optional fraction and one of four units, in any letter case; no sign is
    // accepted, so lengths are never negative. The result is in points: "0.5in" is 36, "12mm" is
    // 12 × 72 / 25.4, about 34.02, and a bare number or "pt" is taken as points.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+(?:\\.\\d+)?|\\.\\d+)(in|mm|cm|pt)?$"));
    const auto match = pattern.match(word.toLower());
    if (!match.hasMatch())
        fail(QStringLiteral("\"%1\" is not a length (write it as 0.5in, 12mm or 10pt)").arg(word));
    const double value = match.captured(1).toDouble();
    const QString unit = match.captured(2);
    if (unit == QLatin1String("in"))
        return value * 72;
    if (unit == QLatin1String("mm"))
        return value * 72 / 25.4;
    if (unit == QLatin1String("cm"))
        return value * 72 / 2.54;
    return value;
}

int count(const QString &word)
{
    bool ok = false;
    const int value = word.toInt(&ok);
    // Grid counts are limited to 1 to 100.
    if (!ok || value < 1 || value > 100)
        fail(QStringLiteral("\"%1\" is not a count from 1 to 100").arg(word));
    return value;
}

QPageSize paper(const QString &word)
{
    const QString name = word.toLower();
    // Only three papers are known by name; "printer" is handled by the "page" line before this is
    // called.
    if (name == QLatin1String("letter"))
        return QPageSize(QPageSize::Letter);
    if (name == QLatin1String("a4"))
        return QPageSize(QPageSize::A4);
    if (name == QLatin1String("legal"))
        return QPageSize(QPageSize::Legal);
    fail(QStringLiteral("unknown paper \"%1\" (letter, a4, legal or printer)").arg(word));
}

// Report is the state before any section line; texts there are refused by currentBand.
enum class Section { Report, PageHeader, PageFooter, GroupHeader, Detail, Labels };

class Reader {
public:
    explicit Reader(ReportTemplate &report) : m_report(report) {}

    // The order of the checks decides what a word means: section lines first, then directives,
    // which are accepted in any section, then the item words text, rule and space, and last the
    // words only the detail or labels section knows.
    void readLine(const Line &line)
    {
        const QList<Token> tokens = line.tokens();
        if (tokens.isEmpty())
            return;
        // So a line that begins with a quoted text, a name in brackets or a comma is refused.
        if (tokens[0].kind != Token::Kind::Word)
            fail(QStringLiteral("a line must begin with a word, not \"%1\"").arg(tokens[0].value));
        // Words are matched in lower case, so keywords work in any letter case; messages show the
        // word as written.
        const QString word = tokens[0].value.toLower();
        const QList<Token> args = tokens.mid(1);

        static const QMap<QString, Section> sections = {{QStringLiteral("pageheader"), Section::PageHeader},
                                                        {QStringLiteral("pagefooter"), Section::PageFooter},
                                                        {QStringLiteral("groupheader"), Section::GroupHeader},
                                                        {QStringLiteral("detail"), Section::Detail},
                                                        {QStringLiteral("labels"), Section::Labels}};
        if (sections.contains(word)) {
            expectCount(args, 0, word);
            m_section = sections.value(word);
            // The label sheet is made when its section is first entered and kept when it is
            // entered again, so readLabels and currentBand can rely on it.
            if (m_section == Section::Labels && !m_report.labels)
                m_report.labels = ReportTemplate::Labels();
            return;
        }
        if (readDirective(word, args, line))
            return;
        if (word == QLatin1String("text") || word == QLatin1String("rule") || word == QLatin1String("space")) {
            currentBand().append(item(word, args));
            return;
        }
        if (m_section == Section::Detail && readDetail(word, args))
            return;
        if (m_section == Section::Labels && readLabels(word, args))
            return;
        fail(QStringLiteral("unknown word \"%1\"").arg(tokens[0].value));
    }

private:
    static void expectCount(const QList<Token> &args, int n, const QString &word)
    {
        if (args.size() != n)
            fail(QStringLiteral("\"%1\" takes %2 value(s), here it has %3").arg(word).arg(n).arg(args.size()));
    }
    static QString textArgument(const QList<Token> &args, const QString &word)
    {
        // Accepts a word, a text or a name, so both report "Title" and report Title set the title.
        if (args.size() != 1 || args[0].kind == Token::Kind::Comma)
            fail(QStringLiteral("\"%1\" takes one name or text").arg(word));
        return args[0].value;
    }

    bool readDirective(const QString &word, const QList<Token> &args, const Line &line)
    {
        if (word == QLatin1String("report")) {
            m_report.title = textArgument(args, word);
        } else if (word == QLatin1String("page")) {
            if (args.isEmpty() || args.size() > 2)
                fail(QStringLiteral("\"page\" takes the paper and, if wanted, portrait or landscape"));
            // "printer" clears the page size instead of naming a paper.
            if (args[0].value.compare(QLatin1String("printer"), Qt::CaseInsensitive) == 0)
                m_report.pageSize.reset();
            else
                m_report.pageSize = paper(args[0].value);
            if (args.size() == 2) {
                const QString orientation = args[1].value.toLower();
                // Only landscape is set here; portrait is accepted and leaves the orientation as
                // it was.
                if (orientation == QLatin1String("landscape"))
                    m_report.orientation = QPageLayout::Landscape;
                else if (orientation != QLatin1String("portrait"))
                    fail(QStringLiteral("a page is portrait or landscape, not \"%1\"").arg(args[1].value));
            }
        } else if (word == QLatin1String("margins")) {
            if (args.size() != 1 && args.size() != 4)
                fail(QStringLiteral("\"margins\" takes one length, or four: top, right, bottom, left"));
            if (args.size() == 1) {
                const double all = length(args[0].value);
                m_report.margins = QMarginsF(all, all, all, all);
            } else {
                // QMarginsF takes left, top, right, bottom, while the template writes top, right,
                // bottom, left, hence args[3] first.
                m_report.margins = QMarginsF(length(args[3].value), length(args[0].value), length(args[1].value),
                                             length(args[2].value));
            }
        } else if (word == QLatin1String("font")) {
            if (args.size() != 2 || args[0].kind != Token::Kind::Text)
                fail(QStringLiteral("\"font\" takes a family in quotation marks and a size"));
            m_report.fontFamily = args[0].value;
            // The size is read as a length, so "10" and "10pt" are both 10 points.
            m_report.fontSize = length(args[1].value);
        } else if (word == QLatin1String("source")) {
            // source file "data.csv" sets the file; any other single value names the source, so
            // "source file" alone names a source called file.
            if (args.size() == 2 && args[0].value.compare(QLatin1String("file"), Qt::CaseInsensitive) == 0) {
                m_report.sourceFile = args[1].value;
            } else {
                m_report.source = textArgument(args, word);
            }
        } else if (word == QLatin1String("where")) {
            // The line was tokenised first, so an unclosed quotation mark in the selection is
            // still refused; the selection itself is stored as text and not read here.
            if (line.rest().isEmpty())
                fail(QStringLiteral("\"where\" needs a selection"));
            m_report.where = line.rest();
        } else if (word == QLatin1String("sort")) {
            readSort(args);
        } else if (word == QLatin1String("group")) {
            if (args.size() != 2)
                fail(QStringLiteral("\"group\" takes a kind (initial, month, monthyear or value) and a field"));
            const QString kind = args[0].value.toLower();
            if (kind == QLatin1String("initial"))
                m_report.groupKind = ReportTemplate::GroupKind::Initial;
            else if (kind == QLatin1String("month"))
                m_report.groupKind = ReportTemplate::GroupKind::Month;
            else if (kind == QLatin1String("monthyear"))
                m_report.groupKind = ReportTemplate::GroupKind::MonthYear;
            else if (kind == QLatin1String("value"))
                m_report.groupKind = ReportTemplate::GroupKind::Value;
            else
                fail(QStringLiteral("unknown kind of group \"%1\" (initial, month, monthyear or value)")
                         .arg(args[0].value));
            m_report.groupField = args[1].value;
        } else {
            return false;
        }
        return true;
    }

    // Keys are separated by commas, each a field followed by any of desc and upcoming: "sort [Last
    // Name] desc, First" gives two keys. A comma where a field belongs, at the start or after
    // another comma, is refused, and a trailing comma fails the final check.
    void readSort(const QList<Token> &args)
    {
        RowReader::SortKey key;
        bool expectField = true;
        for (const Token &token : args) {
            if (token.kind == Token::Kind::Comma) {
                if (expectField)
                    fail(QStringLiteral("\"sort\" has a comma where a field belongs"));
                m_report.sort.append(key);
                key = {};
                expectField = true;
            } else if (expectField) {
                // The first token of a key is taken as its field whatever its kind.
                key.field = token.value;
                expectField = false;
            } else if (token.value.compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0) {
                key.descending = true;
            } else if (token.value.compare(QLatin1String("upcoming"), Qt::CaseInsensitive) == 0) {
                key.upcomingFirst = true;
            } else {
                fail(QStringLiteral("after a sort field comes desc, upcoming or a comma, not \"%1\"").arg(token.value));
            }
        }
        if (expectField)
            fail(QStringLiteral("\"sort\" needs a field"));
        m_report.sort.append(key);
    }

    bool readDetail(const QString &word, const QList<Token> &args)
    {
        if (word == QLatin1String("column")) {
            // The width must end in "%": "40%" is read as 40 once the sign is chopped.
            if (args.isEmpty() || args.size() > 2 || !args[0].value.endsWith(QLatin1Char('%')))
                fail(QStringLiteral("\"column\" takes a width in per cent (40%) and, if wanted, a heading"));
            bool ok = false;
            const double width = args[0].value.chopped(1).toDouble(&ok);
            if (!ok || width <= 0 || width > 100)
                fail(QStringLiteral("\"%1\" is not a width from 1% to 100%").arg(args[0].value));
            // Each column starts its own band; the text lines that follow go into the last column.
            m_report.columns.append({width, args.size() == 2 ? args[1].value : QString(), {}});
        } else if (word == QLatin1String("rowgap")) {
            expectCount(args, 1, word);
            m_report.rowGap = length(args[0].value);
        } else if (word == QLatin1String("rowrules")) {
            expectCount(args, 0, word);
            m_report.ruleBetweenRows = true;
        } else {
            return false;
        }
        return true;
    }

    bool readLabels(const QString &word, const QList<Token> &args)
    {
        // Reached only in the labels section, whose sheet readLine has already made.
        ReportTemplate::Labels &labels = *m_report.labels;
        if (word == QLatin1String("sheet")) {
            expectCount(args, 1, word);
            labels.sheet = paper(args[0].value);
        } else if (word == QLatin1String("label")) {
            expectCount(args, 2, word);
            labels.label = QSizeF(length(args[0].value), length(args[1].value));
        } else if (word == QLatin1String("grid")) {
            expectCount(args, 2, word);
            labels.columns = count(args[0].value);
            labels.rows = count(args[1].value);
        } else if (word == QLatin1String("origin")) {
            expectCount(args, 2, word);
            labels.origin = QPointF(length(args[0].value), length(args[1].value));
        } else if (word == QLatin1String("pitch")) {
            expectCount(args, 2, word);
            labels.pitch = QSizeF(length(args[0].value), length(args[1].value));
        } else if (word == QLatin1String("padding")) {
            expectCount(args, 1, word);
            labels.padding = length(args[0].value);
        } else if (word == QLatin1String("minsize")) {
            expectCount(args, 1, word);
            labels.minimumSize = length(args[0].value);
        } else {
            return false;
        }
        return true;
    }

    ReportTemplate::Band &currentBand()
    {
        switch (m_section) {
        case Section::PageHeader: return m_report.pageHeader;
        case Section::PageFooter: return m_report.pageFooter;
        case Section::GroupHeader: return m_report.groupHeader;
        case Section::Labels: return m_report.labels->items;
        case Section::Detail:
            // In the detail section texts need a column to belong to.
            if (m_report.columns.isEmpty())
                fail(QStringLiteral("a detail line must follow a \"column\""));
            return m_report.columns.last().items;
        case Section::Report: break;
        }
        fail(QStringLiteral("texts belong in a section (pageheader, pagefooter, groupheader, detail or labels)"));
    }

    static ReportTemplate::Item item(const QString &word, const QList<Token> &args)
    {
        ReportTemplate::Item item;
        if (word == QLatin1String("rule")) {
            item.kind = ReportTemplate::Item::Kind::Rule;
            // A rule's gap defaults to 3 points. The first value is read as a length before the
            // count is checked, so with a bad first value the length message comes first.
            item.space = args.isEmpty() ? 3 : length(args[0].value);
            if (args.size() > 1)
                fail(QStringLiteral("\"rule\" takes at most the gap below it"));
            return item;
        }
        if (word == QLatin1String("space")) {
            expectCount(args, 1, word);
            item.kind = ReportTemplate::Item::Kind::Space;
            item.space = length(args[0].value);
            return item;
        }
        if (args.isEmpty() || args[0].kind != Token::Kind::Text)
            fail(QStringLiteral("\"text\" takes a text in quotation marks first"));
        // Errors from reading the text's fields become Faults, so parse adds the line number to
        // them.
        try {
            item.text = FieldText::parse(args[0].value);
        } catch (const EngineError &error) {
            fail(error.description());
        }
        for (qsizetype i = 1; i < args.size(); ++i) {
            const QString option = args[i].value.toLower();
            if (option == QLatin1String("bold"))
                item.bold = true;
            else if (option == QLatin1String("italic"))
                item.italic = true;
            else if (option == QLatin1String("left"))
                item.align = Qt::AlignLeft;
            else if (option == QLatin1String("center"))
                item.align = Qt::AlignHCenter;
            else if (option == QLatin1String("right"))
                item.align = Qt::AlignRight;
            else if (option == QLatin1String("same"))
                item.sameLine = true;
            else if (option == QLatin1String("nowrap"))
                item.wrap = false;
            else if (option == QLatin1String("size") && i + 1 < args.size())
                item.size = length(args[++i].value);
            else if (option == QLatin1String("color") && i + 1 < args.size()) {
                // QColor accepts a colour name as well as #rrggbb; anything it cannot read is
                // refused.
                item.color = QColor(args[++i].value);
                if (!item.color.isValid())
                    fail(QStringLiteral("\"%1\" is not a colour (#rrggbb)").arg(args[i].value));
            } else
                fail(QStringLiteral("unknown text option \"%1\"").arg(args[i].value));
        }
        return item;
    }

    ReportTemplate &m_report;
    Section m_section = Section::Report;
};

// Rules that span lines, checked once all lines are read: a source is named, and either the label
// sheet is complete and fits, or there are detail columns that fit the page.
void check(const ReportTemplate &report)
{
    if (report.source.isEmpty() && report.sourceFile.isEmpty())
        fail(QStringLiteral("the template names no source (source TblNameAddress, or source file \"data.csv\")"));
    if (report.groupKind != ReportTemplate::GroupKind::None && report.labels)
        fail(QStringLiteral("label sheets have no groups"));
    if (report.labels) {
        const ReportTemplate::Labels &labels = *report.labels;
        if (labels.columns < 1 || labels.rows < 1 || labels.label.isEmpty())
            fail(QStringLiteral("a label sheet needs \"label\" (its size) and \"grid\" (columns and rows)"));
        // Pitch must be at least the label size in each direction that holds more than one label,
        // with 0.01 point of slack for rounding.
        if ((labels.columns > 1 && labels.pitch.width() < labels.label.width() - 0.01)
            || (labels.rows > 1 && labels.pitch.height() < labels.label.height() - 0.01))
            fail(QStringLiteral("the labels overlap: \"pitch\" must be at least the size of a label"));
        const QSizeF sheet = labels.sheet.size(QPageSize::Point);
        // The far edge of the last label is the origin plus one pitch for each label before it
        // plus one label. For three columns at origin 13.5, pitch 198 and width 189 that is 13.5 +
        // 396 + 189 = 598.5 points, which fits a letter sheet 612 points wide; half a point of
        // overshoot is allowed.
        const double right = labels.origin.x() + (labels.columns - 1) * labels.pitch.width() + labels.label.width();
        const double bottom = labels.origin.y() + (labels.rows - 1) * labels.pitch.height() + labels.label.height();
        if (right > sheet.width() + 0.5 || bottom > sheet.height() + 0.5)
            fail(QStringLiteral("the labels do not fit on the sheet"));
        if (labels.items.isEmpty())
            fail(QStringLiteral("the labels print nothing: add text lines"));
        // A label sheet has no columns, so the column checks are skipped.
        return;
    }
    if (report.columns.isEmpty())
        fail(QStringLiteral("the template has no detail columns"));
    double total = 0;
    for (const ReportTemplate::Column &column : report.columns)
        total += column.widthPercent;
    // Half a percent of slack lets widths such as three of 33.34% pass.
    if (total > 100.5)
        fail(QStringLiteral("the detail columns are %1% wide together, more than the page").arg(total));
}

} // namespace

ReportTemplate TemplateReader::parse(const QString &text, const QString &fileName)
{
    ReportTemplate report;
    report.fileName = fileName;
    Reader reader(report);
    // Lines end at "\n"; a trailing "\r" is removed below, so files with CR LF endings read the
    // same.
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool anything = false;
    int number = 0;
    try {
        for (const QString &raw : lines) {
            ++number;
            QString lineText = raw;
            if (lineText.endsWith(QLatin1Char('\r')))
                lineText.chop(1);
            // QString::fromUtf8 turns bytes that are not UTF-8 into the replacement character, so
            // its presence, or a NUL, means the file is not text.
            if (lineText.contains(QChar(0)) || lineText.contains(QChar::ReplacementCharacter))
                fail(QStringLiteral("the file is not a report template (it holds bytes that are no text)"));
            Line line(lineText, number);
            // A template of only blank and comment lines counts as empty.
            if (!line.tokens().isEmpty())
                anything = true;
            reader.readLine(line);
        }
        // Cleared so that errors from the final checks name the file without a line.
        number = 0;
        if (!anything)
            fail(QStringLiteral("the template is empty"));
        check(report);
    } catch (const std::runtime_error &fault) {
        const QString where =
            number > 0 ? QStringLiteral("%1, line %2: ").arg(fileName).arg(number) : fileName + QStringLiteral(": ");
        throw EngineError(ReportErr::TemplateInvalid,
                          QStringLiteral("The report template is not valid. ") + where
                              + QString::fromStdString(fault.what()));
    }
    return report;
}

ReportTemplate TemplateReader::read(const QString &path)
{
    QFile file(path);
    // A folder or an unreadable path is reported as missing.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw EngineError(ReportErr::TemplateMissing, QStringLiteral("Cannot open the report template %1").arg(path));
    // A template is a few kilobytes; a huge file is not one.
    if (file.size() > 1024 * 1024)
        throw EngineError(
            ReportErr::TemplateInvalid,
            QStringLiteral("The report template is not valid. %1 is too large to be a template").arg(path));
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Messages name the file without its folder.
    return parse(QString::fromUtf8(bytes), QFileInfo(path).fileName());
}

} // namespace mv
