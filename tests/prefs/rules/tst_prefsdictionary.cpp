/*
 * Checks PrefsDictionary in four ways: each key maps to the name the preferences file stores it
 * under, a fresh dictionary allows editing and holds no text, values come back as raw bytes while
 * text is stored through file-name encoding, and equality covers both the edit flag and the stored
 * values.
 */
#include "prefs/rules/PrefsDictionary.h"

#include <QFile>
#include <QTest>

// The settings as the preferences file keeps them.
class PrefsDictionaryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyNamesAreTheFilesNames()
    {
        // Pairs each key with its expected name, so a key with no row here has its name left
        // unchecked.
        const std::pair<PrefKey, const char *> expected[] = {
            { PrefKey::gSVLocation, "gSVLocation" },
            { PrefKey::gPreviewLocation, "gPreviewLocation" },
            { PrefKey::gDefaultImageAppPath, "gDefaultImageAppPath" },
            { PrefKey::gTextEditorPath, "gTextEditorPath" },
            { PrefKey::gCssEditorPath, "gCssEditorPath" },
            { PrefKey::gPlistEditorPath, "gPlistEditorPath" },
            { PrefKey::gHtmlEditorPath, "gHtmlEditorPath" },
            { PrefKey::gJavaEditorPath, "gJavaEditorPath" },
        };
        for (const auto &[key, name] : expected)
            QCOMPARE(PrefsDictionary::keyName(key), QString::fromLatin1(name));
    }

    void defaults()
    {
        const PrefsDictionary prefs;
        QVERIFY(prefs.allowEdit());
        // Relies on the text keys being numbered from zero up to prefTextKeyCount, so the cast
        // reaches each one in turn.
        for (int i = 0; i < prefTextKeyCount; ++i)
            QVERIFY(prefs.bytes(static_cast<PrefKey>(i)).isEmpty());
    }

    void valuesAreKeptAsBytes()
    {
        // A path that is no valid UTF-8 is written back exactly as read.
        const QByteArray latin1Path("/home/u/Caf\xe9.app");
        PrefsDictionary prefs;
        prefs.setBytes(PrefKey::gCssEditorPath, latin1Path);
        QCOMPARE(prefs.bytes(PrefKey::gCssEditorPath), latin1Path);
        QVERIFY(prefs.bytes(PrefKey::gHtmlEditorPath).isEmpty());

        // setText stores QFile::encodeName of the string, as the next line checks, so bytes()
        // gives the same encoding file APIs would use for that path.
        prefs.setText(PrefKey::gTextEditorPath, QStringLiteral("/opt/Éditeur"));
        QCOMPARE(prefs.bytes(PrefKey::gTextEditorPath), QFile::encodeName(QStringLiteral("/opt/Éditeur")));
    }

    void equality()
    {
        PrefsDictionary a;
        PrefsDictionary b;
        QVERIFY(a == b);
        b.setAllowEdit(false);
        QVERIFY(!(a == b));
        // The flag is restored first, so the next inequality can come only from the stored path.
        b.setAllowEdit(true);
        b.setText(PrefKey::gSVLocation, QStringLiteral("/Applications/Sandvox.app"));
        QVERIFY(!(a == b));
    }
};

QTEST_GUILESS_MAIN(PrefsDictionaryTest)
#include "tst_prefsdictionary.moc"
