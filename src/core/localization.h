#pragma once

#include <QList>
#include <QString>
#include <QTranslator>

#include <array>
#include <atomic>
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
// The language a stored code selects: English when the code is not one of ours ("fr",
// "EN", empty); the code itself is left as it is stored.
Language selectedBy(const QString &code);
} // namespace Languages

// Looks up interface texts by key in the table of the current language. The language is
// plain state: whoever owns the settings sets it at start and on every change of the
// stored choice, so a choice shows at the next redraw. Nothing here reads storage.
// A key the selected table lacks comes back unchanged; there is no fallback to English.
class Localization
{
public:
    // The one instance, built on first use (thread-safe) and kept until the process ends:
    // a translator, like Qt's own, serves the whole process.
    static Localization &shared();

    // `n` picks the plural form of a message with forms (and is -1 for the others), and
    // stands for %n in it, as qsTrId() and QCoreApplication::translate() put it there.
    QString string(const QString &key, int n = -1) const;
    QString string(const QString &key, Language language, int n = -1) const;

    // English until set. Safe from any thread: Qt translates some texts on worker threads.
    Language language() const { return m_language.load(std::memory_order_relaxed); }
    void setLanguage(Language language) { m_language.store(language, std::memory_order_relaxed); }

private:
    Localization();
    std::array<std::unique_ptr<QTranslator>, 3> m_tables;
    std::atomic<Language> m_language { Language::English };
};
