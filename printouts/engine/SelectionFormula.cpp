/*
 * Turns a selection formula's text into a tree once and then tests rows against it. parse runs a
 * Lexer that hands the Parser one Token at a time. The Parser builds Nodes by recursive descent
 * and records each distinct field in the formula's own field list, so a Field node carries only an
 * index into that list. matches makes a fresh Evaluator for each row; it walks the tree, fetches a
 * field's value through the RowValue callback at most once and turns each QVariant into a Value
 * before adding or comparing. Reading problems throw EngineError with FormulaInvalid, and
 * evaluation problems throw it with FormulaType.
 */
#include "printouts/engine/SelectionFormula.h"

#include "core/engine/EngineError.h"
#include "printouts/engine/ReportErrors.h"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace mv {

// A formula is kept as a tree. The chains "a and b and c", "a or b" and "a + b - c" are one node
// with all their terms, so a long formula without parentheses is shallow; signs and "not" are
// folded as they are read; only parentheses nest, and they are limited to maxNesting.
struct SelectionFormula::Node {
    // The order is a rule: isCondition treats Compare and every kind after it as a condition, so
    // Number, Field and Sum must stay first and any new value kind must go before Compare.
    enum class Kind { Number, Field, Sum, Compare, And, Or, Not };
    enum class Op { Equal, NotEqual, Less, Greater, LessOrEqual, GreaterOrEqual };

    Kind kind = Kind::Number;
    // Where the node is written in the formula (offsets into the text, end exclusive), for messages.
    int start = 0;
    // For a node read inside parentheses the span covers the parentheses too, so a message quotes
    // "(a = 1)" whole.
    int end = 0;
    qint64 number = 0; // Number
    int field = -1; // Field: index into the formula's fields
    Op op = Op::Equal; // Compare: left and right are terms[0] and terms[1]
    std::vector<std::unique_ptr<Node>> terms; // Sum, Compare, And, Or; Not: its one operand
    // Holds one flag per entry in terms. A chain read from "a - b + c" gives false, true, false; a
    // lone signed term such as "-{a}" is a Sum of one term flagged true, which the evaluator
    // computes as 0 minus the term.
    std::vector<bool> subtracted; // Sum: per term, whether it is subtracted

    // Comparisons and their combinations give yes or no; numbers, fields and sums give a value.
    bool isCondition() const { return kind >= Kind::Compare; }
};

namespace {

using Node = SelectionFormula::Node;
using NodePtr = std::unique_ptr<Node>;

// The character number a user counts to, from 1, of an offset into the text.
int characterNumber(const QString &text, int offset) { return int(QStringView(text).left(offset).toUcs4().size()) + 1; }

// A piece of the formula or of a field's value as a message shows it: on one line, and short
// enough that the message stays readable when someone pastes a page into the formula.
QString excerpt(QStringView piece)
{
    // At most 40 UTF-16 units are shown: a longer piece keeps 37 and gains "...", so a 50-unit
    // piece becomes 37 units plus the three dots.
    constexpr int longest = 40;
    QString shown;
    if (piece.size() > longest) {
        int cut = longest - 3;
        // If the last kept unit begins a surrogate pair it is dropped too, so the excerpt never
        // ends in half a character.
        if (piece.at(cut - 1).isHighSurrogate())
            --cut;
        shown = piece.left(cut).toString() + QStringLiteral("...");
    } else {
        shown = piece.toString();
    }
    // Line breaks and tabs become spaces, so a formula written over several lines still gives a
    // one-line message.
    for (QChar &c : shown) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    }
    return shown;
}

QString quoted(QStringView piece) { return QLatin1Char('"') + excerpt(piece) + QLatin1Char('"'); }

// One piece of the formula as the lexer hands it to the parser, with its offsets for messages;
// anything that has no place in a formula becomes Other, and the parser reports it where it meets
// it.
struct Token {
    enum class Kind { End, Number, Field, LParen, RParen, Plus, Minus, Compare, And, Or, Not, Other };
    Kind kind = Kind::End;
    int start = 0;
    int end = 0;
    qint64 number = 0; // Number
    SelectionFormula::FieldRef field; // Field
    Node::Op op = Node::Op::Equal; // Compare
    const char *note = nullptr; // Other: why it has no place in a formula, when that is not plain
    bool inQuotes = false; // Other: a text in quotes, shown with its own quotes
};

