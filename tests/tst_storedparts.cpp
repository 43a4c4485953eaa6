/*
 * Checks how a JSON array of notes is held as a flat run of parts: "[", the elements with a comma
 * between neighbours, then "]". For n notes that makes 2n + 1 parts, or 2 when the list is empty.
 * The cutting test goes from bytes to parts and back again, the reader test feeds parts in batches
 * to one reader that carries its state between calls, and the id test applies a single edit to a
 * list of ids that runs parallel to the parts. Each test takes its rows from the matching _data
 * function.
 */
#include "storedparts.h"

#include <QRegularExpression>
#include <QTest>

Q_DECLARE_METATYPE(QList<qint64>)

// The layout of the stored list of notes: the parts an array is cut into, the check of
// parts read back, and the part ids kept in step with the list.
class TestStoredParts : public QObject
{
    Q_OBJECT

private slots:
    // An array is cut into one part per element and per comma, joining to its very bytes;
    // anything the parts could not hold leaves it uncut.
    void cut_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("parts"); // 0: not cut
        QTest::newRow("empty array") << QByteArray("[]") << 2;
        QTest::newRow("one element") << QByteArray("[{\"a\":1}]") << 3;
        // The commas and brackets within [1,2] and "x,]" must not split anything: 3 elements, 2
        // separating commas and 2 brackets make 7.
        QTest::newRow("three elements") << QByteArray("[{\"a\":1},{\"b\":[1,2]},{\"c\":\"x,]\"}]") << 7;
        // The escaped quote does not end the string, so the ",{" after it is still string content:
        // 2 elements, 1 comma and 2 brackets make 5.
        QTest::newRow("escaped quote in a string") << QByteArray("[{\"a\":\"\\\",{\"},{\"b\":2}]") << 5;
        // White space between elements has no part of its own, so the array is refused rather than
        // stored without it.
        QTest::newRow("space after a comma") << QByteArray("[{\"a\":1}, {\"b\":2}]") << 0;
        QTest::newRow("line break before the end") << QByteArray("[{\"a\":1}\n]") << 0;
        QTest::newRow("comma before the end") << QByteArray("[{\"a\":1},]") << 0;
        QTest::newRow("two commas") << QByteArray("[{\"a\":1},,{\"b\":2}]") << 0;
        QTest::newRow("unclosed string") << QByteArray("[{\"a\":\"1}]") << 0;
        QTest::newRow("stray closing bracket") << QByteArray("[{\"a\":1}},{\"b\":2}]") << 0;
        QTest::newRow("not an array") << QByteArray("{\"a\":1}") << 0;
        QTest::newRow("nothing") << QByteArray() << 0;
    }
    void cut()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, parts);
        // The views own no bytes, so json has to stay alive and unchanged for as long as they are
        // used.
        const QList<QByteArrayView> cut = StoredParts::cut(json);
        QCOMPARE(cut.size(), parts);
        if (parts == 0)
            return;
        QByteArray joined;
        for (QByteArrayView part : cut)
            joined += part;
        QCOMPARE(joined, json);
        QList<QByteArray> elements;
        // Elements stand at the odd indexes. Stopping before the last index keeps "]" out: for
        // "[]" it stands at index 1, and the loop must gather nothing.
        for (qsizetype i = 1; i < cut.size() - 1; i += 2)
            elements.append(cut[i].toByteArray());
        QCOMPARE(StoredParts::layout(elements).join(), json);
        QCOMPARE(StoredParts::count(elements.size()), cut.size());
    }

    // Parts read back in batches are checked for the layout, whatever the batches' sizes.
    void reader_data()
    {
        QTest::addColumn<QList<QByteArray>>("parts");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QList<QByteArray>>("elements");
        QTest::newRow("a list of two") << QList<QByteArray> { "[", "{a}", ",", "{b}", "]" } << true << true
                                       << QList<QByteArray> { "{a}", "{b}" };
        // Its "]" stands where the first element would: never complete, so an empty list is
        // read as one value.
        QTest::newRow("an empty list") << QList<QByteArray> { "[", "]" } << true << false
                                       << QList<QByteArray> { "]" };
        // Each part is in its right place, so the reader accepts them all; only isComplete() shows
        // that the closing "]" never came.
        QTest::newRow("cut short") << QList<QByteArray> { "[", "{a}", "," } << true << false
                                   << QList<QByteArray> { "{a}" };
        QTest::newRow("no opening") << QList<QByteArray> { "{a}", "]" } << false << false << QList<QByteArray> {};
        QTest::newRow("no comma") << QList<QByteArray> { "[", "{a}", "{b}", "]" } << false << false
                                  << QList<QByteArray> {};
        QTest::newRow("parts after the end") << QList<QByteArray> { "[", "{a}", "]", "," } << false << false
                                             << QList<QByteArray> {};
    }
    void reader()
    {
        QFETCH(QList<QByteArray>, parts);
        QFETCH(bool, taken);
        QFETCH(bool, complete);
        QFETCH(QList<QByteArray>, elements);
        // Size 1 puts each part in a call of its own, 2 splits the list between an element and its
        // comma, and 100 passes everything at once.
        for (qsizetype batch : { 1, 2, 100 }) {
            StoredParts::Reader reader;
            QList<QByteArray> found;
            bool ok = true;
            for (qsizetype from = 0; ok && from < parts.size(); from += batch) {
                QList<QByteArrayView> views;
                // The list from mid() is gone after this loop, but its byte arrays share their
                // data with parts, so the views remain valid.
                for (const QByteArray &part : parts.mid(from, batch))
                    views.append(part);
                QList<QByteArrayView> batchElements;
                ok = reader.take(views, batchElements);
                for (QByteArrayView element : batchElements)
                    found.append(element.toByteArray());
            }
            QCOMPARE(ok, taken);
            // How many elements came out before a refusal can depend on the batch size, so they
            // are not compared.
            if (!taken)
                continue;
            QCOMPARE(reader.isComplete(), complete);
            QCOMPARE(found, elements);
        }
    }

    // The ids follow notes inserted, removed, changed and appended: the parts that are new
    // or changed are -1, the others keep their ids in order; ids that were out of step are
    // all forgotten.
    void idsFollowTheList_data()
    {
        QTest::addColumn<QList<qint64>>("before");
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("position"); // for "append": the notes the ids are of
        QTest::addColumn<int>("notesAfter"); // for "append": the notes appended
        QTest::addColumn<QList<qint64>>("after");
        using Ids = QList<qint64>;
        QTest::newRow("insert into an empty list") << Ids { 1, 2 } << "insert" << 0 << 1 << Ids { 1, -1, 2 };
        // A new first note brings its element and the comma after it, at indexes 1 and 2; the old
        // element moves from 1 to 3 with its id.
        QTest::newRow("insert first") << Ids { 1, 2, 3 } << "insert" << 0 << 2 << Ids { 1, -1, -1, 2, 3 };
        // Anywhere but first, the new comma goes before the new element: here indexes 2 and 3,
        // just ahead of "]".
        QTest::newRow("insert last") << Ids { 1, 2, 3 } << "insert" << 1 << 2 << Ids { 1, 2, -1, -1, 3 };
        QTest::newRow("insert between") << Ids { 1, 2, 3, 4, 5 } << "insert" << 1 << 3
                                        << Ids { 1, 2, -1, -1, 3, 4, 5 };
        // Two notes after the insert mean one before, which needs 3 ids, not 2. All 5 ids of the
        // new layout become -1.
        QTest::newRow("insert out of step") << Ids { 1, 2 } << "insert" << 0 << 2 << Ids { -1, -1, -1, -1, -1 };
        QTest::newRow("remove the only one") << Ids { 1, 2, 3 } << "remove" << 0 << 0 << Ids { 1, 3 };
        // The first note goes with the comma after it (ids 2 and 3); the last one, in the next
        // row, with the comma before it (3 and 4).
        QTest::newRow("remove first") << Ids { 1, 2, 3, 4, 5 } << "remove" << 0 << 1 << Ids { 1, 4, 5 };
        QTest::newRow("remove last") << Ids { 1, 2, 3, 4, 5 } << "remove" << 1 << 1 << Ids { 1, 2, 5 };
        QTest::newRow("remove out of step") << Ids { 1, 2 } << "remove" << 0 << 0 << Ids { -1, -1 };
        // Only the element at index 2 * 1 + 1 = 3 loses its id; the commas are untouched.
        QTest::newRow("change") << Ids { 1, 2, 3, 4, 5 } << "change" << 1 << 2 << Ids { 1, 2, 3, -1, 5 };
        QTest::newRow("change out of step") << Ids { 1, 2, 3 } << "change" << 0 << 2 << Ids { -1, -1, -1, -1, -1 };
        // With no note before them, two notes need just one comma, so 3 parts are new; after an
        // existing note, as in the next row, each brings its own comma, making 4.
        QTest::newRow("append two to none") << Ids { 1, 2 } << "append" << 0 << 2 << Ids { 1, -1, -1, -1, 2 };
        QTest::newRow("append two to one") << Ids { 1, 2, 3 } << "append" << 1 << 2
                                           << Ids { 1, 2, -1, -1, -1, -1, 3 };
        QTest::newRow("append none") << Ids { 1, 2, 3 } << "append" << 1 << 0 << Ids { 1, 2, 3 };
        QTest::newRow("append to unknown ids") << Ids {} << "append" << 1 << 1 << Ids { -1, -1, -1, -1, -1 };
    }
    void idsFollowTheList()
    {
        QFETCH(QList<qint64>, before);
        QFETCH(QString, op);
        QFETCH(int, position);
        QFETCH(int, notesAfter);
        QFETCH(QList<qint64>, after);
        StoredParts parts(before);
        // fits() is asked before the edit, so it gets the count from before it: one less than
        // notesAfter for an insert, one more for a remove. An announced message that never comes
        // fails the test, so the warning is required here.
        if (op == QLatin1String("insert") && !parts.fits(notesAfter - 1))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("out of step")));
        if (op == QLatin1String("remove") && !parts.fits(notesAfter + 1))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("out of step")));
        if (op == QLatin1String("change") && !parts.fits(notesAfter))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("out of step")));
        if (op == QLatin1String("insert"))
            parts.inserted(position, notesAfter);
        else if (op == QLatin1String("remove"))
            parts.removed(position, notesAfter);
        else if (op == QLatin1String("change"))
            parts.changed(position, notesAfter);
        else
            parts.appended(position, notesAfter);
        QCOMPARE(parts.ids(), after);
        // Even forgotten ids must number as many as the new layout has parts, so that the next
        // edit finds them in step.
        const qsizetype notes = op == QLatin1String("append") ? position + notesAfter : notesAfter;
        QVERIFY(parts.fits(notes));
    }
};

QTEST_GUILESS_MAIN(TestStoredParts)
#include "tst_storedparts.moc"
