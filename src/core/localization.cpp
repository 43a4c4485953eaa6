/*
 * Loads one string table per language from the resources when the shared instance is built, and
 * answers key lookups from them. The language's enum value is the index into the tables, while its
 * stored code names the file. A lookup without a language reads the current one and passes it on
 * to the other overload.
 */
#include "localization.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLocalization, "plovi.localization")

namespace Languages {

QString rawValue(Language language)
{
    switch (language) {
    case Language::English: return QStringLiteral("en");
    case Language::Russian: return QStringLiteral("ru");
    case Language::Chinese: return QStringLiteral("zh");
    }
    return QStringLiteral("en");
}

std::optional<Language> fromRawValue(const QString &code)
{
    for (Language language : allCases()) {
        if (rawValue(language) == code)
            return language;
    }
    return std::nullopt;
}

const QList<Language> &allCases()
{
    static const QList<Language> cases = { Language::English, Language::Russian, Language::Chinese };
    return cases;
}

Language selectedBy(const QString &code)
{
    return fromRawValue(code).value_or(Language::English);
}

} // namespace Languages

Localization::Localization()
{
    for (Language language : Languages::allCases()) {
        // The enum value is the index, so a new language also needs a larger m_tables.
        auto &table = m_tables[size_t(language)];
        table = std::make_unique<QTranslator>();
        const QString file = QStringLiteral(":/i18n/plovi_%1.qm").arg(Languages::rawValue(language));
        // A table that fails to load stays in place empty, so its lookups return the key instead
        // of meeting a null pointer.
        if (!table->load(file))
            qCWarning(lcLocalization, "cannot load the string table %s", qPrintable(file));
    }
}

Localization &Localization::shared()
{
    static Localization instance; // initialised once, thread-safely
    return instance;
}

QString Localization::string(const QString &key, int n) const
{
    return string(key, language(), n);
}

QString Localization::string(const QString &key, Language language, int n) const
{
    // The tables are id-based: the key is the message id, looked up in one table only.
    QString text = m_tables[size_t(language)]->translate(nullptr, key.toUtf8().constData(), nullptr, n);
    if (text.isNull())
        return key;
    // QTranslator picks the plural form but leaves %n in it: with n = 3, "%n notes" becomes "3
    // notes" here.
    if (n >= 0)
        text.replace(QLatin1String("%n"), QString::number(n));
    return text;
}
