/*
 * Tests reading and writing the preferences file. The format, as fileOf() builds it, is each text
 * value as a length byte followed by its bytes, then one flag byte that sets whether editing is
 * allowed. Each test starts with no preferences folder and stale values in prefsDict(). It then
 * drives getPreferences() and savePreferences() through the file, or calls decodePreferences() and
 * encodePreferences() directly on bytes. The helpers convert between value lists, file bytes and
 * PrefsDictionary objects, and FileSizeLimit makes a save fail part way so the file left behind
 * can be checked.
 */
#include "platform/Paths.h"
#include "prefs/PreferencesFile.h"

#include "SpecialFiles.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

QString preferencesFile()
{
    return Paths::preferencesFolder() + "/Kestrelbox Preferences";
}

// The length goes in a single byte, so it is exact only for values of at most 255 bytes; a
// 255-byte value gives the length byte 0xff.
QByteArray counted(const QByteArray &value)
{
    return char(value.size()) + value;
}

// Values go in key order, each with its length byte, and the flag byte comes last: fileOf({"ab",
// ""}, 1) gives 0x02 'a' 'b' 0x00 0x01.
QByteArray fileOf(const QByteArrayList &values, char flag)
{
    QByteArray bytes;
    for (const QByteArray &value : values)
        bytes += counted(value);
    return bytes + flag;
}

// Keys are taken by position, so values.at(0) goes to PrefKey(0); a shorter list leaves the later
// keys unset.
PrefsDictionary prefsOf(const QByteArrayList &values, bool allowEdit)
{
    PrefsDictionary prefs;
    for (int index = 0; index < values.size(); ++index)
        prefs.setBytes(PrefKey(index), values.at(index));
    prefs.setAllowEdit(allowEdit);
    return prefs;
}

// Gives exactly prefTextKeyCount values, one per text key, so the result compares directly with
// noValues or a full list.
QByteArrayList valuesOf(const PrefsDictionary &prefs)
{
    QByteArrayList values;
    for (int index = 0; index < prefTextKeyCount; ++index)
        values.append(prefs.bytes(PrefKey(index)));
    return values;
}

// One empty value for each text key.
const QByteArrayList noValues(prefTextKeyCount);
// The bytes a save of the defaults must give; the "defaults" row reads them back as all values
// empty with editing allowed.
const QByteArray defaultBytes("\0\0\0\0\0\0\0\0\1", 9);

// Eight values of different lengths, so a fault in where one ends shows.
QByteArrayList sampleValues()
{
    return { "/Applications/Sandvox.app", "", "/usr/bin/gimp", "/usr/bin/gedit", "c", "", "/opt/ht ml",
        QByteArray(40, 'j') };
}

