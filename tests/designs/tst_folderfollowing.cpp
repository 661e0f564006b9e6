/*
 * Drives a FileLister and a FolderWatch against real folders built by ListerFolders, checking that
 * refreshing a shown folder edits rows in place and that the watch reports changes made outside
 * the program. Each list test lists a folder, changes files on disk, calls refreshFolder, lets
 * ListerFolders::settle finish any listing work, and then compares treeOf the list with that of a
 * freshly listed copy. Watch tests spy on FolderWatch::changed and use QTRY to wait for the
 * quieted report. init empties the folders and installs ScriptedDialogs before every test, and
 * cleanup lifts the watch limit and uninstalls them again.
 */
#include "ListerFolders.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "designs/FileLister.h"
#include "designs/FolderWatch.h"
#include "designs/rules/ChangeQuieting.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidgetItem>

namespace {

// The row whose path ends in relative, or null.
QTreeWidgetItem *itemOf(const FileLister &list, const QString &path)
{
    // Walks the rows one by one, comparing column 1's text with the whole path given; the first
    // match wins.
    for (int row = 0; row < list.rowCount(); ++row) {
        if (list.cellText(row, 1) == path)
            return list.itemAtRow(row);
    }
    // A null result lets callers QVERIFY the lookup before they touch the item.
    return nullptr;
}

} // namespace

