#include "designs/rules/ChangeQuieting.h"
#include "designs/rules/FolderChanges.h"
#include "designs/rules/WatchedPlace.h"

#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// "name" is a file, "name/" a folder, "name@" a link.
FolderChanges::ShownRow shownRow(const QString &spelt)
{
    FolderChanges::ShownRow row;
    row.name = spelt;
    row.isFolder = spelt.endsWith(QLatin1Char('/'));
    row.isLink = spelt.endsWith(QLatin1Char('@'));
    if (row.isFolder || row.isLink)
        row.name.chop(1);
    return row;
}

std::vector<FolderChanges::ShownRow> shownRows(const QStringList &spelt)
{
    std::vector<FolderChanges::ShownRow> rows;
    for (const QString &one : spelt)
        rows.push_back(shownRow(one));
    return rows;
}

std::vector<FolderListing::Item> listing(const QStringList &spelt)
{
    std::vector<FolderListing::Item> items;
    for (const QString &one : spelt) {
        const FolderChanges::ShownRow row = shownRow(one);
        FolderListing::Item item;
        item.name = row.name;
        item.isFolder = row.isFolder;
        item.isLink = row.isLink;
        items.push_back(item);
    }
    return items;
}

// What the rows are after the difference is applied as a list applies it:
// the removed rows out from the last up, then each run in at its places.
QStringList applied(
    const QStringList &shown, const QStringList &onDisk, const FolderChanges::Difference &difference)
{
    QStringList rows = shown;
    for (auto row = difference.removed.rbegin(); row != difference.removed.rend(); ++row)
        rows.removeAt(qsizetype(*row));
    for (const auto &[first, end] : difference.added) {
        for (std::size_t i = first; i < end; ++i)
            rows.insert(qsizetype(i), onDisk.at(qsizetype(i)));
    }
    return rows;
}

QStringList keptNames(const QStringList &shown, const FolderChanges::Difference &difference)
{
    QStringList kept;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (std::find(difference.removed.begin(), difference.removed.end(), std::size_t(i))
            == difference.removed.end())
            kept.append(shown.at(i));
    }
    return kept;
}

} // namespace

