#include "history/rules/DesignMap.h"
#include "history/rules/HistorySettings.h"
#include "history/rules/LineDiff.h"
#include "history/rules/PruneChoice.h"
#include "history/rules/StoreLocation.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

// The rules under the history of designs: which versions go when the store
// is too large, the list tying histories to designs, and where the store is.
class HistoryRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pruneChoice_data()
    {
        // Each version is written "path=object,path=object"; every object
        // costs 10 bytes unless it is "big" (100).
        QTest::addColumn<QStringList>("versions");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QList<int>>("dropped");
        QTest::newRow("within the limit, nothing goes")
            << QStringList { "a=1", "a=2", "a=3" } << qint64(30) << QList<int> {};
        QTest::newRow("the oldest go first")
            << QStringList { "a=1", "a=2", "a=3" } << qint64(20) << QList<int> { 0 };
        QTest::newRow("as many as needed")
            << QStringList { "a=1", "a=2", "a=3", "a=4" } << qint64(20) << QList<int> { 0, 1 };
        QTest::newRow("never the newest version")
            << QStringList { "a=big1", "a=big2" } << qint64(5) << QList<int> { 0 };
        QTest::newRow("a removed file's last content stays")
            << QStringList { "a=1,b=2", "a=3", "a=4" } << qint64(10) << QList<int> { 1 };
        QTest::newRow("content shared with a kept version costs nothing to drop")
            << QStringList { "a=1,b=2", "a=1,b=3", "a=1,b=4" } << qint64(30) << QList<int> { 0 };
        QTest::newRow("an empty history") << QStringList {} << qint64(0) << QList<int> {};
    }

    void pruneChoice()
    {
        QFETCH(QStringList, versions);
        QFETCH(qint64, limit);
        QFETCH(QList<int>, dropped);
        std::vector<PruneChoice::Version> parsed;
        QHash<QByteArray, qint64> sizes;
        for (const QString &text : versions) {
            PruneChoice::Version version;
            for (const QString &file : text.split(QLatin1Char(','))) {
                const QStringList parts = file.split(QLatin1Char('='));
                version.files.insert(parts[0].toUtf8(), parts[1].toUtf8());
                sizes.insert(parts[1].toUtf8(), parts[1].startsWith(QLatin1String("big")) ? 100 : 10);
            }
            parsed.push_back(version);
        }
        const std::vector<int> chosen = PruneChoice::versionsToDrop(parsed, sizes, 0, limit);
        QCOMPARE(QList<int>(chosen.begin(), chosen.end()), dropped);
    }

    void historySettings_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<int>("limit");
        QTest::newRow("nothing") << QByteArray() << true << HistorySettings::defaultLimitMiB;
        QTest::newRow("both given") << QByteArray("keep-history=off\nsize-limit-mib=2000\n") << false << 2000;
        QTest::newRow("spaces and unknown lines")
            << QByteArray("colour=blue\n  size-limit-mib = 64 \nkeep-history= on\n") << true << 64;
        QTest::newRow("too small") << QByteArray("size-limit-mib=1") << true
                                   << HistorySettings::smallestLimitMiB;
        QTest::newRow("too large") << QByteArray("size-limit-mib=99999999999") << true
                                   << HistorySettings::largestLimitMiB;
        QTest::newRow("unreadable values") << QByteArray("keep-history=maybe\nsize-limit-mib=lots") << true
                                           << HistorySettings::defaultLimitMiB;
    }

    void historySettings()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, keep);
        QFETCH(int, limit);
        const HistorySettings settings = HistorySettings::fromText(text);
        QCOMPARE(settings.keep, keep);
        QCOMPARE(settings.limitMiB, limit);
        QCOMPARE(settings.limitBytes(), qint64(limit) * 1024 * 1024);
        // What is written reads back the same.
        QCOMPARE(HistorySettings::fromText(settings.text()), settings);
    }

    void lineDiff_data()
    {
        // Texts as one letter a line; blocks as "leftStart+leftCount>rightStart+rightCount".
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QStringList>("blocks");
        QTest::newRow("the same") << "abc"
                                  << "abc" << QStringList {};
        QTest::newRow("both empty") << ""
                                    << "" << QStringList {};
        QTest::newRow("one line changed") << "abc"
                                          << "aXc" << QStringList { "1+1>1+1" };
        QTest::newRow("a line added") << "ac"
                                      << "abc" << QStringList { "1+0>1+1" };
        QTest::newRow("a line removed") << "abc"
                                        << "ac" << QStringList { "1+1>1+0" };
        QTest::newRow("lines added at the end") << "ab"
                                                << "abcd" << QStringList { "2+0>2+2" };
        QTest::newRow("all new") << ""
                                 << "xy" << QStringList { "0+0>0+2" };
        QTest::newRow("all gone") << "xy"
                                  << "" << QStringList { "0+2>0+0" };
        QTest::newRow("two blocks apart") << "abcdefg"
                                          << "aXcdeYg" << QStringList { "1+1>1+1", "5+1>5+1" };
        QTest::newRow("repeated lines") << "abab"
                                        << "bab" << QStringList { "0+1>0+0" };
    }

    void lineDiff()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QStringList, blocks);
        const auto lines = [](const QString &text) {
            QStringList list;
            for (const QChar letter : text)
                list << QString(letter);
            return list;
        };
        QStringList found;
        for (const LineDiff::Block &block : LineDiff::compare(lines(left), lines(right))) {
            found << QStringLiteral("%1+%2>%3+%4")
                         .arg(block.leftStart)
                         .arg(block.leftCount)
                         .arg(block.rightStart)
                         .arg(block.rightCount);
        }
        QCOMPARE(found, blocks);
    }

    void longTextsWithFewChangesGiveJustThoseLines()
    {
        // Mostly lines found once, as in a style sheet, then lines that
        // repeat and cannot be matched on their own.
        QStringList left;
        for (int line = 0; line < 20000; ++line)
            left << QStringLiteral(".rule%1 { padding: %2px; }").arg(line).arg(line % 7);
        for (int line = 0; line < 200; ++line)
            left << QStringLiteral("}");
        QStringList right = left;
        QStringList expected;
        for (int line = 250; line < 20000; line += 500) {
            right[line] = QStringLiteral(".changed") + right[line];
            // Past the line removed below, the right side is one line back.
            expected << QStringLiteral("%1+1>%2+1").arg(line).arg(line > 9000 ? line - 1 : line);
        }
        right.removeAt(9000);
        expected.insert(18, QStringLiteral("9000+1>9000+0"));
        right.insert(20099, QStringLiteral("added"));
        expected << QStringLiteral("20100+0>20099+1");
        QStringList found;
        for (const LineDiff::Block &block : LineDiff::compare(left, right)) {
            found << QStringLiteral("%1+%2>%3+%4")
                         .arg(block.leftStart)
                         .arg(block.leftCount)
                         .arg(block.rightStart)
                         .arg(block.rightCount);
        }
        QCOMPARE(found, expected);
    }

    void copyingEveryBlockAcrossGivesTheOtherText()
    {
        // Texts of a few repeated lines, so that many alignments are possible.
        QRandomGenerator generator(7);
        for (int round = 0; round < 200; ++round) {
            QStringList left;
            QStringList right;
            for (int line = int(generator.bounded(30)); line > 0; --line)
                left << QString::number(generator.bounded(5));
            for (int line = int(generator.bounded(30)); line > 0; --line)
                right << QString::number(generator.bounded(5));
            const std::vector<LineDiff::Block> blocks = LineDiff::compare(left, right);
            QStringList copied = right;
            // From the last block back, so the earlier ones stay where they are.
            for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
                copied = LineDiff::applyBlock(left, copied, *it);
            QCOMPARE(copied, left);
            // Lines outside the blocks are the same on both sides, and the
            // blocks together change no more lines than a whole rewrite.
            int atLeft = 0;
            int atRight = 0;
            int changed = 0;
            for (const LineDiff::Block &block : blocks) {
                QCOMPARE(block.leftStart - atLeft, block.rightStart - atRight);
                QCOMPARE(left.mid(atLeft, block.leftStart - atLeft),
                    right.mid(atRight, block.rightStart - atRight));
                atLeft = block.leftStart + block.leftCount;
                atRight = block.rightStart + block.rightCount;
                changed += block.leftCount + block.rightCount;
            }
            QCOMPARE(left.mid(atLeft), right.mid(atRight));
            QVERIFY(changed <= left.size() + right.size());
        }
    }

    void designMapKeepsEveryName()
    {
        const QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("designs"));
        const QByteArray odd = "/designs/caf\xe9\tname\n.svxDesign";
        QByteArray id;
        {
            DesignMap map(file);
            id = map.ensure(odd).id;
            map.ensure("/designs/Plain.svxDesign", id);
            QString error;
            QVERIFY2(map.save(&error), qPrintable(error));
        }
        const DesignMap read(file);
        QCOMPARE(read.entries().size(), 2);
        QVERIFY(read.byPath(odd));
        QCOMPARE(read.byPath(odd)->id, id);
        QCOMPARE(read.byPath("/designs/Plain.svxDesign")->originId, id);
        QVERIFY(read.byPath("/designs/Plain.svxDesign")->id != id);
    }

    void designMapMoves()
    {
        const QTemporaryDir folder;
        DesignMap map(folder.filePath(QStringLiteral("designs")));
        const QByteArray first = map.ensure("/a.svxDesign").id;
        const QByteArray second = map.ensure("/b.svxDesign").id;
        // The history of a design moved over another's name goes with it;
        // the other's is set aside, still there by its id.
        map.move("/a.svxDesign", "/b.svxDesign");
        QCOMPARE(map.byPath("/b.svxDesign")->id, first);
        QVERIFY(!map.byPath("/a.svxDesign"));
        QVERIFY(map.byId(second));
        QVERIFY(map.byId(second)->path.isEmpty());
        // Moving what has no history makes none.
        map.move("/c.svxDesign", "/d.svxDesign");
        QVERIFY(!map.byPath("/d.svxDesign"));
    }

    void storeLocation_data()
    {
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the state folder given")
            << QByteArray("/srv/state") << "/srv/state/kestrelbox/history";
        QTest::newRow("none given") << QByteArray() << QDir::homePath() + "/.local/state/kestrelbox/history";
        QTest::newRow("a relative one is ignored")
            << QByteArray("state") << QDir::homePath() + "/.local/state/kestrelbox/history";
    }

    void storeLocation()
    {
        QFETCH(QByteArray, state);
        QFETCH(QString, expected);
        const QByteArray saved = qgetenv("XDG_STATE_HOME");
        if (state.isEmpty())
            qunsetenv("XDG_STATE_HOME");
        else
            qputenv("XDG_STATE_HOME", state);
        const QString found = StoreLocation::historyFolder();
        qputenv("XDG_STATE_HOME", saved);
        QCOMPARE(found, expected);
    }
};

QTEST_GUILESS_MAIN(HistoryRulesTest)
#include "tst_historyrules.moc"
