/*
 * Checks categories and notes as plain values: what the built-in categories report, when two
 * categories are equal, which ids new objects get, and how much of a body an excerpt takes. A
 * table-driven test reads its rows from the method of the same name ending in _data, which Qt Test
 * runs before it. The language is shared state reached through Localization::shared(), so tests
 * that depend on it set it themselves or count on English being in force at their start.
 */
#include "localization.h"
#include "note.h"
#include "testsupport.h"

#include <QTest>

class TestCategory : public QObject
{
    Q_OBJECT
    std::unique_ptr<TemporaryDefaults> m_defaults;

private slots:
    // Qt Test calls this before each test function and again before each data row, so no two rows
    // share a TemporaryDefaults.
    void init() { m_defaults = std::make_unique<TemporaryDefaults>(); }
    // Destroys the old object before init builds the next. With the assignment in init alone, the
    // new one would be constructed while the old one still existed.
    void cleanup() { m_defaults.reset(); }

    // The ids are spelled out as text instead of being taken from the categories, so a changed
    // built-in id fails here. The names are the English ones.
    void builtIns_data()
    {
        QTest::addColumn<Category>("category");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<Color>("color");
        QTest::newRow("personal") << Category(Category::Personal) << "00000000-0000-0000-0000-000000000001"
                                  << "Personal" << "person.fill" << Color::standardBlue();
        QTest::newRow("work") << Category(Category::Work) << "00000000-0000-0000-0000-000000000002" << "Work"
                              << "briefcase.fill" << Color::standardGreen();
        QTest::newRow("ideas") << Category(Category::Ideas) << "00000000-0000-0000-0000-000000000003" << "Ideas"
                               << "lightbulb.fill" << Color::standardOrange();
        QTest::newRow("other") << Category(Category::Other) << "00000000-0000-0000-0000-000000000004" << "Other"
                               << "ellipsis.circle.fill" << Color::standardGray();
    }
    void builtIns()
    {
        QFETCH(Category, category);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QFETCH(Color, color);
        QCOMPARE(category.id(), QUuid::fromString(id));
        // An id generated anew on each call would differ between these two calls.
        QCOMPARE(category.id(), category.id());
        QCOMPARE(category.name(), name);
        QCOMPARE(category.icon(), icon);
        QCOMPARE(category.color(), color);
        QVERIFY(!category.isCustom());
    }

    // A category is fetched again after each switch, so this shows that the name follows the
    // language in force at that time. It doesn't show whether an object obtained earlier changes
    // its text.
    void builtInNameFollowsLanguage()
    {
        QCOMPARE(Category::work().name(), QStringLiteral("Work"));
        Localization::shared().setLanguage(Language::Russian);
        QCOMPARE(Category::work().name(), QStringLiteral("Работа"));
        Localization::shared().setLanguage(Language::Chinese);
        QCOMPARE(Category::personal().name(), QStringLiteral("个人"));
    }

    void customDerivesFromItsCategory()
    {
        Localization::shared().setLanguage(Language::Russian);
        // The name resembles a built-in one while the language is Russian, so a translated result
        // would differ from the stored text.
        const CustomCategory c(QStringLiteral("work"), QStringLiteral("star"), Color(1, 0, 0));
        const Category category = Category::custom(c);
        QCOMPARE(category.id(), c.id);
        QCOMPARE(category.name(), QStringLiteral("work")); // never looked up
        QCOMPARE(category.icon(), QStringLiteral("star"));
        QCOMPARE(category.color(), Color(1, 0, 0));
    }