// How the rows of a folder become its listing on disk, and when a burst of
// changes is handled.
class FolderChangesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsBecomeTheListingTouchingOnlyWhatDiffers_data()
    {
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("onDisk");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<int>("added");

        const QStringList abc { "a.css", "b/", "c.png" };
        QTest::newRow("nothing changed") << abc << abc << abc << 0;
        QTest::newRow("one added in the middle")
            << abc << QStringList { "a.css", "aa.txt", "b/", "c.png" } << abc << 1;
        QTest::newRow("added first and last")
            << abc << QStringList { "0.txt", "a.css", "b/", "c.png", "d.txt" } << abc << 2;
        QTest::newRow("one removed") << abc << QStringList { "a.css", "c.png" }
                                     << QStringList { "a.css", "c.png" } << 0;
        QTest::newRow("renamed") << abc << QStringList { "a.css", "c.png", "z/" }
                                 << QStringList { "a.css", "c.png" } << 1;
        QTest::newRow("a file became a folder")
            << abc << QStringList { "a.css/", "b/", "c.png" } << QStringList { "b/", "c.png" } << 1;
        QTest::newRow("a file became a link")
            << abc << QStringList { "a.css", "b/", "c.png@" } << QStringList { "a.css", "b/" } << 1;
        QTest::newRow("all gone") << abc << QStringList {} << QStringList {} << 0;
        QTest::newRow("from nothing") << QStringList {} << abc << QStringList {} << 3;
        QTest::newRow("removed and added around kept ones")
            << QStringList { "a", "b", "c", "d", "e" } << QStringList { "a", "a2", "c", "c2", "c3", "e", "f" }
            << QStringList { "a", "c", "e" } << 4;
    }

    void rowsBecomeTheListingTouchingOnlyWhatDiffers()
    {
        QFETCH(QStringList, shown);
        QFETCH(QStringList, onDisk);
        QFETCH(QStringList, kept);
        QFETCH(int, added);

        const FolderChanges::Difference difference
            = FolderChanges::compare(shownRows(shown), listing(onDisk));
        QCOMPARE(applied(shown, onDisk, difference), onDisk);
        QCOMPARE(keptNames(shown, difference), kept);
        QCOMPARE(int(difference.addedCount()), added);
        QCOMPARE(difference.isEmpty(), shown == onDisk);
        // Runs are ascending, apart and never empty.
        for (std::size_t i = 0; i < difference.added.size(); ++i) {
            QVERIFY(difference.added[i].first < difference.added[i].second);
            if (i > 0)
                QVERIFY(difference.added[i - 1].second < difference.added[i].first);
        }
    }

    void aRowShownTwiceKeepsOneOfThem()
    {
        // A name listed once is kept once: the second row is taken out.
        const QStringList shown { "a", "a", "b" };
        const FolderChanges::Difference difference
            = FolderChanges::compare(shownRows(shown), listing({ "a", "b" }));
        QCOMPARE(difference.removed, std::vector<std::size_t> { 1 });
        QCOMPARE(applied(shown, { "a", "b" }, difference), QStringList({ "a", "b" }));
    }

    void aBurstIsHandledOnceAfterItsLastChange_data()
    {
        QTest::addColumn<QList<qint64>>("changes");
        QTest::addColumn<qint64>("due");

        const qint64 quiet = ChangeQuieting::defaultQuiet;
        const qint64 longest = ChangeQuieting::defaultLongest;
        QTest::newRow("one change") << QList<qint64> { 1000 } << 1000 + quiet;
        QTest::newRow("a quick burst") << QList<qint64> { 1000, 1001, 1005, 1030 } << 1030 + quiet;
        QTest::newRow("changes just within the quiet while")
            << QList<qint64> { 1000, 1000 + quiet - 1, 1000 + 2 * quiet - 2 } << 1000 + 3 * quiet - 2;
        QList<qint64> onAndOn;
        for (qint64 at = 1000; at <= 1000 + 3 * longest; at += quiet / 2)
            onAndOn.append(at);
        QTest::newRow("a burst that goes on") << onAndOn << 1000 + longest;
        QTest::newRow("changes out of order") << QList<qint64> { 1000, 1050, 1020 } << 1050 + quiet;
    }

    void aBurstIsHandledOnceAfterItsLastChange()
    {
        QFETCH(QList<qint64>, changes);
        QFETCH(qint64, due);

        ChangeQuieting quieting;
        QVERIFY(!quieting.isPending());
        for (const qint64 at : changes)
            quieting.note(at);
        QVERIFY(quieting.isPending());
        QCOMPARE(quieting.dueAt(), due);
        QCOMPARE(quieting.waitFrom(changes.last()), std::max<qint64>(due - changes.last(), 0));
        QCOMPARE(quieting.waitFrom(due + 500), 0);

        // Once handled, the next change starts a burst of its own.
        quieting.handled();
        QVERIFY(!quieting.isPending());
        quieting.note(due + 5000);
        QCOMPARE(quieting.dueAt(), due + 5000 + ChangeQuieting::defaultQuiet);
    }

    void theLongestWaitIsNeverShorterThanTheQuietOne()
    {
        ChangeQuieting quieting(300, 100);
        quieting.note(0);
        QCOMPARE(quieting.dueAt(), 300);
    }

    void aMissingFolderIsWaitedForAtItsNearestExistingFolder_data()
    {
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("watched");

        QTest::newRow("there") << "Designs"
                               << "Designs"
                               << "Designs";
        QTest::newRow("its folder there") << "Support"
                                          << "Support/Designs"
                                          << "Support";
        QTest::newRow("nothing of it there") << ""
                                             << "Support/Sandvox/Designs"
                                             << "";
        QTest::newRow("a file in the way") << "Support/file"
                                           << "Support/file/Designs"
                                           << "Support";
        QTest::newRow("dot-dot in the path") << "Support"
                                             << "Support/x/../Designs"
                                             << "Support";
    }

    void aMissingFolderIsWaitedForAtItsNearestExistingFolder()
    {
        QFETCH(QString, made);
        QFETCH(QString, wanted);
        QFETCH(QString, watched);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        if (made.endsWith(QLatin1String("file")))
            QVERIFY(TestFiles::write(root.filePath(made), "x"));
        else if (!made.isEmpty())
            QVERIFY(QDir(root.path()).mkpath(made));
        const QString base = QDir::cleanPath(root.path());
        QCOMPARE(nearestExistingFolder(root.filePath(wanted)),
            watched.isEmpty() ? base : QDir::cleanPath(root.filePath(watched)));
    }

    void aRelativeOrEmptyPathIsNeverWatched()
    {
        QCOMPARE(nearestExistingFolder(QString()), QString());
        QCOMPARE(nearestExistingFolder(QStringLiteral("Designs")), QString());
    }
};

QTEST_GUILESS_MAIN(FolderChangesTest)
#include "tst_folderchanges.moc"
