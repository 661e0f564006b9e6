#include "HistoryFixtures.h"
#include "MainWindowFixture.h"
#include "SampleDesigns.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "comparison/CompareWindow.h"
#include "history/DesignHistory.h"
#include "history/HistoryStore.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

// File ▸ Compare With… on the real window: a duplicate, edited, is compared
// with the design it came from; one changed block or a whole file copied
// back is written into the copy only, recorded in its history, and taken
// back by Edit ▸ Undo.
class CompareWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(HistoryFixtures::startAfresh());
        m_user = Paths::userDesignsFolder();
        m_mine = m_user + QStringLiteral("/Mine.svxDesign");
        QVERIFY(TestFiles::write(m_mine + QStringLiteral("/style.css"), m_style));
        QVERIFY(m_window.open(m_dialogs));

        // Duplicate Mine, then edit the copy as another program would.
        const QStringList before = QDir(m_user).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QVERIFY(m_window.select(m_window->ListBox2, QStringLiteral("Mine.svxDesign")));
        m_window->Toolbar11_Action(QStringLiteral("Duplicate"));
        QVERIFY(m_window.waitForCopies());
        m_window.recorder().waitForRecordings();
        QStringList made = QDir(m_user).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &name : before)
            made.removeOne(name);
        QCOMPARE(made.size(), 1);
        m_copy = m_user + QLatin1Char('/') + made.first();
        QTRY_VERIFY(MainWindowFixture::rowOf(m_window->ListBox2, made.first()) >= 0);
        QVERIFY(TestFiles::write(m_copy + QStringLiteral("/style.css"), m_edited));
        QVERIFY(TestFiles::write(m_copy + QStringLiteral("/extra.css"), "p {}\n"));
        QVERIFY(QFile::remove(m_copy + QStringLiteral("/banner.png")));
        m_origin = TestFiles::snapshot(m_mine);
    }

    void cleanup()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<CompareWindow *>(widget))
                widget->close();
        }
        m_window.close();
        // Nothing is ever written into the design compared with.
        QCOMPARE(TestFiles::snapshot(m_mine), m_origin);
    }

    void listsTheEditedFilesAgainstTheOrigin()
    {
        CompareWindow *compare = openCompare(QFileInfo(m_copy).fileName());
        QVERIFY(compare);
        QTRY_VERIFY(compare->isListed());
        QCOMPARE(compare->other(), m_mine);
        QCOMPARE(rows(compare),
            (QStringList { "Info.plist (the design's name, as expected)",
                "banner.png (only in the other design)", "extra.css (only in this design)",
                "style.css (changed)" }));
        // A copy is compared: each side of it on show.
        select(compare, "style.css");
        QTRY_VERIFY(compare->isCompared());
        QCOMPARE(compare->findChild<QPlainTextEdit *>(QStringLiteral("CompareOldText"))->toPlainText(),
            shownText(m_style));
        QCOMPARE(compare->findChild<QPlainTextEdit *>(QStringLiteral("CompareCurrentText"))->toPlainText(),
            shownText(m_edited));
        QCOMPARE(compare->blocks().size(), size_t(2));
        // Only in this design: nothing to copy from the other.
        select(compare, "extra.css");
        QTRY_VERIFY(compare->isCompared());
        QVERIFY(!button(compare, "CopyFile")->isEnabled());
    }

    void copyingOneBlockRestoresThatBlockOnly()
    {
        CompareWindow *compare = openCompare(QFileInfo(m_copy).fileName());
        QVERIFY(compare);
        QTRY_VERIFY(compare->isListed());
        select(compare, "style.css");
        QTRY_VERIFY(compare->isCompared());
        auto *blocks = compare->findChild<QComboBox *>(QStringLiteral("CompareBlocks"));
        QCOMPARE(blocks->count(), 2);
        blocks->setCurrentIndex(1);
        QVERIFY(button(compare, "CopyBlock")->isEnabled());
        button(compare, "CopyBlock")->click();
        const QString style = m_copy + QStringLiteral("/style.css");
        // The second edit is undone, the first stays, line ends as they were.
        QCOMPARE(TestFiles::read(style),
            QByteArray("a { color: red; }\r\nb { color: GREEN; }\r\nc {}\r\nd { color: blue; }\r\n"));
        expectCopyRecordedAndUndone(style);
    }

    void aBlockOfAFileChangedSinceIsNotCopied()
    {
        CompareWindow *compare = openCompare(QFileInfo(m_copy).fileName());
        QVERIFY(compare);
        QTRY_VERIFY(compare->isListed());
        select(compare, "style.css");
        QTRY_VERIFY(compare->isCompared());
        const QString style = m_copy + QStringLiteral("/style.css");
        const QByteArray changed = "a { color: red; }\r\nb {}\r\n";
        QVERIFY(TestFiles::write(style, changed));
        button(compare, "CopyBlock")->click();
        QCOMPARE(TestFiles::read(style), changed);
        QCOMPARE(m_dialogs.messages().size(), 1);
        m_dialogs.clear();
    }

    void copyingAWholeFileMakesTheBytesEqual_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("a changed file") << "style.css";
        QTest::newRow("a file only the other design has") << "banner.png";
    }

    void copyingAWholeFileMakesTheBytesEqual()
    {
        QFETCH(QString, file);
        CompareWindow *compare = openCompare(QFileInfo(m_copy).fileName());
        QVERIFY(compare);
        QTRY_VERIFY(compare->isListed());
        select(compare, file);
        QTRY_VERIFY(compare->isCompared());
        QVERIFY(button(compare, "CopyFile")->isEnabled());
        button(compare, "CopyFile")->click();
        const QString copied = m_copy + QLatin1Char('/') + file;
        QCOMPARE(TestFiles::read(copied), TestFiles::read(m_mine + QLatin1Char('/') + file));
        // Listed afresh: the file no longer differs.
        QTRY_VERIFY(compare->isListed());
        QVERIFY(!rows(compare).join('\n').contains(file));
        expectCopyRecordedAndUndone(copied);
    }

    void anyDesignCanBeChosen()
    {
        // The installed design Blue has no origin and no installed twin.
        CompareWindow *compare = openCompare(QFileInfo(m_copy).fileName());
        QVERIFY(compare);
        QTRY_VERIFY(compare->isListed());
        const QString blue = MainWindowFixture::installedDesigns() + QStringLiteral("/Blue.svxDesign");
        m_dialogs.answerPath(blue);
        button(compare, "ChooseOtherDesign")->click();
        QTRY_VERIFY(compare->isListed());
        QCOMPARE(compare->other(), blue);
        QVERIFY(rows(compare).contains(QStringLiteral("style.css (only in this design)")));
        QVERIFY(rows(compare).contains(QStringLiteral("main.css (only in the other design)")));
        QVERIFY(m_dialogs.messages().isEmpty());
    }

    void onlyForUserAndUninstalledDesigns()
    {
        QVERIFY(m_window.select(m_window->ListBox1, QStringLiteral("Blue.svxDesign")));
        m_window->Event_EnableMenuItems();
        QVERIFY(!m_window->menus()->FileCompareWith->isEnabled());
        QVERIFY(m_window.select(m_window->ListBox2, QStringLiteral("Mine.svxDesign/style.css")));
        m_window->Event_EnableMenuItems();
        QVERIFY(m_window->menus()->FileCompareWith->isEnabled());
    }