// Every reading error goes through here; the UTF-16 offset becomes the character a user counts, so
// offset 0 is character 1 and a surrogate pair counts once.
[[noreturn]] void fail(const QString &text, int offset, const QString &what)
{
    throw EngineError(ReportErr::FormulaInvalid,
                      QStringLiteral("Error in selection formula at character ")
                          + QString::number(characterNumber(text, offset)) + QStringLiteral(": ") + what);
}

bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Produces one token per call to next, from where the last one ended; it keeps a reference to the
// text, which must outlive it.
class Lexer {
public:
    explicit Lexer(const QString &text) : m_text(text) {}

    Token next()
    {
        const int n = int(m_text.size());
        while (m_pos < n && m_text.at(m_pos).isSpace())
            ++m_pos;
        Token t;
        t.start = m_pos;
        // At the end of the text an End token sits at the text's length with no width, and calling
        // next again gives the same token.
        if (m_pos >= n) {
            t.start = t.end = n;
            return t;
        }
        const QChar c = m_text.at(m_pos);
        // Only the ASCII digits begin a number; other digits fall through to readSymbol and become
        // Other.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            readNumber(t);
        else if (c == QLatin1Char('{'))
            readField(t);
        else if (c.isLetter() || c == QLatin1Char('_'))
            readWord(t);
        else if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            readQuoted(t);
        else
            readSymbol(t);
        // Each reader leaves m_pos just past what it consumed, so the token's end follows from it.
        t.end = m_pos;
        return t;
    }

private:
    void readNumber(Token &t)
    {
        const int n = int(m_text.size());
        qint64 value = 0;
        bool tooLarge = false;
        while (m_pos < n && m_text.at(m_pos) >= QLatin1Char('0') && m_text.at(m_pos) <= QLatin1Char('9')) {
            const int digit = m_text.at(m_pos).unicode() - '0';
            // The check comes before multiplying, so value never overflows. Near the top, with
            // value 922337203685477580: digit 7 gives (max - 7) / 10 = 922337203685477580, not
            // larger, and value becomes the maximum; digit 8 gives 922337203685477579, so the
            // number is too large. Reading goes on to the last digit so the whole number is
            // quoted.
            if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
                tooLarge = true;
            else
                value = value * 10 + digit;
            ++m_pos;
        }
        // "1.5" is one piece the user wrote, reported whole.
        const auto isDigitAt = [&](int i) {
            return i < n && m_text.at(i) >= QLatin1Char('0') && m_text.at(i) <= QLatin1Char('9');
        };
        // A dot counts only when a digit follows, so "1." reads as the number 1 and then a stray
        // "."; "1.2.3" is consumed whole as one Other token. This comes before the size check, so
        // a long decimal is reported as not whole rather than too large.
        if (m_pos < n && m_text.at(m_pos) == QLatin1Char('.') && isDigitAt(m_pos + 1)) {
            while (m_pos < n && (isDigitAt(m_pos) || m_text.at(m_pos) == QLatin1Char('.')))
                ++m_pos;
            t.kind = Token::Kind::Other;
            t.note = "only whole numbers can be used";
            return;
        }
        if (tooLarge)
            fail(m_text, t.start,
                 QStringLiteral("the number ") + quoted(QStringView(m_text).mid(t.start, m_pos - t.start))
                     + QStringLiteral(" is too large; the largest is ")
                     + QString::number(std::numeric_limits<qint64>::max()));
        t.kind = Token::Kind::Number;
        t.number = value;
    }

