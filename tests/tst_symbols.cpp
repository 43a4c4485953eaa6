/*
 * Checks how symbol names, both those the app uses and those a user might type, turn into names of
 * glyphs in the bundled Material icon font. Each row gives one symbol, the glyph name expected for
 * it, and whether a disc or a ring is to be drawn as well. A separate test makes sure that the
 * font is in the resources and that the glyph lookup can tell known names from unknown ones.
 */
#include "symbols.h"
#include "testsupport.h"

#include <QFile>
#include <QTest>

class TestSymbols : public QObject
{
    Q_OBJECT

private slots:
    void bundledResources()
    {
        QVERIFY(QFile::exists(QStringLiteral(":/Plovi/fonts/MaterialIcons-Regular.ttf")));
        QVERIFY(Symbols::hasMaterialGlyph(QStringLiteral("person")));
        // A dotted name is no glyph name, so it has to go through materialName() first.
        QVERIFY(!Symbols::hasMaterialGlyph(QStringLiteral("person.fill")));
    }

    void materialName_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("material");
        QTest::addColumn<bool>("disc");
        QTest::addColumn<bool>("ring");
        // The names the app uses.
        QTest::newRow("personal") << "person.fill" << "person" << false << false;
        QTest::newRow("work") << "briefcase.fill" << "work" << false << false;
        QTest::newRow("ideas") << "lightbulb.fill" << "lightbulb" << false << false;
        QTest::newRow("other") << "ellipsis.circle.fill" << "pending" << false << false;
        // Without .fill the circle becomes a ring, not a disc.
        QTest::newRow("menu") << "ellipsis.circle" << "more_horiz" << false << true;
        QTest::newRow("add note") << "plus" << "add" << false << false;
        QTest::newRow("add category") << "folder.badge.plus" << "create_new_folder" << false << false;
        // No disc despite the .circle.fill ending, since the cancel glyph is itself a filled
        // circle; the trash and pencil glyphs are bare and need one.
        QTest::newRow("clear") << "xmark.circle.fill" << "cancel" << false << false;
        QTest::newRow("trash") << "trash.circle.fill" << "delete" << true << false;
        QTest::newRow("pencil") << "pencil.circle.fill" << "edit" << true << false;
        // What users type: table, then rules.
        QTest::newRow("table after dropping .fill") << "cart.fill" << "shopping_cart" << false << false;
        QTest::newRow("table after dropping .circle") << "heart.circle" << "favorite" << false << true;
        QTest::newRow("two-word table entry") << "doc.text.fill" << "article" << false << false;
        QTest::newRow("dots become underscores") << "arrow.forward" << "arrow_forward" << false << false;
        QTest::newRow("material name typed directly") << "pets" << "pets" << false << false;
        // Neither a table entry nor a glyph fits the whole name, so its first word decides.
        QTest::newRow("first word") << "star.leadinghalf.filled" << "star" << false << false;
        QTest::newRow("case and spaces") << " House.Fill " << "home" << false << false;
        QTest::newRow("unknown name") << "qwertyuiop" << "label" << false << false;
        QTest::newRow("empty") << "" << "label" << false << false;
        QTest::newRow("disc around a bare glyph") << "star.circle.fill" << "star" << true << false;
    }

    void materialName()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, material);
        QFETCH(bool, disc);
        QCOMPARE(Symbols::materialName(symbol), material);
        // Catches a mapping, the "label" fallback included, to a name the font cannot draw.
        QVERIFY(Symbols::hasMaterialGlyph(material));
        QCOMPARE(Symbols::drawsDisc(symbol), disc);
        QFETCH(bool, ring);
        QCOMPARE(Symbols::drawsRing(symbol), ring);
    }
};

QTEST_MAIN(TestSymbols)
#include "tst_symbols.moc"
