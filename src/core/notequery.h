#pragma once

#include <QLocale>
#include <QString>
#include <QVarLengthArray>

#include <optional>

// The case rules the search folds texts by. Unicode: full Unicode case folding, in which
// I and i are one letter and the dotless ı another. Turkic (Turkish and Azeri): I and ı are
// one letter, İ and i another. In both, a dot above on an i is dropped (it is drawn as the
// i's own dot), so İ is found by i everywhere.
enum class CaseRules : quint8 { Unicode, Turkic };

// A search text prepared once (case-folded, with its matcher) so that one pass over the
// notes costs one substring scan per title and body.
class NoteQuery
{
public:
    // Folded by the case rules of the device's current locale (currentRules()).
    explicit NoteQuery(const QString &text);
    NoteQuery(const QString &text, CaseRules rules);
    bool isEmpty() const { return m_empty; }
    CaseRules rules() const { return m_rules; }
    // Whether the query is in a text folded by fold() under rules().
    bool matches(QStringView foldedText) const;
    // The same for a text as it is, one that foldsInPlace() accepts under rules(): its units
    // are folded one by one while it is scanned, so no folded copy is needed.
    bool matchesInPlace(QStringView text) const;

    // The form in which the search compares texts: decomposed, case folded fully by `rules`
    // (ß and "ss" alike), then composed, so that canonically equivalent texts fold alike
    // (a precomposed é and e with a combining accent; ᾴ and α with its marks in any order).
    // Accents still matter. matches() on two folded texts is the search's "contains".
    static QString fold(const QString &text, CaseRules rules);
    // Whether every unit of `text` folds by `rules` to one unit that nothing composes with,
    // so that fold() is the text folded unit by unit: most text in most scripts. The search
    // then reads such a text as it is instead of keeping a folded copy.
    static bool foldsInPlace(QStringView text, CaseRules rules);

    // The case rules of a locale: Turkic for Turkish and Azeri, Unicode for every other.
    static CaseRules rulesFor(const QLocale &locale);
    // The case rules of the device's current locale (QLocale::system(), read when first
    // needed), or of the locale given to setLocale().
    static CaseRules currentRules();
    // Searches as if the device's locale were `locale` from now on; with no locale, reads the
    // device's locale again when next needed (after the user changed it, and in tests).
    // Texts folded before are folded again by the search when their rules differ.
    static void setLocale(const std::optional<QLocale> &locale);

private:
    bool m_empty;
    CaseRules m_rules;
    // The one-to-one folding of the units of rules() (see foldsInPlace()).
    const char16_t *m_table;
    QString m_folded;
    // The units that fold to the query's first and to its last unit one to one.
    QVarLengthArray<char16_t, 4> m_firstUnits;
    QVarLengthArray<char16_t, 4> m_lastUnits;
};