// A list follows its folders on disk: refreshing a shown folder touches only
// the rows that differ, so open folders, the selection and the view stay;
// and the watch hands on what other programs change, a burst at a time.
class FolderFollowingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // QVERIFY in init stops the test at once if leftovers from an earlier test cannot be
        // removed.
        QVERIFY(m_folders.clear());
        m_dialogs.clear();
        // Routes any dialog asked for by the code under test to m_dialogs, so no test blocks on a
        // real window.
        setDialogs(&m_dialogs);
    }

    void cleanup()
    {
        // -1 lifts the limit that watchesRunningOutAreSaidOnceAndKept sets; cleanup also runs
        // after a failed test, so the limit never carries over to the next one.
        FolderWatch::limitWatches(-1);
        setDialogs(nullptr);
    }

    void aShownFolderIsBroughtInLineKeepingWhatTheUserSees_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("change");

        // An empty folder name means the change happens in top itself, and the other name is the
        // open subfolder, so each of the five changes runs at both depths, ten rows in all.
        for (const char *folder : { "", "item 30.txt.d" }) {
            const QString where
                = *folder ? QStringLiteral("in an open folder") : QStringLiteral("in the list's folder");
            for (const char *change : { "add", "add first", "remove", "rename", "file to folder" })
                QTest::addRow("%s, %s", change, qPrintable(where)) << QString(folder) << QString(change);
        }
    }

    void aShownFolderIsBroughtInLineKeepingWhatTheUserSees()
    {
        QFETCH(QString, folder);
        QFETCH(QString, change);
        // Sixty items and an open folder among them, in a list too short to
        // show them all: it is scrolled halfway, with a row selected.
        m_folders.makeItems(QStringLiteral("top"), 60);
        m_folders.makeItems(QStringLiteral("top/item 30.txt.d"), 8);
        FileLister list;
        // A window 200 pixels tall cannot show 60 rows plus 8 children, so the list has to scroll;
        // the scroll-bar check below confirms that it did.
        list.resize(300, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.listfiles(m_folders.path(QStringLiteral("top")), -1);
        const QString open = m_folders.path(QStringLiteral("top/item 30.txt.d"));
        QTreeWidgetItem *openItem = itemOf(list, open);
        QVERIFY(openItem);
        openItem->setExpanded(true);
        const QString selectedPath = m_folders.path(QStringLiteral("top/item 30.txt.d/item 5.txt"));
        QTreeWidgetItem *selected = itemOf(list, selectedPath);
        QVERIFY(selected);
        list.setCurrentItem(selected);
        // Putting row 20 at the top fixes the row under (1,1), which must still be the top row
        // after the refresh.
        list.scrollToItem(list.itemAtRow(20), QAbstractItemView::PositionAtTop);
        QTreeWidgetItem *top = list.itemAt(QPoint(1, 1));
        QVERIFY(top);
        QVERIFY(list.verticalScrollBar()->value() > 0);
        // Counted to prove that a refresh emits no Change at all.
        QSignalSpy changes(&list, &FileLister::Change);

        // changed is relative to the ListerFolders root; inside is the same folder as an absolute
        // path with a trailing slash, for the QFile calls.
        const QString changed = folder.isEmpty() ? QStringLiteral("top") : QStringLiteral("top/") + folder;
        const QString inside = m_folders.path(changed) + QLatin1Char('/');
        if (change == "add") {
            m_folders.makeFile(changed + QStringLiteral("/item 7b.txt"));
        } else if (change == "add first") {
            // This name becomes the first row, above every "item" row, so the rows above the view
            // shift down.
            m_folders.makeFile(changed + QStringLiteral("/0 first.txt"));
        } else if (change == "remove") {
            QVERIFY(QFile::remove(inside + QStringLiteral("item 2.txt")));
        } else if (change == "rename") {
            QVERIFY(QFile::rename(
                inside + QStringLiteral("item 3.txt"), inside + QStringLiteral("zz renamed.txt")));
        } else {
            // The file goes and a folder of the same name comes, with a file inside, so the row at
            // that place must change from file to folder.
            QVERIFY(QFile::remove(inside + QStringLiteral("item 4.txt")));
            m_folders.makeFile(changed + QStringLiteral("/item 4.txt/inside.css"));
        }
        // Only the changed folder is refreshed, the way the watch reports it.
        list.refreshFolder(m_folders.path(changed));
        // Waits for any listing still running, so the checks see finished rows.
        ListerFolders::settle(list);

        // The same folder listed afresh, with the same folder open, is what
        // the refreshed list must show.
        FileLister fresh;
        fresh.listfiles(m_folders.path(QStringLiteral("top")), -1);
        itemOf(fresh, open)->setExpanded(true);
        QCOMPARE(m_folders.treeOf(list), m_folders.treeOf(fresh));
        // Guards against both trees being empty, which would let the comparison above pass with
        // nothing in it.
        QVERIFY(m_folders.treeOf(list) != QStringList());

        // The very rows stay: open, selected, and the top row in view.
        QCOMPARE(itemOf(list, open), openItem);
        QVERIFY(openItem->isExpanded());
        QCOMPARE(list.selectedItems(), QList<QTreeWidgetItem *>({ selected }));
        QCOMPARE(list.cellText(list.selectedRow(), 1), selectedPath);
        // The same item under the top-left corner shows the view kept its row, even when a new row
        // came above it.
        QCOMPARE(list.itemAt(QPoint(1, 1)), top);
        QCOMPARE(changes.count(), 0);
        // The open folder is still counted as shown, after the list's own folder.
        QCOMPARE(list.shownFolders(), QStringList({ m_folders.path(QStringLiteral("top")), open }));
    }

    void aListAtItsTopStaysThereWhenRowsComeAbove()
    {
        m_folders.makeItems(QStringLiteral("top"), 60);
        FileLister list;
        list.resize(300, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.listfiles(m_folders.path(QStringLiteral("top")), -1);
        QCOMPARE(list.verticalScrollBar()->value(), 0);
        m_folders.makeFile(QStringLiteral("top/0 first.txt"));
        list.refreshFolder(m_folders.path(QStringLiteral("top")));
        // At the very top, keeping the view means staying at 0, so the new row becomes visible
        // rather than sitting above the view.
        QCOMPARE(list.verticalScrollBar()->value(), 0);
        QCOMPARE(list.itemAt(QPoint(1, 1))->text(0), QStringLiteral("0 first.txt"));
    }

    void theSelectedRowGoneLeavesNoSelectionQuietly_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::newRow("the selected file") << QStringLiteral("top/Sub/item 2.txt");
        // Removing Sub takes the selected file with it and also removes one of the shown folders.
        QTest::newRow("the open folder holding it") << QStringLiteral("top/Sub");
    }

    void theSelectedRowGoneLeavesNoSelectionQuietly()
    {
        QFETCH(QString, removed);
        m_folders.makeItems(QStringLiteral("top/Sub"), 3);
        m_folders.makeFile(QStringLiteral("top/other.txt"));
        FileLister list;
        list.listfiles(m_folders.path(QStringLiteral("top")), -1);
        itemOf(list, m_folders.path(QStringLiteral("top/Sub")))->setExpanded(true);
        const QString selectedPath = m_folders.path(QStringLiteral("top/Sub/item 2.txt"));
        list.setCurrentItem(itemOf(list, selectedPath));
        QSignalSpy changes(&list, &FileLister::Change);
        QSignalSpy gone(&list, &FileLister::selectedItemGone);
        QSignalSpy shownFolders(&list, &FileLister::shownFoldersChanged);

        QVERIFY(TestFiles::removeNativeTree(QFile::encodeName(m_folders.path(removed))));
        // The folder above what went is what the watch reports.
        list.refreshFolder(QFileInfo(m_folders.path(removed)).path());

        // The selection is dropped without a Change signal; only selectedItemGone reports it,
        // carrying the lost path, and oldlistindex also falls back to -1.
        QCOMPARE(list.selectedRow(), -1);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(gone.count(), 1);
        QCOMPARE(gone.first().first().toString(), selectedPath);
        QCOMPARE(list.oldlistindex(), -1);
        // Only when Sub itself is gone does the list fall back to its own folder alone and emit
        // shownFoldersChanged.
        const bool folderWent = removed.endsWith(QLatin1String("Sub"));
        QCOMPARE(shownFolders.count() > 0, folderWent);
        QCOMPARE(list.shownFolders().size(), folderWent ? 1 : 2);
    }

    // Thousands of new items in an open folder are read on the worker and
    // come a batch per turn, at their places among the rows already there.
    void aBurstInAnOpenFolderComesInBatches()
    {
        // Big starts with 5 items, so the burst has to fit in among existing rows.
        m_folders.makeItems(QStringLiteral("top/Big"), 5);
        m_folders.makeFile(QStringLiteral("top/last.txt"));
        FileLister list;
        // The second limit, 40, is the per-turn batch size that the insertion count below relies
        // on.
        list.setListingLimits(50, 40);
        list.listfiles(m_folders.path(QStringLiteral("top")), -1);
        QTreeWidgetItem *big = itemOf(list, m_folders.path(QStringLiteral("top/Big")));
        big->setExpanded(true);
        ListerFolders::settle(list);
        QTreeWidgetItem *kept = itemOf(list, m_folders.path(QStringLiteral("top/Big/item 3.txt")));
        list.setCurrentItem(kept);
        int insertions = 0;
        // Each rowsInserted signal marks one inserted block of rows, so this counts batches.
        connect(list.model(), &QAbstractItemModel::rowsInserted, this, [&] { ++insertions; });

        QVERIFY(ListerFolders::burstInto(m_folders.path(QStringLiteral("top/Big")), 400));
        list.refreshFolder(m_folders.path(QStringLiteral("top/Big")));
        // The list is still listing when refreshFolder returns, so the 400 new rows are not added
        // in that one call.
        QVERIFY(list.isListing());
        ListerFolders::settle(list);

        FileLister fresh;
        fresh.listfiles(m_folders.path(QStringLiteral("top")), -1);
        itemOf(fresh, m_folders.path(QStringLiteral("top/Big")))->setExpanded(true);
        // The fresh list is finished as well, so both trees are complete when they are compared.
        fresh.finishListing(0);
        QCOMPARE(m_folders.treeOf(list), m_folders.treeOf(fresh));
        // 2 top-level rows (Big and last.txt), plus 5 old and 400 new children, gives 407.
        QCOMPARE(list.rowCount(), 2 + 405);
        // 400 rows, 40 a turn, however they fall among the old ones.
        QVERIFY2(insertions >= 10 && insertions <= 10 + 5, qPrintable(QString::number(insertions)));
        QCOMPARE(list.selectedItems(), QList<QTreeWidgetItem *>({ kept }));
        QVERIFY(big->isExpanded());
    }

    void aFolderThatIsNotShownIsNotRefreshed()
    {
        m_folders.makeItems(QStringLiteral("top/Closed"), 2);
        FileLister list;
        list.listfiles(m_folders.path(QStringLiteral("top")), -1);
        const QStringList before = m_folders.treeOf(list);
        m_folders.makeFile(QStringLiteral("top/Closed/new.txt"));
        // Closed was never opened, so refreshing it must change nothing, and a path outside the
        // list is ignored as well.
        list.refreshFolder(m_folders.path(QStringLiteral("top/Closed")));
        list.refreshFolder(m_folders.path(QStringLiteral("elsewhere")));
        QCOMPARE(m_folders.treeOf(list), before);
        // Neither call started any listing.
        QVERIFY(!list.isListing());
    }

    void theTopLevelKeepsToItsFilter()
    {
        m_folders.makeFolder(QStringLiteral("top/A.svxDesign"));
        FileLister list;
        list.setTopLevelFilter(
            [](const QString &name) { return name.endsWith(QLatin1String(".svxDesign")); });
        list.listfiles(m_folders.path(QStringLiteral("top")), -1);
        m_folders.makeFolder(QStringLiteral("top/B.svxDesign"));
        m_folders.makeFile(QStringLiteral("top/notes.txt"));
        // The refresh applies the top-level filter again: the new matching folder joins the list
        // and notes.txt stays out.
        list.refreshFolder(m_folders.path(QStringLiteral("top")));
        QCOMPARE(m_folders.treeOf(list), QStringList({ "0 top/A.svxDesign", "0 top/B.svxDesign" }));
    }

    // What another program changes in a watched folder or file is handed on.
    void theWatchHandsOnChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("folderChanged");
        QTest::addColumn<bool>("fileChanged");

        QTest::newRow("item added") << "add" << true << false;
        QTest::newRow("item renamed") << "rename" << true << false;
        QTest::newRow("file written") << "write" << false << true;
        // The new content is written beside the file and renamed over it, so the watched path now
        // names a different file.
        QTest::newRow("file replaced") << "replace" << true << true;
        QTest::newRow("file deleted") << "delete" << true << true;
    }

    void theWatchHandsOnChanges()
    {
        QFETCH(QString, change);
        QFETCH(bool, folderChanged);
        QFETCH(bool, fileChanged);
        m_folders.makeItems(QStringLiteral("top"), 3);
        m_folders.makeFile(QStringLiteral("text/shown.css"));
        const QString top = m_folders.path(QStringLiteral("top"));
        const QString shown = m_folders.path(QStringLiteral("text/shown.css"));
        FolderWatch watch;
        QSignalSpy changed(&watch, &FolderWatch::changed);
        watch.watch({ top }, { shown });

        if (change == "add") {
            m_folders.makeFile(QStringLiteral("top/new.txt"));
        } else if (change == "rename") {
            QVERIFY(QFile::rename(top + QStringLiteral("/item 1.txt"), top + QStringLiteral("/item 9.txt")));
        } else if (change == "write") {
            QVERIFY(TestFiles::write(shown, "a { color: red }\n"));
        } else if (change == "replace") {
            QVERIFY(TestFiles::write(shown + QStringLiteral(".new"), "a { color: blue }\n"));
            // POSIX rename swaps the target in one step, so no moment passes without a file at
            // that path.
            QVERIFY(::rename(QFile::encodeName(shown + QStringLiteral(".new")).constData(),
                        QFile::encodeName(shown).constData())
                == 0);
        } else {
            QVERIFY(QFile::remove(shown));
        }
        // QTRY waits until one quieted report arrives, holding both folders and files.
        QTRY_COMPARE(changed.count(), 1);
        const QStringList folders = changed.first().at(0).toStringList();
        const QStringList files = changed.first().at(1).toStringList();
        // shown lives in text, which is not watched, so for replace and delete the folder list
        // cannot hold top even though those rows mark a folder change.
        QCOMPARE(folders.contains(top), folderChanged && change != "replace" && change != "delete");
        QCOMPARE(files.contains(shown), fileChanged);

        // The watch goes on, a replaced file's too.
        if (QFileInfo::exists(shown)) {
            QVERIFY(TestFiles::write(shown, "a { color: green }\n"));
            QTRY_COMPARE(changed.count(), 2);
            QVERIFY(changed.last().at(1).toStringList().contains(shown));
        }
    }

    void aBurstIsHandedOnInOnePass()
    {
        m_folders.makeFolder(QStringLiteral("top"));
        FolderWatch watch;
        QSignalSpy changed(&watch, &FolderWatch::changed);
        watch.watch({ m_folders.path(QStringLiteral("top")) }, {});
        // 2000 files created in one go.
        QVERIFY(ListerFolders::burstInto(m_folders.path(QStringLiteral("top")), 2000));
        // The whole burst must arrive as a single report naming top once.
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(
            changed.first().at(0).toStringList(), QStringList({ m_folders.path(QStringLiteral("top")) }));
        // Nothing more comes of it.
        QTest::qWait(int(2 * ChangeQuieting::defaultLongest));
        QCOMPARE(changed.count(), 1);
    }

    void whatIsNoLongerAskedForIsLetGo()
    {
        m_folders.makeFolder(QStringLiteral("top"));
        m_folders.makeFolder(QStringLiteral("other"));
        FolderWatch watch;
        QSignalSpy changed(&watch, &FolderWatch::changed);
        watch.watch({ m_folders.path(QStringLiteral("top")) }, {});
        // The second call replaces the first set instead of adding to it, so top is let go.
        watch.watch({ m_folders.path(QStringLiteral("other")) }, {});
        m_folders.makeFile(QStringLiteral("top/new.txt"));
        m_folders.makeFile(QStringLiteral("other/new.txt"));
        // Only other's change is reported; top's new file goes unseen.
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(
            changed.first().at(0).toStringList(), QStringList({ m_folders.path(QStringLiteral("other")) }));
        QCOMPARE(watch.watchedFolders(), QStringList({ m_folders.path(QStringLiteral("other")) }));
    }

    // The system's watches cannot be used up here, so the watch is told to
    // add no more than a few: the rest are kept as unwatched, said once.
    void watchesRunningOutAreSaidOnceAndKept()
    {
        for (const char *name : { "a", "b", "c" })
            m_folders.makeFolder(QString::fromLatin1(name));
        // Allows a single system watch at most.
        FolderWatch::limitWatches(1);
        FolderWatch watch;
        QSignalSpy ranOut(&watch, &FolderWatch::watchesRanOut);
        const QStringList all { m_folders.path("a"), m_folders.path("b"), m_folders.path("c") };
        // Two folders but one watch: one folder is kept as unwatched and watchesRanOut fires.
        watch.watch(all.mid(0, 2), {});
        QCOMPARE(ranOut.count(), 1);
        QCOMPARE(watch.unwatched().size(), 1);
        QVERIFY(watch.hasRunOut());
        // Asking for all three leaves two unwatched, and no second signal follows.
        watch.watch(all, {});
        QCOMPARE(ranOut.count(), 1);
        QCOMPARE(watch.unwatched().size(), 2);
        // A folder let go frees its watch for another.
        watch.watch({ all.at(2) }, {});
        QCOMPARE(watch.unwatched(), QStringList());
        QCOMPARE(ranOut.count(), 1);
    }

private:
    // Builds and clears the test folders, gives their paths, and renders a list as lines for
    // comparison.
    ListerFolders m_folders;
    ScriptedDialogs m_dialogs;
};

// QTEST_MAIN rather than the GUI-less form, because these tests show widgets.
QTEST_MAIN(FolderFollowingTest)
#include "tst_folderfollowing.moc"
