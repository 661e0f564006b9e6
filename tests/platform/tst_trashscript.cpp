#include "platform/FinderScripts.h"

#include "ScriptFixtures.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace ScriptFixtures;
using namespace std::chrono_literals;

// trashItem moves an item of any name to the user's trash (the freedesktop.org
// layout: the item under files/, a .trashinfo record of where it was under
// info/), a folder whole and a link rather than its target; a missing item is
// reported in one line.
class TrashScriptTest : public QObject
{
    Q_OBJECT

private:
    // The name under which the trash keeps the item that was at originalPath,
    // found through the .trashinfo records; empty when it is not there.
    QString trashedName(const QString &originalPath) const
    {
        const QString infoFolder = TestFiles::trashFolder() + QStringLiteral("/info");
        const QStringList records
            = QDir(infoFolder).entryList({ QStringLiteral("*.trashinfo") }, QDir::Files | QDir::Hidden);
        for (const QString &record : records) {
            const QList<QByteArray> lines
                = TestFiles::read(infoFolder + QLatin1Char('/') + record).split('\n');
            if (!lines.contains("[Trash Info]"))
                continue;
            bool dated = false;
            QString path;
            for (const QByteArray &line : lines) {
                if (line.startsWith("Path="))
                    path = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(5)));
                dated = dated || line.startsWith("DeletionDate=");
            }
            if (dated && path == originalPath)
                return record.chopped(int(qstrlen(".trashinfo")));
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The tests write into the home: never let that reach the real user's.
        QVERIFY2(
            inThrowawayHome(), "run this test through tests/isolated.sh, which gives it a throwaway home");
    }

    void trashMovesItemToTrash_data() { addAwkwardNames(); }

    void trashMovesItemToTrash()
    {
        QFETCH(QString, name);
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        const QByteArray contents = "to be trashed: " + name.toUtf8();
        QVERIFY(TestFiles::write(path, contents));
        QVERIFY(TestFiles::write(folder.filePath(QStringLiteral("neighbour")), "stays"));

        const ScriptResult result = FinderScripts::trashItem(path);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(entries(folder.path()), QStringList { QStringLiteral("neighbour") });
        const QString trashed = trashedName(path);
        QVERIFY2(!trashed.isEmpty(), "no .trashinfo record names the item's path");
        QCOMPARE(TestFiles::read(TestFiles::trashFolder() + QStringLiteral("/files/") + trashed), contents);
    }

    void trashMovesFolderWhole()
    {
        QTemporaryDir folder;
        const QString design = TestFiles::makeDesign(folder.path(), QStringLiteral("Blue Sky.svxDesign"));
        QVERIFY(makeLink(QStringLiteral("main.css"), design + QStringLiteral("/link")));
        const auto before = tree(design);

        const ScriptResult result = FinderScripts::trashItem(design);
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(entries(folder.path()).isEmpty());
        const QString trashed = trashedName(design);
        QVERIFY(!trashed.isEmpty());
        QCOMPARE(tree(TestFiles::trashFolder() + QStringLiteral("/files/") + trashed), before);
    }

    void trashMovesLinkNotItsTarget()
    {
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("target.css"));
        const QString link = folder.filePath(QStringLiteral("link to target.css"));
        QVERIFY(TestFiles::write(target, "kept"));
        QVERIFY(makeLink(target, link));

        const ScriptResult result = FinderScripts::trashItem(link);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(entries(folder.path()), QStringList { QStringLiteral("target.css") });
        QCOMPARE(TestFiles::read(target), QByteArray("kept"));
        const QString trashed = trashedName(link);
        QVERIFY(!trashed.isEmpty());
        QVERIFY(QFileInfo(TestFiles::trashFolder() + QStringLiteral("/files/") + trashed).isSymLink());
    }

    void trashReportsMissingItem()
    {
        QTemporaryDir folder;
        const QString missing = folder.filePath(QStringLiteral("never there.css"));
        const ScriptResult result = FinderScripts::trashItem(missing);
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(!result.error.contains(QLatin1Char('\n')));
        QVERIFY(trashedName(missing).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TrashScriptTest)
#include "tst_trashscript.moc"