    void readField(Token &t)
    {
        const int n = int(m_text.size());
        int close = t.start + 1;
        // The scan stops at "{", a line break or the end as well as at "}", so a field left open
        // is reported where it went wrong rather than swallowing the rest of the formula.
        while (close < n && m_text.at(close) != QLatin1Char('}') && m_text.at(close) != QLatin1Char('{')
               && m_text.at(close) != QLatin1Char('\n') && m_text.at(close) != QLatin1Char('\r'))
            ++close;
        const QStringView written = QStringView(m_text).mid(t.start, close - t.start);
        if (close >= n || m_text.at(close) != QLatin1Char('}')) {
            const QString found = close >= n
                ? QStringLiteral("the end of the formula")
                : (m_text.at(close) == QLatin1Char('{') ? QStringLiteral("\"{\"") : QStringLiteral("a line break"));
            // The error points at where the scan stopped, not at the opening brace.
            fail(m_text, close,
                 QStringLiteral("expected \"}\" to close the field ") + quoted(written) + QStringLiteral(", found ")
                     + found);
        }
        m_pos = close + 1;
        const QStringView inner = written.mid(1);
        // The text is split at its first dot, so "{A.B.C}" has source "A" and field "B.C"; both
        // halves are trimmed, so "{ A . B }" is source "A" and field "B". Without a dot the check
        // below refuses the field.
        const qsizetype dot = inner.indexOf(QLatin1Char('.'));
        t.field.source = inner.left(dot).trimmed().toString();
        t.field.field = inner.mid(dot + 1).trimmed().toString();
        if (dot < 0 || t.field.source.isEmpty() || t.field.field.isEmpty())
            fail(m_text, t.start,
                 QStringLiteral("expected a field written as {Source.Field}, found ")
                     + quoted(QStringView(m_text).mid(t.start, m_pos - t.start)));
        t.kind = Token::Kind::Field;
    }

    void readWord(Token &t)
    {
        const int n = int(m_text.size());
        while (m_pos < n && isWordCharacter(m_text.at(m_pos)))
            ++m_pos;
        const QStringView word = QStringView(m_text).mid(t.start, m_pos - t.start);
        // Keywords match in any letter case; every other word is Other and reported by the parser,
        // including "and2", since digits and underscores continue a word.
        if (word.compare(QLatin1String("and"), Qt::CaseInsensitive) == 0)
            t.kind = Token::Kind::And;
        else if (word.compare(QLatin1String("or"), Qt::CaseInsensitive) == 0)
            t.kind = Token::Kind::Or;
        else if (word.compare(QLatin1String("not"), Qt::CaseInsensitive) == 0)
            t.kind = Token::Kind::Not;
        else
            t.kind = Token::Kind::Other;
    }

    void readQuoted(Token &t)
    {
        const int n = int(m_text.size());
        const QChar quote = m_text.at(m_pos++);
        // Reads to the next quote of the same kind, or to the end when it is never closed; the
        // token keeps its quotes, which is why found shows it as written without adding its own.
        while (m_pos < n && m_text.at(m_pos) != quote)
            ++m_pos;
        if (m_pos < n)
            ++m_pos;
        t.kind = Token::Kind::Other;
        t.inQuotes = true;
        t.note = "a text in quotes cannot be used in a selection formula";
    }

    void readSymbol(Token &t)
    {
        const QChar c = m_text.at(m_pos++);
        const QChar after = m_pos < m_text.size() ? m_text.at(m_pos) : QChar();
        // One character is already consumed, so only the rest of a two-character operator is
        // skipped.
        auto compare = [&](Node::Op op, int length) {
            t.kind = Token::Kind::Compare;
            t.op = op;
            m_pos += length - 1;
        };
        switch (c.unicode()) {
        case '(': t.kind = Token::Kind::LParen; break;
        case ')': t.kind = Token::Kind::RParen; break;
        case '+': t.kind = Token::Kind::Plus; break;
        case '-': t.kind = Token::Kind::Minus; break;
        // Only one "=" is read, so "==" gives two Equal tokens and the parser refuses the second
        // where it expects a number or a field.
        case '=': compare(Node::Op::Equal, 1); break;
        case '<':
            if (after == QLatin1Char('='))
                compare(Node::Op::LessOrEqual, 2);
            else if (after == QLatin1Char('>'))
                compare(Node::Op::NotEqual, 2);
            else
                compare(Node::Op::Less, 1);
            break;
        case '>':
            if (after == QLatin1Char('='))
                compare(Node::Op::GreaterOrEqual, 2);
            else
                compare(Node::Op::Greater, 1);
            break;
        default:
            // A stray character, reported whole even when it takes two UTF-16 units.
            t.kind = Token::Kind::Other;
            if (c.isHighSurrogate() && after.isLowSurrogate())
                ++m_pos;
        }
    }

