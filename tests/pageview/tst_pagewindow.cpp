#include "MainWindowFixture.h"
#include "PageFixtures.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "designs/FileLister.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/Window1.h"
#include "pageview/PagePanel.h"
#include "pageview/PageSurface.h"
#include "pageview/PageViewHook.h"
#include "platform/Paths.h"
#include "textview/TextView.h"
#include "textview/TextViewSettings.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QSignalSpy>
#include <QTest>

using PageFixtures::evaluate;
using PageFixtures::waitFor;

// The Page view in the real window: View > Show Page shows the selected
// design's page beside the content, the style sheet typed in the text view
// restyles it without a reload or a write, and the choice is remembered.
class PageWindowTest : public QObject
{
    Q_OBJECT

    MainWindowFixture m_window;
    ScriptedDialogs m_dialogs;
    QString m_design;

    PagePanel *panel() const { return m_window->pageView()->panel(); }

    QString value(const QString &script) { return evaluate(panel()->surface(), script).toString(); }

    // Shows the page with the menu item and waits until the design's page is there.
    bool showPage()
    {
        QSignalSpy loaded(panel(), &PagePanel::loaded);
        m_window->menus()->ViewShowPage->trigger();
        return panel()->surface() && (loaded.count() > 0 || loaded.wait(30000))
            && value(QStringLiteral("document.readyState")) == QLatin1String("complete");
    }

private Q_SLOTS:
    void init()
    {
        QDir(Paths::userDesignsFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(Paths::userDesignsFolder()));
        m_design = PageFixtures::copySample(
            QStringLiteral("user-designs/Corner Shop.svxDesign"), Paths::userDesignsFolder());
        QVERIFY(!m_design.isEmpty());
        QVERIFY(m_window.openAfresh(m_dialogs));
    }

    void cleanup() { m_window.close(); }

    void typedStyleRestylesWithoutReloadOrWrite()
    {
        QVERIFY(m_window.select(m_window->ListBox2, QStringLiteral("Corner Shop.svxDesign/main.css")));
        QVERIFY(showPage());
        QVERIFY(value(QStringLiteral("location.href")).endsWith(QLatin1String("/preview.html")));
        const QByteArray onDisk = TestFiles::read(m_design + QStringLiteral("/main.css"));
        QVERIFY(
            value(QStringLiteral("getComputedStyle(document.body).backgroundColor")) != "rgb(10, 20, 30)");
        const QImage before = panel()->surface()->widget()->grab().toImage();
        evaluate(panel()->surface(), QStringLiteral("window.kestrelboxTestMark = 'kept', 1"));
        QSignalSpy loaded(panel(), &PagePanel::loaded);

        m_window->EditField1->setFocus();
        m_window->EditField1->moveCursor(QTextCursor::End);
        QTest::keyClick(m_window->EditField1, Qt::Key_Return);
        QTest::keyClicks(m_window->EditField1, QStringLiteral("body { background: rgb(10, 20, 30) }"));
        QVERIFY(waitFor([&] {
            return value(QStringLiteral("getComputedStyle(document.body).backgroundColor"))
                == "rgb(10, 20, 30)";
        }));
        QCOMPARE(value(QStringLiteral("window.kestrelboxTestMark")), "kept");
        QCOMPARE(loaded.count(), 0);
        QCOMPARE(TestFiles::read(m_design + QStringLiteral("/main.css")), onDisk);
        // The picture of the page changes too.
        QVERIFY(waitFor([&] { return panel()->surface()->widget()->grab().toImage() != before; }));
    }

    // A style sheet in a folder of the design, however the page takes it in,
    // restyles it as it is typed, without a reload.
    void sheetInSubfolderRestylesLive_data()
    {
        QTest::addColumn<QByteArray>("inHead"); // added to preview.html's head
        QTest::addColumn<QByteArray>("atTopOfMainCss"); // added to main.css
        QTest::newRow("linked") << QByteArray("<link rel=\"stylesheet\" href=\"css/extra.css\">")
                                << QByteArray();
        QTest::newRow("imported by the page")
            << QByteArray("<style>@import url(\"css/extra.css\");</style>") << QByteArray();
        QTest::newRow("imported by main.css")
            << QByteArray() << QByteArray("@import url(\"css/extra.css\");\n");
    }

    void sheetInSubfolderRestylesLive()
    {
        QFETCH(QByteArray, inHead);
        QFETCH(QByteArray, atTopOfMainCss);
        const QString page = m_design + QStringLiteral("/preview.html");
        const QString mainCss = m_design + QStringLiteral("/main.css");
        const QString extra = m_design + QStringLiteral("/css/extra.css");
        QVERIFY(TestFiles::write(extra, "html { word-spacing: 3px }\n"));
        QVERIFY(TestFiles::write(page, TestFiles::read(page).replace("</head>", inHead + "\n</head>")));
        QVERIFY(TestFiles::write(mainCss, atTopOfMainCss + TestFiles::read(mainCss)));
        m_window.close();
        QVERIFY(m_window.open(m_dialogs));

        QVERIFY(m_window.select(m_window->ListBox2, QStringLiteral("Corner Shop.svxDesign/css/extra.css")));
        QVERIFY(showPage());
        const QString spacing = QStringLiteral("getComputedStyle(document.documentElement).wordSpacing");
        QVERIFY(waitFor([&] { return value(spacing) == QLatin1String("3px"); }));
        evaluate(panel()->surface(), QStringLiteral("window.kestrelboxTestMark = 'kept', 1"));
        QSignalSpy loaded(panel(), &PagePanel::loaded);

        m_window->EditField1->setFocus();
        m_window->EditField1->moveCursor(QTextCursor::End);
        QTest::keyClicks(m_window->EditField1, QStringLiteral("html { word-spacing: 9px }"));
        QVERIFY(waitFor([&] { return value(spacing) == QLatin1String("9px"); }));
        QCOMPARE(value(QStringLiteral("window.kestrelboxTestMark")), "kept");
        QCOMPARE(loaded.count(), 0);
        QCOMPARE(TestFiles::read(extra), "html { word-spacing: 3px }\n");
        // Typed on: each later edit shows too.
        QTest::keyClicks(m_window->EditField1, QStringLiteral(" html { word-spacing: 5px }"));
        QVERIFY(waitFor([&] { return value(spacing) == QLatin1String("5px"); }));
        QCOMPARE(loaded.count(), 0);
    }

