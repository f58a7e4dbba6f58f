// Filing names by their initial, whatever its case and accents, and ordering them as a reader
// does: the rule the address book's tree and its printed report share.

#include "core/engine/TextFolding.h"

#include <QtTest>

using namespace mv;

class TestTextFolding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Accented, stroked and ligature Latin letters file under a plain capital: Æ to A, Œ to O, ß
    // to S, Þ to T, ǅ to D, the ﬁ ligature to F, fullwidth Ｚ to Z. A leading digit, blank,
    // punctuation mark, combining accent, emoji, Cyrillic or Greek letter, or an empty name gets
    // no letter; blanks are not skipped.
    void initialLetter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter"); // empty: filed under no letter
        const QList<QPair<const char *, const char *>> cases = {
            {"Archer", "A"}, {"archer", "A"},     {"Émile", "E"}, {"émile", "E"}, {"ängel", "A"}, {"Øyvind", "O"},
            {"øyvind", "O"}, {"Łukasz", "L"},     {"Đorđe", "D"}, {"Ðórr", "D"},  {"Æsa", "A"},   {"Œdipe", "O"},
            {"ßmith", "S"},  {"Þóra", "T"},       {"Ħal", "H"},   {"ıris", "I"},  {"Ŋoma", "N"},  {"Çelik", "C"},
            {"Ñuñez", "N"},  {"ǅemal", "D"},      {"ﬁona", "F"},  {"Ｚed", "Z"},  {"Åsa", "A"},   {"Ŀlorenç", "L"},
            {"42nd", ""},    {" Fay", ""},        {"-Gus", ""},   {"'Tis", ""},   {"", ""},       {"Иван", ""},
            {"Ωmega", ""},   {"\u0301Acute", ""}, {"😀Smile", ""}, {"Z", "Z"},
        };
        // Each row is named by its UTF-8 name, and the expected letter is read as Latin-1, empty
        // for none.
        for (const auto &[name, letter] : cases)
            QTest::newRow(name) << QString::fromUtf8(name) << QString::fromLatin1(letter);
    }

    void initialLetter()
    {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        const QChar initial = TextFolding::initialLetter(name);
        // A null QChar, meaning no letter, is turned into an empty string to compare with the
        // empty expectation.
        QCOMPARE(initial.isNull() ? QString() : QString(initial), letter);
    }

    // Text is lowercased and stripped of accents, and special letters are spelled out: ß to ss, Æ
    // to ae, Þ to th. Punctuation and blanks stay, and Cyrillic is only lowercased.
    void fold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        const QList<QPair<const char *, const char *>> cases = {
            {"O'Brien, Cid", "o'brien, cid"},
            {"Ødegaard", "odegaard"},
            {"Ärger", "arger"},
            {"Straße", "strasse"},
            {"Æbelø", "aebelo"},
            {"Þór", "thor"},
            {"Łódź", "lodz"},
            {"Иван", "иван"},
            {"", ""},
        };
        for (const auto &[text, folded] : cases)
            QTest::newRow(text) << QString::fromUtf8(text) << QString::fromUtf8(folded);
    }

    void fold()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(TextFolding::fold(text), folded);
    }

    // Names that fold alike keep an order of their own, so a list is the same on every run.
    void compareOrdersAsAReader()
    {
        // "ängel" folds to "angel" and so sorts before "ann". Among equal folds, "Ann" comes
        // before "ann". "Zoë" folds to "zoe", after "zed", and "Ødegaard" folds to "odegaard",
        // before "ortiz".
        QStringList names = {"Ann", "ängel", "Émile", "emma", "Eve", "Zoë", "zed", "Ødegaard", "Ortiz", "ann"};
        std::sort(names.begin(), names.end(),
                  [](const QString &a, const QString &b) { return TextFolding::compare(a, b) < 0; });
        QCOMPARE(names,
                 (QStringList {"ängel", "Ann", "ann", "Émile", "emma", "Eve", "Ødegaard", "Ortiz", "zed", "Zoë"}));
        // Identical strings compare as equal, with 0.
        QCOMPARE(TextFolding::compare(QStringLiteral("Ann"), QStringLiteral("Ann")), 0);
    }
};

QTEST_MAIN(TestTextFolding)
#include "tst_textfolding.moc"
