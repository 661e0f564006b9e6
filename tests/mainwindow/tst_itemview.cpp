/*
 * Drives the real main window through MainWindowFixture, selecting rows in its design lists and
 * then checking what the preview canvas, the size label, the text field and the toolbar show.
 * Before each case, init builds the sample editing designs and then opens a fresh window, so no
 * case sees another's selection; cleanup closes it. The data-driven cases pair a _data slot, whose
 * columns each row fills, with a slot that fetches those columns by name. Some cases also set the
 * shared Globals editors and read Globals::theBox, so that state outlives a single window.
 */
#include "MainWindowFixture.h"
#include "SampleDesigns.h"
#include "ScriptedDialogs.h"
#include "StandInApps.h"
#include "TestFiles.h"
#include "app/Globals.h"
#include "designs/DesignDiscovery.h"
#include "designs/FileLister.h"
#include "designs/rules/ToolbarStates.h"
#include "mainwindow/PreviewCanvas.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"
#include "platform/Pictures.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/TextView.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

// What a selected row shows: pictures with their size under the lists'
// prefix, design thumbnails, the splash when nothing is selected; a double
// click opens a style sheet in the chosen editor, and coming back to the
// program leaves another current list as it was.
class ItemViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The sample designs must exist before the window opens, because opening fills the lists
        // from them.
        QVERIFY(SampleDesigns::makeEditingDesigns());
        // Each case counts only the messages its own actions cause.
        QVERIFY(m_window.openAfresh(m_dialogs));
        // An unanswered message left over from opening would be counted by the case that follows,
        // so it fails here instead.
        QVERIFY(m_window.unansweredAtStart().isEmpty());
    }

    void cleanup() { m_window.close(); }

    void picturesShowTheirOwnSizeWithTheListsPrefix_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("label");
        // The same 1200 x 400 picture gets a different prefix depending on its list: "Actual Image
        // Size" in the user list, "Image Size" in the installed one.
        QTest::newRow("user design") << false << "Actual Image Size: 1200 x 400";
        QTest::newRow("installed design") << true << "Image Size: 1200 x 400";
    }

    void picturesShowTheirOwnSizeWithTheListsPrefix()
    {
        QFETCH(bool, installed);
        QFETCH(QString, label);
        // Each list has its own banner.png: installed rows live under None.svxDesign and user rows
        // under Mine.svxDesign.
        QVERIFY(m_window.select(installed ? m_window->ListBox1 : m_window->ListBox2,
            installed ? "None.svxDesign/banner.png" : "Mine.svxDesign/banner.png"));
        QVERIFY(!m_window->EditField1->isVisible());
        QVERIFY(m_window->StaticText3->isVisible());
        QCOMPARE(m_window->StaticText3->text(), label);
        QVERIFY(m_window->Canvas1->picture());
        // Decoded no larger than the preview shows it.
        QVERIFY(m_window->Canvas1->picture()->width() <= m_window->Canvas1->width());
    }

    void designThumbnails_data()
    {
        QTest::addColumn<QString>("design");
        QTest::addColumn<QSize>("shown");
        // The rows give the thumbnail order: a TIFF wins over a PNG, and without either the folder
        // picture is shown.
        QTest::newRow("TIFF preferred") << "Both.svxDesign" << QSize(200, 150);
        QTest::newRow("PNG when no TIFF") << "PngOnly.svxDesign" << QSize(160, 120);
        // An invalid QSize marks the fallback row, which compares by pointer with
        // Pictures::folderLRG instead of by size.
        QTest::newRow("folder picture otherwise") << "None.svxDesign" << QSize();
    }

    void designThumbnails()
    {
        QFETCH(QString, design);
        QFETCH(QSize, shown);
        QVERIFY(m_window.select(m_window->ListBox1, design));
        QVERIFY(m_window->Canvas1->picture());
        if (shown.isValid())
            QCOMPARE(m_window->Canvas1->picture()->size(), shown);
        else
            QCOMPARE(m_window->Canvas1->picture(), Pictures::folderLRG());
        // A design row shows a thumbnail but no size, so the label stays empty.
        QCOMPARE(m_window->StaticText3->text(), QString());
    }

    void uninstalledDesignsShowOnlyTheirPngThumbnail()
    {
        const QString folder = QDir::tempPath() + "/uninstalled";
        QVERIFY(TestFiles::writePicture(
            TestFiles::makeDesign(folder, "Lantern.svxDesign") + "/thumbnail.png", { 300, 200 }, "PNG"));
        QVERIFY(TestFiles::writePicture(
            TestFiles::makeDesign(folder, "Aurora.svxDesign") + "/thumbnail.tiff", { 200, 150 }, "TIFF"));
        fillUninstalledList(m_window->uninstalledList, folder);
        m_window->uninstalledList->setVisible(true);
        // Two rows means the design that has only a TIFF thumbnail is still listed.
        QCOMPARE(m_window->uninstalledList->rowCount(), 2);

        QVERIFY(m_window.select(m_window->uninstalledList, "Lantern.svxDesign"));
        QCOMPARE(m_window->StaticText3->text(), QString("Image Size: 300 x 200"));
        const Picture lantern = m_window->Canvas1->picture();
        QVERIFY(lantern && lantern->size() == QSize(300, 200));

        // No TIFF thumbnail is looked for here: the preview keeps what it had.
        QVERIFY(m_window.select(m_window->uninstalledList, "Aurora.svxDesign"));
        // The same pointer proves that selecting Aurora neither loaded a picture nor cleared the
        // previous one.
        QCOMPARE(m_window->Canvas1->picture(), lantern);

        // A style sheet inside an uninstalled design opens in the text field, and the field is
        // editable.
        QVERIFY(m_window.select(m_window->uninstalledList, "Aurora.svxDesign/main.css"));
        QVERIFY(m_window->EditField1->isVisible());
        QVERIFY(!m_window->EditField1->isReadOnly());
        QVERIFY(m_window->currentTextFile().endsWith("Aurora.svxDesign/main.css"));
    }

    void clearingTheUserSelectionShowsTheSplash()
    {
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/banner.png"));
        m_window->ListBox2->setSelectedRow(-1);
        QCOMPARE(m_window->Canvas1->picture(), Pictures::kstlsplash());
    }

    void doubleClickOpensAStyleSheetInTheChosenEditor_data()
    {
        QTest::addColumn<bool>("cssEditorSet");
        QTest::newRow("CSS editor") << true;
        QTest::newRow("default text editor") << false;
    }

    void doubleClickOpensAStyleSheetInTheChosenEditor()
    {
        QFETCH(bool, cssEditorSet);
        const QString record = QDir::tempPath() + "/opened-with";
        QFile::remove(record);
        const QString editor = StandInApps::installEditor(QDir::tempPath() + "/stand-in-editor", record);
        QVERIFY(!editor.isEmpty());
        // Exactly one editor is set per row: the CSS editor when cssEditorSet is true, otherwise
        // only the text editor, which that row expects to be used.
        Globals::gCssEditor = cssEditorSet ? editor : QString();
        Globals::gTextEditor = cssEditorSet ? QString() : editor;
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/main.css"));
        m_window->ListBox2_DoubleClick();
        QTRY_VERIFY(QFile::exists(record));
        QCOMPARE(TestFiles::read(record), QFile::encodeName(m_window.userFile("main.css")));
        QVERIFY(m_dialogs.messages().isEmpty());
        // The globals outlive the window, so they are cleared for the cases that follow.
        Globals::gCssEditor.clear();
        Globals::gTextEditor.clear();
    }

    // Coming back to the program while another list is current leaves that
    // list's toolbar, preview and text as they were.
    void comingBackLeavesAnotherCurrentListAlone_data()
    {
        QTest::addColumn<QString>("installedRow");
        QTest::newRow("installed design") << "Both.svxDesign";
        QTest::newRow("installed text file") << "None.svxDesign/main.css";
    }

    void comingBackLeavesAnotherCurrentListAlone()
    {
        QFETCH(QString, installedRow);
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        QVERIFY(m_window.select(m_window->ListBox1, installedRow));
        // A snapshot of the installed list's view, taken before the program is reactivated.
        const ToolbarStates states = m_window->toolbarStates();
        const Picture image = m_window->Canvas1->picture();
        const bool textShown = m_window->EditField1->isVisible();
        const QString text = m_window->EditField1->toPlainText();
        const QString label = m_window->StaticText3->text();

        m_window->Event_Activate();

        // ListBox1, selected last, stays the current list even though the user list holds a
        // selection.
        QCOMPARE(Globals::theBox, m_window->ListBox1);
        QVERIFY(m_window->toolbarStates() == states);
        QCOMPARE(m_window->Canvas1->picture(), image);
        QCOMPARE(m_window->EditField1->isVisible(), textShown);
        QCOMPARE(m_window->EditField1->toPlainText(), text);
        QCOMPARE(m_window->StaticText3->text(), label);
        // Text from an installed design stays read-only after reactivation.
        QVERIFY(m_window->EditField1->isReadOnly());
    }

private:
    ScriptedDialogs m_dialogs;
    MainWindowFixture m_window;
};

// Runs every private slot in declaration order, with init and cleanup around each.
QTEST_MAIN(ItemViewTest)
#include "tst_itemview.moc"
