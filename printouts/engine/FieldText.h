#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace mv {

// A text of a template with fields in braces: "{FirstName} {LastName}", "{ThisYear:d MMMM}",
// "Page {@Page}". Texts between fields print only where the fields beside them have a value,
// so "{City}, {State_Region} {PostalCode}" of a person without a region reads
// "Springfield 62704", and a line whose fields are all empty disappears. Formats after a
// colon: a date format ("d MMMM yyyy"), "yesno", "check" or "upper".
class FieldText {
public:
    struct Part {
        bool isField = false;
        QString text; // the literal, or the field's name
        QString format;
    };
    using FieldValue = std::function<QVariant(const QString &field)>;

    // Raises EngineError(ReportErr::TemplateInvalid) for an unclosed brace or an empty field.
    static FieldText parse(const QString &text);

    const QList<Part> &parts() const { return m_parts; }
    // The fields named, without the program's own (@Page, @Title, @Today, @Group).
    QStringList fields() const;
    bool hasFields() const;
    // Empty when the text has fields and every one of them is empty.
    QString render(const FieldValue &value) const;

    static QString format(const QVariant &value, const QString &format);

private:
    QList<Part> m_parts;
};

} // namespace mv
