#pragma once

#include <QList>
#include <QString>
#include <QTranslator>

#include <array>
#include <memory>
#include <optional>

// The interface languages, by their stored codes.
enum class Language { English, Russian, Chinese };

namespace Languages {
// "en", "ru", "zh".
QString rawValue(Language language);
// Exact, case-sensitive: "EN" and "cn" give nothing.
std::optional<Language> fromRawValue(const QString &code);
// English, Russian, Chinese, in that order.
const QList<Language> &allCases();
} // namespace Languages

// Looks up interface texts by key in the table of the language stored under
// "selectedLanguage", read afresh on every lookup so a choice shows at the next redraw.
// A key the selected table lacks comes back unchanged; there is no fallback to English.
class Localization
{
public:
    static constexpr const char *languageKey = "selectedLanguage";

    // The one instance, built on first use (thread-safe) and kept until the process ends.
    static Localization &shared();

    // `n` picks the plural form of a message with forms (and is -1 for the others).
    QString string(const QString &key, int n = -1) const;
    QString string(const QString &key, Language language, int n = -1) const;

    // The stored code, "en" while nothing is stored (the default is not written).
    QString selectedLanguage() const;
    // The selected language, English when the stored code is not one of ours.
    Language currentLanguage() const;

private:
    Localization();
    std::array<std::unique_ptr<QTranslator>, 3> m_tables;
};