private:
    CompareWindow *openCompare(const QString &row)
    {
        if (!m_window.select(m_window->ListBox2, row))
            return nullptr;
        m_window->Event_EnableMenuItems();
        m_window->menus()->FileCompareWith->trigger();
        return MainWindowFixture::waitForWindow<CompareWindow>();
    }

    static QStringList rows(const CompareWindow *compare)
    {
        QStringList texts;
        const auto *files = compare->findChild<QListWidget *>(QStringLiteral("CompareFiles"));
        for (int row = 0; row < files->count(); ++row)
            texts << files->item(row)->text();
        return texts;
    }

    static void select(CompareWindow *compare, const QString &file)
    {
        auto *files = compare->findChild<QListWidget *>(QStringLiteral("CompareFiles"));
        for (int row = 0; row < files->count(); ++row) {
            if (files->item(row)->data(Qt::UserRole).toByteArray() == QFile::encodeName(file))
                files->setCurrentRow(row);
        }
    }

    // A text as the side-by-side view shows it: lines without their ends.
    static QString shownText(const QByteArray &bytes)
    {
        return QString::fromUtf8(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed();
    }

    static QPushButton *button(const CompareWindow *compare, const char *name)
    {
        return compare->findChild<QPushButton *>(QString::fromLatin1(name));
    }

    // The copy is a version of the copy's history, and Edit ▸ Undo takes
    // it back to the edited file.
    void expectCopyRecordedAndUndone(const QString &path)
    {
        m_window.recorder().waitForRecordings();
        const QList<HistoryStore::Version> versions = m_window.recorder().store()->versions(m_copy);
        QVERIFY(!versions.isEmpty());
        QCOMPARE(versions[0].who, QStringLiteral("Copy to This Design"));
        const QByteArray edited
            = QFileInfo(path).fileName() == QLatin1String("style.css") ? m_edited : QByteArray();
        m_window->Event_EnableMenuItems();
        QAction *undo = m_window->menus()->EditUndo;
        QVERIFY(undo->isEnabled());
        QCOMPARE(undo->text(), QStringLiteral("Undo Copy to This Design"));
        undo->trigger();
        if (edited.isEmpty())
            QTRY_VERIFY(!QFileInfo::exists(path));
        else
            QTRY_COMPARE(TestFiles::read(path), edited);
        m_window.recorder().waitForRecordings();
        QVERIFY2(m_dialogs.messages().isEmpty(), qPrintable(m_dialogs.messages().join('\n')));
    }

    const QByteArray m_style = "a { color: red; }\r\nb { color: green; }\r\nc {}\r\nd { color: blue; }\r\n";
    const QByteArray m_edited = "a { color: red; }\r\nb { color: GREEN; }\r\nc {}\r\nd {}\r\n";
    ScriptedDialogs m_dialogs;
    MainWindowFixture m_window;
    QString m_user;
    QString m_mine;
    QString m_copy;
    QStringList m_origin;
};

QTEST_MAIN(CompareWindowTest)
#include "tst_comparewindow.moc"