    const QString &m_text;
    int m_pos = 0;
};

// Reads a formula by recursive descent, one function per level of precedence:
//   formula    := or-chain
//   or-chain   := and-chain { "or" and-chain }
//   and-chain  := negation { "and" negation }
//   negation   := { "not" } comparison          ("not a = b" is "not (a = b)")
//   comparison := sum [ ("=" | "<>" | "<" | ">" | "<=" | ">=") sum ]
//   sum        := signed { ("+" | "-") signed }
//   signed     := { "+" | "-" } primary
//   primary    := number | field | "(" or-chain ")"
// A parenthesis may hold a condition or a value; each level checks that what it is given is
// the kind it needs and says so at the place it looked.
class Parser {
public:
    // Fields the formula names are appended to the list given here, which is the formula's own, so
    // Field nodes can refer to them by index.
    Parser(const QString &text, QList<SelectionFormula::FieldRef> &fields)
        : m_text(text),
          m_lexer(text),
          m_fields(fields)
    {}

    NodePtr formula()
    {
        // The first token must be loaded before any level looks at m_tok; each level leaves m_tok
        // on the first token it did not use.
        advance();
        NodePtr root = orChain();
        // A formula that is only a value, such as "{A.B} + 1", is refused here, with the end of
        // the formula as what was found.
        requireCondition(*root);
        // Anything left over is refused: in "{A.B} = 1 = 2" the second "=" is found where "and",
        // "or" or the end was expected.
        if (m_tok.kind != Token::Kind::End)
            expected(QStringLiteral("\"and\", \"or\" or the end of the formula"));
        return root;
    }

private:
    void advance() { m_tok = m_lexer.next(); }

    // Describes the current token for a message: the end by name, otherwise its text in quotes,
    // followed by the token's note when it has one.
    QString found() const
    {
        if (m_tok.kind == Token::Kind::End)
            return QStringLiteral("the end of the formula");
        const QStringView written = QStringView(m_text).mid(m_tok.start, m_tok.end - m_tok.start);
        QString shown = m_tok.inQuotes ? excerpt(written) : quoted(written);
        if (m_tok.note)
            shown += QStringLiteral(" (") + QLatin1String(m_tok.note) + QLatin1Char(')');
        return shown;
    }

    [[noreturn]] void expected(const QString &what) const
    {
        fail(m_text, m_tok.start, QStringLiteral("expected ") + what + QStringLiteral(", found ") + found());
    }

    // A value where a condition is needed: the comparison that would make it one is missing
    // where the reading stands now.
    void requireCondition(const Node &n) const
    {
        // The message is placed at the current token, which is where a comparison operator was
        // looked for.
        if (!n.isCondition())
            expected(QStringLiteral("a comparison (= <> < > <= >=)"));
    }

    // A condition where a value is needed, as in "(a > 1) + 2": said where the condition begins.
    void requireValue(const Node &n) const
    {
        if (n.isCondition())
            fail(m_text, n.start,
                 QStringLiteral("expected a number or a field, found the condition ")
                     + quoted(QStringView(m_text).mid(n.start, n.end - n.start)));
    }

    static NodePtr make(Node::Kind kind, int start, int end)
    {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->start = start;
        n->end = end;
        return n;
    }

    NodePtr orChain() { return chain(Node::Kind::Or, Token::Kind::Or); }
    NodePtr andChain() { return chain(Node::Kind::And, Token::Kind::And); }

