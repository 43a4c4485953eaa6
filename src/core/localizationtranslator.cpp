/*
 * Splits lookups by context: those without one go to the shared Localization as keys, the others
 * to Qt's catalogues for the current language. Those catalogues are loaded at the first such
 * lookup in a language other than English and kept with the translator. A null result means no
 * translation was found, which lets Qt show its source text.
 */
#include "localizationtranslator.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLocalization)

LocalizationTranslator::LocalizationTranslator(QObject *parent) : QTranslator(parent) { }

LocalizationTranslator::~LocalizationTranslator() = default;

QString LocalizationTranslator::translate(const char *context, const char *sourceText, const char *disambiguation,
                                          int n) const
{
    if (!sourceText)
        return QString();
    if (!context || !*context) {
        // A key no table holds comes back as itself, as the id does from qtTrId().
        return Localization::shared().string(QString::fromUtf8(sourceText), n);
    }
    // Qt translates some texts on worker threads; the language is plain state they may read.
    const Language language = Localization::shared().language();
    if (language == Language::English)
        return QString();
    // The first catalogue with a non-empty text wins, so load order is priority; an empty
    // translation counts as missing.
    for (const auto &catalogue : qtCatalogues(language)) {
        const QString text = catalogue->translate(context, sourceText, disambiguation, n);
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

namespace {

QLocale localeOf(Language language)
{
    // Language and territory are both given because the catalogue's file name may carry either, as
    // in qtbase_ru or qtbase_zh_CN.
    switch (language) {
    case Language::Russian: return QLocale(QLocale::Russian, QLocale::Russia);
    case Language::Chinese: return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    case Language::English: break;
    }
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace

const std::vector<std::unique_ptr<QTranslator>> &LocalizationTranslator::qtCatalogues(Language language) const
{
    const size_t index = size_t(language);
    // Lookups may come from several threads: the first one loads while others for the same
    // language wait. The list does not change afterwards, so the returned reference can be read
    // without a lock. A catalogue that failed to load is not tried again.
    std::call_once(m_loadOnce[index], [this, language, index] {
        auto &catalogues = m_catalogues[index];
        // The app's additions first: they hold only texts Qt's catalogues lack.
        auto additions = std::make_unique<QTranslator>();
        if (additions->load(QStringLiteral(":/i18n/qtdialogs_%1.qm").arg(Languages::rawValue(language))))
            catalogues.push_back(std::move(additions));
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        for (const char *name : { "qtbase", "qtdeclarative" }) {
            auto catalogue = std::make_unique<QTranslator>();
            // A missing catalogue is left out of the list, and the other one still serves.
            if (catalogue->load(localeOf(language), QLatin1String(name), QStringLiteral("_"), folder))
                catalogues.push_back(std::move(catalogue));
            else
                qCWarning(lcLocalization, "Qt's own texts stay English: no %s catalogue for %s in %s", name,
                          qPrintable(Languages::rawValue(language)), qPrintable(folder));
        }
    });
    return m_catalogues[index];
}