    void equality_data()
    {
        const QUuid id = QUuid::createUuid();
        const CustomCategory base(id, QStringLiteral("A"), QStringLiteral("star"), Color(0.2, 0.4, 0.6));
        QTest::addColumn<Category>("a");
        QTest::addColumn<Category>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same built-in") << Category::work() << Category::work() << true;
        QTest::newRow("different built-ins") << Category::work() << Category::ideas() << false;
        QTest::newRow("custom, all fields equal") << Category::custom(base) << Category::custom(base) << true;
        // Each variant starts as a copy of base and changes one field, so the id still matches and
        // only that field can make the pair unequal.
        CustomCategory renamed = base;
        renamed.name = QStringLiteral("B");
        QTest::newRow("custom, same id, other name") << Category::custom(base) << Category::custom(renamed) << false;
        CustomCategory recoloured = base;
        recoloured.color.alpha = 0.5;
        QTest::newRow("custom, other opacity") << Category::custom(base) << Category::custom(recoloured) << false;
        CustomCategory otherIcon = base;
        otherIcon.icon = QStringLiteral("heart");
        QTest::newRow("custom, other icon") << Category::custom(base) << Category::custom(otherIcon) << false;
        const CustomCategory lookalike(QStringLiteral("Personal"), QStringLiteral("person.fill"), Color::standardBlue());
        QTest::newRow("custom that looks like personal")
            << Category::custom(lookalike) << Category::personal() << false;
        // Here id, name, icon and colour all agree with the built-in category, so only the
        // distinction between custom and built-in is left to make them unequal.
        const CustomCategory sameId(Category::personal().id(), QStringLiteral("Personal"),
                                    QStringLiteral("person.fill"), Color::standardBlue());
        QTest::newRow("custom even with a built-in's id") << Category::custom(sameId) << Category::personal() << false;
    }
    void equality()
    {
        QFETCH(Category, a);
        QFETCH(Category, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        // Compares in the other order too, since equality has to be symmetric.
        QCOMPARE(b == a, equal);
    }

    void freshIdsAreRandomVersion4()
    {
        const Note a(QStringLiteral("t"), QStringLiteral("c"), Category::work());
        const Note b(QStringLiteral("t"), QStringLiteral("c"), Category::work());
        QVERIFY(a.id != b.id);
        // The list holds copies of the ids, so it doesn't matter that the CustomCategory is a
        // temporary.
        for (const QUuid &id : { a.id, b.id, CustomCategory(QString(), QString(), Color()).id }) {
            QCOMPARE(id.version(), QUuid::Random);
            QCOMPARE(id.variant(), QUuid::DCE);
        }
    }

    void notesAreValues()
    {
        Note a(QStringLiteral("t"), QStringLiteral("c"), Category::work());
        Note b = a;
        b.title = QStringLiteral("changed");
        b.category = Category::ideas();
        QCOMPARE(a.title, QStringLiteral("t"));
        QCOMPARE(a.category, Category::work());
    }

    // A card shows the start of the body, never all of a huge one, and never half a
    // character.
    void excerptIsTheStartOfTheBody_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("excerpt");
        const QString a399 = QString(399, u'a');
        QTest::newRow("short body whole") << "milk, bread" << "milk, bread";
        QTest::newRow("exactly the length") << QString(400, u'x') << QString(400, u'x');
        QTest::newRow("20 MB body") << QString(20 * 1024 * 1024, u'z') << QString(400, u'z');
        // The emoji takes two UTF-16 units, at indexes 399 and 400. A cut after 400 units would
        // leave half a surrogate pair, so the expected excerpt is 401 units long.
        QTest::newRow("emoji across the cut") << a399 + "🙂 and more" << a399 + "🙂";
        // Both marks belong to the 400th letter, so they stay with it and the excerpt grows to 402
        // units, while the space after them is dropped.
        QTest::newRow("combining marks kept") << QString(400, u'e') + "\u0301\u0302 rest" << QString(400, u'e') + "\u0301\u0302";
    }
    void excerptIsTheStartOfTheBody()
    {
        QFETCH(QString, content);
        QFETCH(QString, excerpt);
        const Note note(QStringLiteral("t"), content, Category::work());
        QCOMPARE(note.excerpt(), excerpt);
        // The excerpt must be an unaltered prefix, with no ellipsis or other text added.
        QVERIFY(content.startsWith(note.excerpt()));
    }
};

QTEST_GUILESS_MAIN(TestCategory)
#include "tst_category.moc"