    // Serves both the or level and the and level: terms of an or chain are and chains, terms of an
    // and chain are negations. A single term comes back as it is, so "{A.B} = 1" is a Compare
    // node, not a one-term chain. Every term must be a condition, so in "1 and {A.B} = 1" the
    // first term is refused at "and".
    NodePtr chain(Node::Kind kind, Token::Kind word)
    {
        auto term = [&] { return kind == Node::Kind::Or ? andChain() : negation(); };
        NodePtr first = term();
        if (m_tok.kind != word)
            return first;
        requireCondition(*first);
        NodePtr n = make(kind, first->start, first->end);
        n->terms.push_back(std::move(first));
        while (m_tok.kind == word) {
            advance();
            NodePtr next = term();
            requireCondition(*next);
            // The chain's span grows to the end of each term it takes, so messages can quote the
            // whole chain.
            n->end = next->end;
            n->terms.push_back(std::move(next));
        }
        return n;
    }

    NodePtr negation()
    {
        const int start = m_tok.start;
        int nots = 0;
        for (; m_tok.kind == Token::Kind::Not; ++nots)
            advance();
        NodePtr n = comparison();
        if (nots == 0)
            return n;
        requireCondition(*n);
        // Two "not"s cancel: "not not {A.B} = 1" gives the Compare node itself, its start moved
        // back to the first "not" so messages quote the whole text; an odd count wraps it in one
        // Not node.
        if (nots % 2 == 0) {
            n->start = start;
            return n;
        }
        NodePtr outer = make(Node::Kind::Not, start, n->end);
        outer->terms.push_back(std::move(n));
        return outer;
    }

    // At most one comparison operator is taken; a second is left in m_tok for a higher level to
    // refuse.
    NodePtr comparison()
    {
        NodePtr left = sum();
        if (m_tok.kind != Token::Kind::Compare)
            return left;
        // Both sides must be values, so "({A.B} = 1) = 2" is refused at its opening parenthesis.
        requireValue(*left);
        const Node::Op op = m_tok.op;
        advance();
        NodePtr right = sum();
        requireValue(*right);
        NodePtr n = make(Node::Kind::Compare, left->start, right->end);
        n->op = op;
        n->terms.push_back(std::move(left));
        n->terms.push_back(std::move(right));
        return n;
    }

    NodePtr sum()
    {
        NodePtr first = signedTerm();
        if (m_tok.kind != Token::Kind::Plus && m_tok.kind != Token::Kind::Minus)
            return first;
        // The first term is checked only when an operator follows it, so a condition in
        // parentheses may stand alone but cannot be added to.
        requireValue(*first);
        NodePtr n = make(Node::Kind::Sum, first->start, first->end);
        n->terms.push_back(std::move(first));
        // The first term is always added; only terms after "+" or "-" can be subtracted.
        n->subtracted.push_back(false);
        while (m_tok.kind == Token::Kind::Plus || m_tok.kind == Token::Kind::Minus) {
            const bool minus = m_tok.kind == Token::Kind::Minus;
            advance();
            NodePtr next = signedTerm();
            requireValue(*next);
            n->end = next->end;
            n->terms.push_back(std::move(next));
            n->subtracted.push_back(minus);
        }
        return n;
    }

    // Any run of signs is one sign; a signed term is a sum of one term, so that "+{a}" asks for
    // a number as "0 + {a}" would.
    NodePtr signedTerm()
    {
        const int start = m_tok.start;
        bool isSigned = false;
        bool negative = false;
        // A run such as "- - {A.B}" toggles negative twice and ends positive, yet still makes a
        // one-term Sum, so the operand must be a value.
        for (; m_tok.kind == Token::Kind::Plus || m_tok.kind == Token::Kind::Minus; advance()) {
            isSigned = true;
            negative ^= m_tok.kind == Token::Kind::Minus;
        }
        NodePtr operand = primary();
        if (!isSigned)
            return operand;
        requireValue(*operand);
        NodePtr n = make(Node::Kind::Sum, start, operand->end);
        n->terms.push_back(std::move(operand));
        n->subtracted.push_back(negative);
        return n;
    }

