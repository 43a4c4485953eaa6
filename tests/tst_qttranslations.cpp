#include "localizationtranslator.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QTest>

#include <future>

// Qt's own texts (its dialogs' buttons, the Qt Quick colour dialog's labels) follow the
// selected language through the translator that also answers the string tables.
class TestQtTranslations : public QObject
{
    Q_OBJECT
    std::unique_ptr<TemporaryDefaults> m_defaults;
    std::unique_ptr<LocalizationTranslator> m_translator;

    // As the settings do for the code they store.
    void select(const QString &code) { Localization::shared().setLanguage(Languages::selectedBy(code)); }

private slots:
    void init()
    {
        m_defaults = std::make_unique<TemporaryDefaults>();
        m_translator = std::make_unique<LocalizationTranslator>();
        QCoreApplication::installTranslator(m_translator.get());
    }
    void cleanup()
    {
        m_translator.reset();
        m_defaults.reset();
    }

    void qtTexts_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("text");
        // Qt's catalogues (qtbase), as Qt's dialog buttons ask for them.
        QTest::newRow("ru Cancel") << "ru" << "QPlatformTheme" << "Cancel" << "Отмена";
        QTest::newRow("zh Cancel") << "zh" << "QPlatformTheme" << "Cancel" << "取消";
        QTest::newRow("zh OK") << "zh" << "QPlatformTheme" << "OK" << "确定";
        QTest::newRow("en Cancel") << "en" << "QPlatformTheme" << "Cancel" << "Cancel";
        QTest::newRow("fr is English") << "fr" << "QPlatformTheme" << "Cancel" << "Cancel";
        // The app's additions for the colour dialog's labels.
        QTest::newRow("ru Color") << "ru" << "ColorDialog" << "Color" << "Цвет";
        QTest::newRow("zh Color") << "zh" << "ColorDialog" << "Color" << "颜色";
        QTest::newRow("ru Hex") << "ru" << "ColorInputs" << "Hex" << "HEX";
        QTest::newRow("zh Hex") << "zh" << "ColorInputs" << "Hex" << "十六进制";
        QTest::newRow("en Hex") << "en" << "ColorInputs" << "Hex" << "Hex";
        // Texts nobody translates stay Qt's English.
        QTest::newRow("zh RGB") << "zh" << "ColorInputs" << "RGB" << "RGB";
        // A string-table key with a context is not looked up in the tables.
        QTest::newRow("table key with context") << "ru" << "ColorDialog" << "save" << "save";
    }

    void qtTexts()
    {
        QFETCH(QString, stored);
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, text);
        select(stored);
        QCOMPARE(QCoreApplication::translate(context.toUtf8().constData(), source.toUtf8().constData()), text);
    }

    // Every lookup reads the language: a change shows at the next lookup, back and forth.
    void followsLanguageChanges()
    {
        const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
        select("ru");
        QCOMPARE(cancel(), QStringLiteral("Отмена"));
        select("zh");
        QCOMPARE(cancel(), QStringLiteral("取消"));
        select("en");
        QCOMPARE(cancel(), QStringLiteral("Cancel"));
        select("ru");
        QCOMPARE(cancel(), QStringLiteral("Отмена"));
        // The string tables still answer by id beside them.
        QCOMPARE(qtTrId("cancel"), QStringLiteral("Отмена"));
    }

    // Other threads never touch the store; they get the language set last.
    void otherThreadsUseTheLastLanguageSeen()
    {
        select("zh");
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));
        const QString fromWorker =
            std::async(std::launch::async, [] { return QCoreApplication::translate("QPlatformTheme", "OK"); }).get();
        QCOMPARE(fromWorker, QStringLiteral("确定"));
    }
};

QTEST_GUILESS_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
