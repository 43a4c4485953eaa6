/*
 * Checks the text tables and the choice of language. A stored code goes through
 * Languages::selectedBy, which falls back to English, and then into the shared Localization
 * object, from which lookups without a language of their own take theirs. That object outlives the
 * single test, so each test and row starts on fresh temporary defaults. A key without a text comes
 * back as it is, and the test of the tables uses this to detect gaps.
 */
#include "localization.h"
#include "testsupport.h"

#include <QTest>

// Makes the type known to Qt's meta-type system, which the Language column in selectedBy_data
// relies on.
Q_DECLARE_METATYPE(Language)

namespace {
const QStringList allKeys = { "welcome_message", "add_note", "add_category", "title",   "content",
                              "category",        "save",     "cancel",       "edit_note", "new_note",
                              "search",          "all",      "personal",     "work",    "ideas",
                              "other",           "delete",   "whats_new",    "visit_github", "got_it",
                              "new_category",    "category_name", "icon",    "color",   "select_language" };
}

class TestLocalization : public QObject
{
    Q_OBJECT
    std::unique_ptr<TemporaryDefaults> m_defaults;

    // As the settings do for the code they store.
    void select(const QString &code) { Localization::shared().setLanguage(Languages::selectedBy(code)); }

private slots:
    // nextLookupSeesTheWrite expects English before it selects anything, so a language chosen by
    // an earlier row must not survive into the next test.
    void init() { m_defaults = std::make_unique<TemporaryDefaults>(); }
    void cleanup() { m_defaults.reset(); }

    void lookup_data()
    {
        // A mark of its own is needed for this because the empty string is itself one of the
        // stored codes under test.
        QTest::addColumn<QString>("stored"); // "-" for nothing stored
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing stored") << "-" << "save" << "Save";
        QTest::newRow("ru") << "ru" << "whats_new" << "Что нового";
        QTest::newRow("zh") << "zh" << "whats_new" << "最新消息";
        // Written as an escape because the full-width mark is easy to mistake for the ASCII one
        // that English and Russian use.
        QTest::newRow("zh full-width mark") << "zh" << "got_it" << QString::fromUtf16(u"知道了\uFF01");
        QTest::newRow("en ASCII mark") << "en" << "got_it" << "Got it!";
        QTest::newRow("ru got_it") << "ru" << "got_it" << "Понятно!";
        QTest::newRow("zh welcome") << "zh" << "welcome_message" << "欢迎使用 Plovi.Notes";
        QTest::newRow("zh visit") << "zh" << "visit_github" << "访问 GitHub";
        QTest::newRow("en apostrophe") << "en" << "whats_new" << "What's New";
        QTest::newRow("fr selects English") << "fr" << "save" << "Save";
        QTest::newRow("EN selects English") << "EN" << "cancel" << "Cancel";
        QTest::newRow("empty selects English") << "" << "search" << "Search";
        QTest::newRow("missing key comes back, ru") << "ru" << "done" << "done";
        // Only the key save exists; Save is looked up as written, finds nothing and comes back,
        // where a match without case would have given the Russian text.
        QTest::newRow("keys are case-sensitive") << "ru" << "Save" << "Save";
        QTest::newRow("no trimming") << "en" << " save" << " save";
        QTest::newRow("missing key, en") << "en" << "done" << "done";
        QTest::newRow("empty key") << "zh" << "" << "";
    }
    void lookup()
    {
        QFETCH(QString, stored);
        QFETCH(QString, key);
        QFETCH(QString, text);
        if (stored != QLatin1String("-"))
            select(stored);
        QCOMPARE(Localization::shared().string(key), text);
    }

    void everyTableHoldsEveryKey()
    {
        // Has to be changed together with allKeys, and so does the number of distinct texts below.
        QCOMPARE(allKeys.size(), 25);
        for (Language language : Languages::allCases()) {
            QSet<QString> texts;
            for (const QString &key : allKeys) {
                const QString text = Localization::shared().string(key, language);
                QVERIFY2(text != key, qPrintable(key));
                texts.insert(text);
            }
            // The set drops repeats, so 25 means that no two keys share a text within one
            // language.
            QCOMPARE(texts.size(), 25);
        }
        QCOMPARE(Localization::shared().string(QStringLiteral("save"), Language::Russian), QStringLiteral("Сохранить"));
    }

    // The three lookups use one key with a switch between them, so a text remembered from the
    // first would show up at once.
    void nextLookupSeesTheWrite()
    {
        QCOMPARE(Localization::shared().string(QStringLiteral("personal")), QStringLiteral("Personal"));
        select(QStringLiteral("zh"));
        QCOMPARE(Localization::shared().string(QStringLiteral("personal")), QStringLiteral("个人"));
        select(QStringLiteral("ru"));
        QCOMPARE(Localization::shared().string(QStringLiteral("personal")), QStringLiteral("Личное"));
    }

    // A stored code selects its language; any other code selects English.
    void selectedBy_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<Language>("language");
        QTest::newRow("en") << "en" << Language::English;
        QTest::newRow("ru") << "ru" << Language::Russian;
        QTest::newRow("zh") << "zh" << Language::Chinese;
        QTest::newRow("fr") << "fr" << Language::English;
        QTest::newRow("case matters") << "RU" << Language::English;
        QTest::newRow("cn is not zh") << "cn" << Language::English;
        QTest::newRow("empty") << "" << Language::English;
    }
    void selectedBy()
    {
        QFETCH(QString, code);
        QFETCH(Language, language);
        QCOMPARE(Languages::selectedBy(code), language);
    }

    void languages()
    {
        QCOMPARE(Languages::fromRawValue(QStringLiteral("zh")), Language::Chinese);
        QCOMPARE(Languages::fromRawValue(QStringLiteral("ru")), Language::Russian);
        // fromRawValue is strict and gives no value for an unknown code, whereas selectedBy turns
        // the same input into English.
        QVERIFY(!Languages::fromRawValue(QStringLiteral("cn")));
        QVERIFY(!Languages::fromRawValue(QStringLiteral("EN")));
        QCOMPARE(Languages::allCases(), (QList<Language> { Language::English, Language::Russian, Language::Chinese }));
        for (Language language : Languages::allCases())
            QCOMPARE(Languages::fromRawValue(Languages::rawValue(language)), language);
    }
};

QTEST_GUILESS_MAIN(TestLocalization)
#include "tst_localization.moc"