    // Numbers and fields consume their token here; a parenthesis consumes its own ")" and so
    // returns at once. Anything else, End included, is refused.
    NodePtr primary()
    {
        NodePtr n;
        switch (m_tok.kind) {
        case Token::Kind::Number:
            n = make(Node::Kind::Number, m_tok.start, m_tok.end);
            n->number = m_tok.number;
            break;
        case Token::Kind::Field: n = fieldNode(); break;
        case Token::Kind::LParen: return parenthesised();
        default: expected(QStringLiteral("a number or a field"));
        }
        advance();
        return n;
    }

    NodePtr parenthesised()
    {
        const int open = m_tok.start;
        // The depth is checked before descending, so recursion through the levels is bounded by
        // maxNesting parentheses; the 201st nested "(" is refused at its own position.
        if (++m_depth > SelectionFormula::maxNesting)
            fail(m_text, open,
                 QStringLiteral("the parentheses are nested more than ") + QString::number(SelectionFormula::maxNesting)
                     + QStringLiteral(" deep"));
        advance();
        NodePtr n = orChain();
        // When the ")" is missing, the message names where the matching "(" was written.
        if (m_tok.kind != Token::Kind::RParen)
            expected(QStringLiteral("\")\" to close the \"(\" at character ")
                     + QString::number(characterNumber(m_text, open)));
        // No node is made for the parentheses; the inner node's span is widened to cover them
        // instead.
        n->start = open;
        n->end = m_tok.end;
        advance();
        --m_depth;
        return n;
    }

    // Fields match with letter case ignored on both parts, so {A.B} and {a.b} share one index and
    // the list keeps the spelling first written; a new field is appended, and its index is the
    // list's size before appending.
    NodePtr fieldNode()
    {
        NodePtr n = make(Node::Kind::Field, m_tok.start, m_tok.end);
        for (int i = 0; i < m_fields.size(); ++i) {
            const SelectionFormula::FieldRef &known = m_fields.at(i);
            if (known.source.compare(m_tok.field.source, Qt::CaseInsensitive) == 0
                && known.field.compare(m_tok.field.field, Qt::CaseInsensitive) == 0) {
                n->field = i;
                return n;
            }
        }
        n->field = int(m_fields.size());
        m_fields.append(m_tok.field);
        return n;
    }

    const QString &m_text;
    Lexer m_lexer;
    Token m_tok;
    QList<SelectionFormula::FieldRef> &m_fields;
    int m_depth = 0;
};

// A value met while evaluating: a number, a text (always a field's) or nothing.
struct Value {
    // Empty stands for a null or invalid variant and for an empty text; the other kinds fill
    // integer, real or text.
    enum class Kind { Empty, Integer, Real, Text } kind = Kind::Empty;
    qint64 integer = 0;
    double real = 0;
    QString text;
    int field = -1; // Text: the field it came from, for the message
};

// Turns a field's QVariant into a Value by its type: integer types and bools become Integer,
// floating types Real, and anything else its text.
Value valueOf(const QVariant &v, int field)
{
    Value value;
    if (!v.isValid() || v.isNull())
        return value;
    switch (v.typeId()) {
    case QMetaType::Bool:
        // Yes is -1, as the data engine counts it.
        value.kind = Value::Kind::Integer;
        value.integer = v.toBool() ? -1 : 0;
        return value;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        value.kind = Value::Kind::Integer;
        value.integer = v.toLongLong();
        return value;
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        // Unsigned values above the largest qint64 become Real rather than wrapping, so 2^63 stays
        // positive, as about 9.22e18.
        if (u <= qulonglong(std::numeric_limits<qint64>::max())) {
            value.kind = Value::Kind::Integer;
            value.integer = qint64(u);
        } else {
            value.kind = Value::Kind::Real;
            value.real = double(u);
        }
        return value;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        value.kind = Value::Kind::Real;
        value.real = v.toDouble();
        return value;
    default:
        // Texts, and anything else by its text. An empty text is an empty field.
        value.text = v.toString();
        // A text that turns out empty keeps the Empty kind, so a comparison with it is false, as
        // with a null.
        if (!value.text.isEmpty()) {
            value.kind = Value::Kind::Text;
            value.field = field;
        }
        return value;
    }
}

