/*
 * Tests getSVLocation, which keeps the application's location in the gSVLocation preference and,
 * when that is empty or not an absolute path, looks in the Applications folder or asks through an
 * alert and then a file chooser. Each row sets a stored value and what lies on disk, queues
 * scripted answers in ScriptedDialogs, runs getSVLocation once, and then checks the stored value,
 * the kinds of dialog in the order shown, and that every queued answer was used. init wipes the
 * Applications folder, points Globals::aFolder at it and resets the preferences, so no row sees
 * another's state.
 */
#include "ScriptedDialogs.h"
#include "app/Globals.h"
#include "designs/HostLocation.h"
#include "platform/Paths.h"
#include "prefs/rules/PrefsDictionary.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Kind = ScriptedDialogs::Kind;

class HostLocationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // m_elsewhere holds plainFile and the $GONE path, so every row depends on it.
        QVERIFY(m_elsewhere.isValid());
        QDir(Paths::applicationsFolder()).removeRecursively();
        Globals::aFolder = Paths::applicationsFolder();
        // Fresh, empty preferences for each test.
        prefsDict() = PrefsDictionary();
        m_dialogs.clear();
        setDialogs(&m_dialogs);
    }

    void cleanup() { setDialogs(nullptr); }

    // Placeholders: $APP is Sandvox.app in the Applications folder, $PLAIN a
    // plain file elsewhere, $GONE a path where nothing is.
    void locates_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("present"); // what Sandvox.app is on disk: "", "folder" or "file"
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("expected");
        // The kinds of dialog in the order they were shown.
        QTest::addColumn<QStringList>("asked");

        const QStringList none;
        const QStringList alertOnly { "alert" };
        const QStringList both { "alert", "chooser" };

        // An absolute stored path is kept even when nothing exists there and a bundle sits in
        // Applications, and no dialog is shown.
        QTest::newRow("stored location kept though gone") << "$GONE"
                                                          << "folder" << none << "$GONE" << none;
        QTest::newRow("stored location kept, nothing installed") << "$PLAIN"
                                                                 << "" << none << "$PLAIN" << none;
        // A value that is no absolute path names nothing: as if none were stored.
        QTest::newRow("bare name stored, bundle in Applications") << "Sandvox.app"
                                                                  << "folder" << none << "$APP" << none;
        // A colon-separated path is not absolute, so it counts as nothing stored; with nothing
        // installed the alert comes, and cancelling it leaves the key empty.
        QTest::newRow("old Mac path stored, nothing installed, declined")
            << "Macintosh HD:Applications:Sandvox.app"
            << "" << QStringList { "cancel" } << "" << alertOnly;
        QTest::newRow("bare name stored, nothing installed, located")
            << "Sandvox.app"
            << "" << QStringList { "locate", "path:$PLAIN" } << "$PLAIN" << both;
        // Nothing stored and a bundle present: the Applications copy is taken without asking.
        QTest::newRow("bundle in Applications") << ""
                                                << "folder" << none << "$APP" << none;
        // A plain file with that name is taken just the same.
        QTest::newRow("file named Sandvox.app in Applications") << ""
                                                                << "file" << none << "$APP" << none;
        // The chooser's answer is stored even where nothing exists.
        QTest::newRow("locate, chose a bundle elsewhere")
            << ""
            << "" << QStringList { "locate", "path:$GONE" } << "$GONE" << both;
        QTest::newRow("locate, chose a plain file")
            << ""
            << "" << QStringList { "locate", "path:$PLAIN" } << "$PLAIN" << both;
        QTest::newRow("locate, chooser cancelled") << ""
                                                   << "" << QStringList { "locate", "cancel" } << "" << both;
        QTest::newRow("alert cancelled") << ""
                                         << "" << QStringList { "cancel" } << "" << alertOnly;
    }

    void locates()
    {
        QFETCH(QString, stored);
        QFETCH(QString, present);
        QFETCH(QStringList, answers);
        QFETCH(QString, expected);
        QFETCH(QStringList, asked);

        const QString app = Paths::applicationsFolder() + "/Sandvox.app";
        if (present == "folder")
            QVERIFY(TestFiles::write(app + "/Contents/Info.plist", "<plist/>\n"));
        else if (present == "file")
            QVERIFY(TestFiles::write(app, "not a bundle\n"));
        QVERIFY(TestFiles::write(plainFile(), "text\n"));

        prefsDict().setText(PrefKey::gSVLocation, expand(stored));
        // "locate" presses the alert's action button, "cancel" cancels, and a "path:" answer has
        // its five-letter prefix cut off and is then expanded.
        for (const QString &answer : answers) {
            if (answer == "locate")
                m_dialogs.answerAlert(AlertButton::Action);
            else if (answer == "cancel")
                m_dialogs.answerCancel();
            else
                m_dialogs.answerPath(expand(answer.mid(5)));
        }

        getSVLocation();

        QCOMPARE(prefsDict().text(PrefKey::gSVLocation), expand(expected));
        QStringList kinds;
        for (const ScriptedDialogs::Shown &shown : m_dialogs.shown()) {
            QVERIFY(shown.kind == Kind::Alert || shown.kind == Kind::ChooseFile);
            kinds.append(shown.kind == Kind::Alert ? "alert" : "chooser");
        }
        QCOMPARE(kinds, asked);
        // Every dialog got an answer and none is left queued, so a row cannot pass with extra or
        // missing prompts.
        QVERIFY(m_dialogs.unanswered().isEmpty());
        QCOMPARE(m_dialogs.pendingAnswers(), 0);

        // The wording, icon and buttons are checked on every alert shown.
        for (const ScriptedDialogs::Shown &alert : m_dialogs.shownOfKind(Kind::Alert)) {
            QCOMPARE(alert.icon, AlertIcon::Caution);
            QCOMPARE(alert.message, QString("Sandvox was not found in the expected location."));
            QCOMPARE(alert.explanation, QString("Do you want to locate Sandvox?"));
            QCOMPARE(alert.buttons, QStringList({ "Locate Sandvox", "Cancel" }));
        }
        for (const ScriptedDialogs::Shown &chooser : m_dialogs.shownOfKind(Kind::ChooseFile)) {
            QCOMPARE(chooser.title, QString("Select Sandvox"));
            QVERIFY(chooser.nameFilters.isEmpty());
            // The chooser opens in the Applications folder with no name filters.
            QCOMPARE(chooser.startFolder, Paths::applicationsFolder());
        }
    }

    // Declining leaves the key empty, so the next start asks again.
    void asksAgainAfterDeclining()
    {
        m_dialogs.answerCancel();
        getSVLocation();
        QVERIFY(prefsDict().text(PrefKey::gSVLocation).isEmpty());

        m_dialogs.answerAlert(AlertButton::Action);
        m_dialogs.answerPath(plainFile());
        getSVLocation();
        QCOMPARE(prefsDict().text(PrefKey::gSVLocation), plainFile());
        QCOMPARE(m_dialogs.shownOfKind(Kind::Alert).size(), 2);
        QVERIFY(m_dialogs.unanswered().isEmpty());
    }

    // Bytes that are no text at all (an unreadable file's leftovers) name nothing.
    void storedGarbageIsAskedAbout()
    {
        // Stored through setBytes as raw bytes; after the cancelled alert those bytes are cleared
        // to an empty value.
        prefsDict().setBytes(PrefKey::gSVLocation, QByteArray("\x01\xff\xfe junk \x80", 10));
        m_dialogs.answerCancel();
        getSVLocation();
        QCOMPARE(prefsDict().bytes(PrefKey::gSVLocation), QByteArray());
        QCOMPARE(m_dialogs.shownOfKind(Kind::Alert).size(), 1);
        QVERIFY(m_dialogs.unanswered().isEmpty());
    }

    // The preferences file holds at most 255 bytes of a location: a longer
    // choice is refused with a message rather than lost at the next start.
    void tooLongALocationIsRefused_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("kept");
        QTest::newRow("255 bytes") << 255 << true;
        QTest::newRow("256 bytes") << 256 << false;
        QTest::newRow("400 bytes") << 400 << false;
    }

    void tooLongALocationIsRefused()
    {
        QFETCH(int, length);
        QFETCH(bool, kept);
        // Length is counted in the bytes QFile::encodeName gives, not in characters.
        QString chosen = m_elsewhere.path() + "/";
        // Multi-byte letters count as the bytes they take on disk.
        while (QFile::encodeName(chosen).size() + 2 <= length)
            chosen += QChar(0x00E9);
        while (QFile::encodeName(chosen).size() < length)
            chosen += 'x';
        QCOMPARE(QFile::encodeName(chosen).size(), length);

        m_dialogs.answerAlert(AlertButton::Action);
        m_dialogs.answerPath(chosen);
        getSVLocation();

        // 255 bytes is kept with no message; 256 and 400 leave the key empty and give one message
        // containing "too long".
        QCOMPARE(prefsDict().text(PrefKey::gSVLocation), kept ? chosen : QString());
        if (kept) {
            QVERIFY(m_dialogs.messages().isEmpty());
        } else {
            QCOMPARE(m_dialogs.messages().size(), 1);
            QVERIFY2(
                m_dialogs.messages().first().contains("too long"), qPrintable(m_dialogs.messages().first()));
        }
        QVERIFY(m_dialogs.unanswered().isEmpty());
    }

    void noApplicationsFolderAsksNothing()
    {
        // With no Applications folder set, getSVLocation shows nothing and stores nothing.
        Globals::aFolder.clear();
        getSVLocation();
        QVERIFY(prefsDict().text(PrefKey::gSVLocation).isEmpty());
        QVERIFY(m_dialogs.shown().isEmpty());
    }

private:
    QString plainFile() const { return m_elsewhere.filePath("notes.txt"); }

    // Replaces the placeholders in stored values, answers and expectations; $GONE lies inside
    // m_elsewhere but is never created.
    QString expand(QString text) const
    {
        text.replace("$APP", Paths::applicationsFolder() + "/Sandvox.app");
        text.replace("$PLAIN", plainFile());
        text.replace("$GONE", m_elsewhere.filePath("Moved Away/Sandvox.app"));
        return text;
    }

    ScriptedDialogs m_dialogs;
    QTemporaryDir m_elsewhere;
};

// No widgets are needed, since every dialog goes to the scripted object.
QTEST_GUILESS_MAIN(HostLocationTest)
#include "tst_hostlocation.moc"