// bounded(0, maxLength) excludes maxLength, so lengths run from 0 to maxLength - 1, and each byte
// can take any of the 256 values.
QByteArray randomBytes(QRandomGenerator &random, int maxLength)
{
    QByteArray bytes(random.bounded(0, maxLength), Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// Hidden and system entries are listed too, so any extra entry left in the folder makes a
// comparison with the single file name fail.
QStringList folderEntries()
{
    return QDir(Paths::preferencesFolder())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Lets writes to regular files fail past a size, for root as for anyone.
class FileSizeLimit
{
public:
    // The current limits are saved first so the destructor can put them back. SIGXFSZ is ignored
    // because its default action ends the process when a write passes the limit; with it ignored,
    // the write fails with an error instead. Only the soft limit is lowered.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        // If setrlimit fails nothing is limited, and isActive() lets the test fail instead of
        // passing without a failing write.
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // The limit is restored before the handler, so no write can pass the lowered limit while
    // SIGXFSZ has its previous action again.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    bool isActive() const { return m_active; }

private:
    rlimit m_saved {};
    // The handler that was in place before the constructor, put back by the destructor.
    void (*m_previousHandler)(int) = nullptr;
    bool m_active = false;
};

} // namespace

class PreferencesFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The path is removed both as a folder and as a plain file, because blockedFolderIsSilent
        // leaves a plain file there.
        QDir(Paths::preferencesFolder()).removeRecursively();
        QFile::remove(Paths::preferencesFolder());
        // Stale values that getPreferences() must drop.
        prefsDict()
            = prefsOf({ "stale", "stale", "stale", "stale", "stale", "stale", "stale", "stale" }, false);
    }

    void noFileGivesDefaultsAndWritesThem()
    {
        // With no file, the stale values are replaced by empty ones, not kept.
        getPreferences();
        QCOMPARE(valuesOf(prefsDict()), noValues);
        QVERIFY(prefsDict().allowEdit());

        savePreferences();
        QCOMPARE(TestFiles::read(preferencesFile()), defaultBytes);
        // Saving leaves only the preferences file in the folder.
        QCOMPARE(folderEntries(), QStringList { "Kestrelbox Preferences" });
    }

    void loadsAndWritesBack_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArrayList>("values");
        QTest::addColumn<bool>("allowEdit");
        QTest::addColumn<QByteArray>("writtenBack");

        const QByteArrayList sample = sampleValues();
        const QByteArray full255(255, '\xe9');
        QByteArrayList with255 = noValues;
        with255[3] = full255;
        const QByteArray nonUtf8("/home/j\xf6rg/\xff\xfe\x80/Caf\xe9.app");
        QByteArrayList withNonUtf8 = noValues;
        withNonUtf8[0] = nonUtf8;
        withNonUtf8[7] = QByteArray("a\0b", 3);
        QByteArrayList firstTwo = noValues;
        firstTwo[0] = sample[0];
        firstTwo[1] = sample[1];

        // Each row's file is read and then saved again; writtenBack is what that save must give,
        // which differs from the file only where the reader normalises it.
        QTest::newRow("defaults") << defaultBytes << noValues << true << defaultBytes;
        QTest::newRow("all empty, flag 0") << fileOf(noValues, 0) << noValues << false << fileOf(noValues, 0);
        QTest::newRow("eight values") << fileOf(sample, 1) << sample << true << fileOf(sample, 1);
        QTest::newRow("255-byte value") << fileOf(with255, 0) << with255 << false << fileOf(with255, 0);
        QTest::newRow("non-UTF-8 bytes kept as they are")
            << fileOf(withNonUtf8, 1) << withNonUtf8 << true << fileOf(withNonUtf8, 1);
        // Any nonzero flag reads as editing allowed and is written back as 1.
        QTest::newRow("flag byte 7") << fileOf(sample, 7) << sample << true << fileOf(sample, 1);
        // Once flag 255 is normalised to 1 and all values are empty, the written bytes are exactly
        // defaultBytes.
        QTest::newRow("flag byte 255") << fileOf(noValues, char(255)) << noValues << true << defaultBytes;
        QTest::newRow("bytes after the flag ignored")
            << fileOf(sample, 0) + "trailing" << sample << false << fileOf(sample, 0);
        // An empty file loads no values and does not allow editing, so the save writes flag 0.
        QTest::newRow("empty file") << QByteArray() << noValues << false << fileOf(noValues, 0);
        // Without the flag byte every value still loads, but editing is not allowed.
        QTest::newRow("flag missing") << fileOf(sample, 1).chopped(1) << sample << false << fileOf(sample, 0);
        // The length byte 5 asks for five bytes where only three follow, so nothing loads, not
        // even part of the value.
        QTest::newRow("first length byte beyond the end") << QByteArray("\x05"
                                                                        "abc")
                                                          << noValues << false << fileOf(noValues, 0);
        // 0xff asks for 255 bytes where only 200 remain, so the two values before it are kept, the
        // third and later ones stay empty, and editing is not allowed.
        QTest::newRow("third length byte beyond the end")
            << counted(sample[0]) + counted(sample[1]) + "\xff" + QByteArray(200, 'x') << firstTwo << false
            << fileOf(firstTwo, 0);
    }

    void loadsAndWritesBack()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArrayList, values);
        QFETCH(bool, allowEdit);
        QFETCH(QByteArray, writtenBack);

        QVERIFY(TestFiles::write(preferencesFile(), file));
        getPreferences();
        QCOMPARE(valuesOf(prefsDict()), values);
        QCOMPARE(prefsDict().allowEdit(), allowEdit);

        savePreferences();
        QCOMPARE(TestFiles::read(preferencesFile()), writtenBack);
    }

    void unreadableFileGivesDefaults()
    {
        // A folder where the file should be cannot be read as one.
        QVERIFY(QDir().mkpath(preferencesFile()));
        // A read that fails gives the same result as having no file.
        getPreferences();
        QCOMPARE(valuesOf(prefsDict()), noValues);
        QVERIFY(prefsDict().allowEdit());
    }

    // Anything but a regular file at the name, or behind a link there, reads as
    // no file, without waiting on it; and it is left as it is at exit.
    void specialFilesReadAsMissing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("socket") << "socket";
        QTest::newRow("link to a FIFO") << "link to fifo";
        QTest::newRow("link to an endless device") << "link to /dev/zero";
    }

    void specialFilesReadAsMissing()
    {
        QFETCH(QString, kind);
        QVERIFY(QDir().mkpath(Paths::preferencesFolder()));
        // A hidden FIFO that the link reaches by a relative name.
        const QString fifo = Paths::preferencesFolder() + "/.pipe";
        if (kind == "fifo")
            QVERIFY(SpecialFiles::makeFifo(preferencesFile()));
        else if (kind == "socket")
            QVERIFY(SpecialFiles::makeSocket(preferencesFile()));
        else if (kind == "link to fifo")
            QVERIFY(SpecialFiles::makeFifo(fifo) && QFile::link(".pipe", preferencesFile()));
        else
            QVERIFY(QFile::link("/dev/zero", preferencesFile()));
        // For a link to a FIFO, the watchdog watches the FIFO itself, since that is what a read
        // through the link would block on.
        const QString watched = kind == "link to fifo" ? fifo : preferencesFile();
        {
            // Each watchdog guards a single call, so a wait in getPreferences() is told apart from
            // one in savePreferences().
            SpecialFiles::FifoWatchdog watchdog(watched, 10);
            getPreferences();
            QVERIFY2(!watchdog.fired(), "reading the preferences waited on a FIFO");
        }
        // The special file gives the same defaults as a missing file.
        QCOMPARE(valuesOf(prefsDict()), noValues);
        QVERIFY(prefsDict().allowEdit());

        {
            SpecialFiles::FifoWatchdog watchdog(watched, 10);
            savePreferences();
            QVERIFY2(!watchdog.fired(), "writing the preferences waited on a FIFO");
        }
        const QFileInfo after(preferencesFile());
        // isFile() follows links, so a link to a FIFO or to a device does not count as a file
        // either; the save must not have put a regular file in place of what was there.
        QVERIFY(after.exists() && !after.isFile()); // links followed
        // For the link rows, the link itself is still at the path.
        QCOMPARE(after.isSymLink(), kind.startsWith("link"));
    }

    void tooLongValueWrittenEmpty_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("key");
        QTest::newRow("256 bytes, first key") << 256 << 0;
        QTest::newRow("256 bytes, last key") << 256 << 7;
        QTest::newRow("511 bytes") << 511 << 3;
        QTest::newRow("4 KiB") << 4096 << 5;
    }

    void tooLongValueWrittenEmpty()
    {
        QFETCH(int, length);
        QFETCH(int, key);

        QByteArrayList values = sampleValues();
        values[key] = QByteArray(length, 'p');
        prefsDict() = prefsOf(values, true);

        // A value over 255 bytes cannot be described by one length byte, so the save writes it as
        // empty while keeping every other value and the flag, and reading the file back gives the
        // same list.
        QByteArrayList expected = values;
        expected[key].clear();
        savePreferences();
        QCOMPARE(TestFiles::read(preferencesFile()), fileOf(expected, 1));

        getPreferences();
        QCOMPARE(valuesOf(prefsDict()), expected);
        QVERIFY(prefsDict().allowEdit());
    }

    void truncatedAtEveryLength()
    {
        const QByteArrayList values = sampleValues();
        const QByteArray full = fileOf(values, 0x2a);
        // Every prefix of a full file, from empty to complete, is decoded, and a value is kept
        // only when its length byte and all its bytes lie inside the prefix.
        for (int length = 0; length <= full.size(); ++length) {
            const PrefsDictionary read = decodePreferences(full.left(length));
            int end = 0;
            for (int index = 0; index < prefTextKeyCount; ++index) {
                // end is the offset just past this value; the first sample value has 25 bytes, so
                // end is 26, a prefix of 26 keeps it and a prefix of 25 leaves it empty.
                end += 1 + int(values[index].size());
                const QByteArray expected = length >= end ? values[index] : QByteArray();
                QVERIFY2(read.bytes(PrefKey(index)) == expected,
                    qPrintable(QString("length %1, key %2").arg(length).arg(index)));
            }
            // Editing is allowed only when the flag byte, 0x2a here, is present, and only the
            // whole file has it.
            QVERIFY2(read.allowEdit() == (length == full.size()), qPrintable(QString::number(length)));
        }
    }

    void randomBytesLoad()
    {
        // A fixed seed makes every run decode the same inputs.
        QRandomGenerator random(20240611);
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes = randomBytes(random, 2200);
            // Small length bytes make some inputs read deep into the values.
            if (round % 2 && !bytes.isEmpty())
                bytes[0] = char(random.bounded(32));

            const PrefsDictionary read = decodePreferences(bytes);
            qsizetype total = 0;
            for (int index = 0; index < prefTextKeyCount; ++index) {
                const QByteArray value = read.bytes(PrefKey(index));
                // No value can be longer than a length byte allows.
                QVERIFY(value.size() <= 255);
                // Each value is copied from the input, so its bytes appear there unchanged.
                QVERIFY(value.isEmpty() || bytes.contains(value));
                total += value.size();
            }
            // The values never take more bytes than the input holds; when editing is allowed, the
            // length bytes and the flag must also have been read, and the test counts them as nine
            // bytes.
            QVERIFY(total + (read.allowEdit() ? 9 : 0) <= bytes.size());
            // What is written back reads back the same.
            QCOMPARE(decodePreferences(encodePreferences(read)), read);
        }
    }

    void randomFilesLoad()
    {
        QRandomGenerator random(7);
        for (int round = 0; round < 40; ++round) {
            const QByteArray bytes = randomBytes(random, 600);
            QVERIFY(TestFiles::write(preferencesFile(), bytes));
            getPreferences();
            // Loading from a file must give exactly what decoding the same bytes gives.
            QCOMPARE(prefsDict(), decodePreferences(bytes));
        }
    }

    void savingTwiceIsIdentical()
    {
        prefsDict() = prefsOf(sampleValues(), false);
        savePreferences();
        const QByteArray first = TestFiles::read(preferencesFile());
        // With editing not allowed, the flag byte is 0.
        QCOMPARE(first, fileOf(sampleValues(), 0));
        savePreferences();
        QCOMPARE(TestFiles::read(preferencesFile()), first);
        // A second save leaves no extra entry beside the file.
        QCOMPARE(folderEntries(), QStringList { "Kestrelbox Preferences" });
    }

    void failedSaveKeepsPreviousFile()
    {
        // The previous file allows editing, and the changed values differ from it in the first
        // value and in the flag.
        const QByteArray previous = fileOf(sampleValues(), 1);
        QVERIFY(TestFiles::write(preferencesFile(), previous));

        QByteArrayList changed = sampleValues();
        changed[0] = QByteArray(200, 'n');
        prefsDict() = prefsOf(changed, false);
        {
            // The new content is larger than the limit, so the write fails part way.
            FileSizeLimit limit(16);
            QVERIFY(limit.isActive());
            savePreferences();
        }
        // The failed save leaves the old bytes whole, not a partial file, and leaves no extra
        // entry in the folder.
        QCOMPARE(TestFiles::read(preferencesFile()), previous);
        QCOMPARE(folderEntries(), QStringList { "Kestrelbox Preferences" });

        // With the limit gone, the same save succeeds.
        savePreferences();
        QCOMPARE(TestFiles::read(preferencesFile()), fileOf(changed, 0));
        QCOMPARE(folderEntries(), QStringList { "Kestrelbox Preferences" });
    }

    void blockedFolderIsSilent()
    {
        // A plain file where the preferences folder belongs: nothing can be written.
        QVERIFY(QDir().mkpath(QFileInfo(Paths::preferencesFolder()).path()));
        // The parent folder exists, so a plain file can take the folder's place.
        QVERIFY(TestFiles::write(Paths::preferencesFolder(), "not a folder"));
        prefsDict() = prefsOf(sampleValues(), true);
        // The save must give up quietly: the plain file stays untouched and the values in memory
        // stay as they were.
        savePreferences();
        QVERIFY(QFileInfo(Paths::preferencesFolder()).isFile());
        QCOMPARE(TestFiles::read(Paths::preferencesFolder()), QByteArray("not a folder"));
        QCOMPARE(valuesOf(prefsDict()), sampleValues());
    }
};

QTEST_GUILESS_MAIN(PreferencesFileTest)
#include "tst_preferencesfile.moc"