// Made afresh for each row by matches; m_values has one slot per field, empty until that field is
// first read.
class Evaluator {
public:
    Evaluator(const QString &text, const QList<SelectionFormula::FieldRef> &fields,
              const SelectionFormula::RowValue &rowValue)
        : m_text(text),
          m_fields(fields),
          m_rowValue(rowValue),
          m_values(size_t(fields.size()))
    {}

    bool truth(const Node &n)
    {
        switch (n.kind) {
        case Node::Kind::And:
            // And stops at the first false term and Or at the first true one, so later terms are
            // not evaluated: their fields are not fetched and a text among them raises nothing.
            for (const NodePtr &term : n.terms) {
                if (!truth(*term))
                    return false;
            }
            return true;
        case Node::Kind::Or:
            for (const NodePtr &term : n.terms) {
                if (truth(*term))
                    return true;
            }
            return false;
        case Node::Kind::Not: return !truth(*n.terms.front());
        case Node::Kind::Compare: return compare(n);
        default: return false; // the parser lets no value stand where a condition belongs
        }
    }

private:
    Value value(const Node &n)
    {
        switch (n.kind) {
        case Node::Kind::Number: {
            Value v;
            v.kind = Value::Kind::Integer;
            v.integer = n.number;
            return v;
        }
        case Node::Kind::Field: {
            // Each field is asked for once a row, however often the formula names it.
            std::optional<Value> &cached = m_values[size_t(n.field)];
            if (!cached)
                cached = valueOf(m_rowValue(m_fields.at(n.field)), n.field);
            return *cached;
        }
        case Node::Kind::Sum: return sum(n);
        default: return {};
        }
    }

    QString fieldName(int field) const
    {
        const SelectionFormula::FieldRef &f = m_fields.at(field);
        // Rebuilt from the stored spelling, so the message shows {A.B} as first written in the
        // formula.
        return QLatin1Char('{') + f.source + QLatin1Char('.') + f.field + QLatin1Char('}');
    }

    [[noreturn]] void numberRequired(const Value &text) const
    {
        throw EngineError(ReportErr::FormulaType,
                          QStringLiteral("A number is required here: ") + fieldName(text.field) + QStringLiteral(" is ")
                              + quoted(text.text));
    }

    // Every term is evaluated first. A text term throws at once, even if another term is empty;
    // otherwise one empty term makes the whole sum empty, and one Real term makes it Real.
    Value sum(const Node &n)
    {
        std::vector<Value> terms;
        terms.reserve(n.terms.size());
        bool empty = false;
        bool real = false;
        for (const NodePtr &term : n.terms) {
            terms.push_back(value(*term));
            const Value &v = terms.back();
            if (v.kind == Value::Kind::Text)
                numberRequired(v);
            empty |= v.kind == Value::Kind::Empty;
            real |= v.kind == Value::Kind::Real;
        }
        Value result;
        if (empty)
            return result;
        if (real) {
            result.kind = Value::Kind::Real;
            // In the real case integers are converted to double and the terms applied in order:
            // with {A.B} at 2 and {C.D} at 0.5, "{A.B} - {C.D}" gives 1.5.
            for (size_t i = 0; i < terms.size(); ++i) {
                const double x = terms[i].kind == Value::Kind::Real ? terms[i].real : double(terms[i].integer);
                result.real += n.subtracted[i] ? -x : x;
            }
            return result;
        }
        result.kind = Value::Kind::Integer;
        // The integer case starts from 0 and applies each term with an overflow check, so "-{A.B}"
        // is 0 minus the field; 9223372036854775807 + 1 overflows and the error quotes the sum's
        // text.
        for (size_t i = 0; i < terms.size(); ++i) {
            const bool overflow = n.subtracted[i]
                ? __builtin_sub_overflow(result.integer, terms[i].integer, &result.integer)
                : __builtin_add_overflow(result.integer, terms[i].integer, &result.integer);
            if (overflow)
                throw EngineError(ReportErr::FormulaType,
                                  QStringLiteral("A number is too large here: ")
                                      + quoted(QStringView(m_text).mid(n.start, n.end - n.start))
                                      + QStringLiteral(" goes beyond the range from ")
                                      + QString::number(std::numeric_limits<qint64>::min()) + QStringLiteral(" to ")
                                      + QString::number(std::numeric_limits<qint64>::max()));
        }
        return result;
    }