    void caretRuleIsOutlined()
    {
        QVERIFY(m_window.select(m_window->ListBox2, QStringLiteral("Corner Shop.svxDesign/main.css")));
        QVERIFY(showPage());
        const QString text = m_window->EditField1->toPlainText();
        const int rule = int(text.indexOf(QStringLiteral("ul.features li {")));
        QVERIFY(rule >= 0);
        QTextCursor cursor = m_window->EditField1->textCursor();
        cursor.setPosition(rule + 4);
        m_window->EditField1->setTextCursor(cursor);
        QVERIFY(waitFor([&] { return panel()->statusText() == QLatin1String("3 elements"); }));
        cursor.setPosition(5); // in the comment at the top: no rule
        m_window->EditField1->setTextCursor(cursor);
        QVERIFY(waitFor([&] { return panel()->statusText().isEmpty(); }));
    }

    // A design's page that asks for dialogs without end holds up nothing:
    // the user moves from design to design, hides the page and shows it
    // again while it asks, and the program then ends in order, the pending
    // edit written.
    void askingPageHoldsNothingUp()
    {
        const QString nagging = PageFixtures::copySample(QStringLiteral("user-designs/Corner Shop.svxDesign"),
            QDir::homePath() + QStringLiteral("/nagging"));
        QVERIFY(!nagging.isEmpty());
        const QString design = Paths::userDesignsFolder() + QStringLiteral("/Nagging.svxDesign");
        QVERIFY(QDir().rename(nagging, design));
        QVERIFY(TestFiles::write(design + QStringLiteral("/preview.html"),
            "<!DOCTYPE html><p>nagging</p><script>"
            "prompt('Name?'); confirm('Sure?');"
            "setTimeout(() => { for (;;) { alert('again'); if (!confirm('more?')) prompt('why?'); } }, 500);"
            "</script>"));
        // The lists show the design from the next start.
        m_window.close();
        QVERIFY(m_window.open(m_dialogs));
        QVERIFY(m_window.select(m_window->ListBox2, QStringLiteral("Nagging.svxDesign/main.css")));
        QVERIFY(showPage());
        m_window.type(QStringLiteral("X"));
        for (int round = 0; round < 10; ++round) {
            QVERIFY(m_window.select(m_window->ListBox2,
                round % 2 == 0 ? QStringLiteral("Corner Shop.svxDesign")
                               : QStringLiteral("Nagging.svxDesign")));
            QTest::qWait(round % 3 == 0 ? 600 : 20);
            if (round % 4 == 1) {
                m_window->menus()->ViewShowPage->trigger();
                m_window->menus()->ViewShowPage->trigger();
            }
            for (QWidget *widget : QApplication::topLevelWidgets())
                QVERIFY2(!widget->isVisible() || !qobject_cast<QDialog *>(widget),
                    qPrintable(widget->windowTitle()));
        }
        QVERIFY(m_dialogs.shown().isEmpty());
        m_window->endInOrder();
        QVERIFY(TestFiles::read(design + QStringLiteral("/main.css")).startsWith('X'));
    }

    void choiceIsRememberedAndShownBeside()
    {
        m_window->menus()->ViewShowPage->trigger();
        QVERIFY(panel()->surface());
        // Nothing selected yet: a short note instead of a page.
        QVERIFY(!panel()->note().isEmpty());
        QVERIFY(TextViewSettings::load().showPage);
        QDockWidget *dock = m_window->pageView()->dock();
        QVERIFY(dock->isVisible());
        QVERIFY(dock->width() >= panel()->minimumWidth());
        // With the engine's view in it, nothing in the panel asks for more
        // than its least width (which an 800 by 600 screen holds).
        QVERIFY(dock->minimumSizeHint().width() <= dock->width());
        QVERIFY(panel()->minimumSizeHint().width() <= 400);
        // Beside the content, which keeps its room.
        const QRect content = m_window.content()->geometry();
        QVERIFY(!dock->geometry().intersects(content));
        QVERIFY(content.width() >= 857);
        QVERIFY(
            m_window.select(m_window->ListBox2, QStringLiteral("Corner Shop.svxDesign/images/badge.gif")));
        QVERIFY(waitFor([&] { return panel()->note().isEmpty() && panel()->design() == m_design; }));

        m_window.close();
        QVERIFY(m_window.open(m_dialogs));
        QVERIFY(waitFor([&] { return m_window->pageView()->dock()->isVisible(); }));
        QVERIFY(m_window->menus()->ViewShowPage->isChecked());
        m_window->menus()->ViewShowPage->trigger();
        QVERIFY(!m_window->pageView()->dock()->isVisible());
        QVERIFY(!TextViewSettings::load().showPage);
    }
};

KESTRELBOX_PAGE_TEST_MAIN(PageWindowTest)
#include "tst_pagewindow.moc"