    bool compare(const Node &n)
    {
        const Value left = value(*n.terms[0]);
        const Value right = value(*n.terms[1]);
        // An empty side makes every comparison false, <> included, so "{A.B} <> 1" is false for a
        // row whose field is empty.
        if (left.kind == Value::Kind::Empty || right.kind == Value::Kind::Empty)
            return false;
        const bool leftText = left.kind == Value::Kind::Text;
        const bool rightText = right.kind == Value::Kind::Text;
        int order = 0;
        if (leftText && rightText) {
            // Two texts compare with letter case ignored, so "smith" and "Smith" are equal.
            order = QString::compare(left.text, right.text, Qt::CaseInsensitive);
        } else if (leftText || rightText) {
            // A text against a number is refused, naming the field the text came from.
            numberRequired(leftText ? left : right);
        } else if (left.kind == Value::Kind::Integer && right.kind == Value::Kind::Integer) {
            // order is -1, 0 or 1, as the switch below reads it.
            order = (left.integer > right.integer) - (left.integer < right.integer);
        } else {
            // long double holds every 64-bit integer exactly, so a large count still compares right.
            const long double x = left.kind == Value::Kind::Real ? static_cast<long double>(left.real)
                                                                 : static_cast<long double>(left.integer);
            const long double y = right.kind == Value::Kind::Real ? static_cast<long double>(right.real)
                                                                  : static_cast<long double>(right.integer);
            // A NaN on either side makes every comparison false.
            if (std::isnan(x) || std::isnan(y))
                return false;
            order = (x > y) - (x < y);
        }
        switch (n.op) {
        case Node::Op::Equal: return order == 0;
        case Node::Op::NotEqual: return order != 0;
        case Node::Op::Less: return order < 0;
        case Node::Op::Greater: return order > 0;
        case Node::Op::LessOrEqual: return order <= 0;
        case Node::Op::GreaterOrEqual: return order >= 0;
        }
        return false;
    }

    const QString &m_text;
    const QList<SelectionFormula::FieldRef> &m_fields;
    const SelectionFormula::RowValue &m_rowValue;
    std::vector<std::optional<Value>> m_values;
};

} // namespace

// Defined here, where Node is complete, because destroying or move-assigning the unique_ptr to
// Node needs the complete type.
SelectionFormula::SelectionFormula() = default;
SelectionFormula::~SelectionFormula() = default;
SelectionFormula::SelectionFormula(SelectionFormula &&) noexcept = default;
SelectionFormula &SelectionFormula::operator=(SelectionFormula &&) noexcept = default;

// The text is kept even when blank; a formula that is empty or only white space gets no root, so
// isEmpty is true and matches selects every row.
SelectionFormula SelectionFormula::parse(const QString &text)
{
    SelectionFormula formula;
    formula.m_text = text;
    if (!text.trimmed().isEmpty())
        formula.m_root = Parser(formula.m_text, formula.m_fields).formula();
    return formula;
}

bool SelectionFormula::isEmpty() const { return !m_root; }
const QString &SelectionFormula::text() const { return m_text; }
// Returns a copy, in the order in which fields were first written.
QList<SelectionFormula::FieldRef> SelectionFormula::fields() const { return m_fields; }

bool SelectionFormula::matches(const RowValue &value) const
{
    // An empty formula selects every row without calling the callback.
    if (!m_root)
        return true;
    // Each call builds its own Evaluator, so field values are cached for this one row only.
    return Evaluator(m_text, m_fields, value).truth(*m_root);
}

} // namespace mv
