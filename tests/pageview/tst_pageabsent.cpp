#include "MainWindowFixture.h"
#include "OpenedUrls.h"
#include "PageFixtures.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/Window1.h"
#include "pageview/PageEngineLoader.h"
#include "pageview/PagePanel.h"
#include "pageview/PageViewHook.h"
#include "pageview/PreviewServer.h"
#include "platform/Paths.h"
#include "textview/TextView.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QScreen>
#include <QTest>

// Where the page engine's module is missing (its libraries not installed),
// the program still starts, and View > Show Page shows the Page view with a
// note saying so, inside an 800 by 600 screen too. Open in
// Browser needs no engine: the user's browser draws the page.
class PageAbsentTest : public QObject
{
    Q_OBJECT

    MainWindowFixture m_window;
    ScriptedDialogs m_dialogs;

private Q_SLOTS:
    void init() { QVERIFY(m_window.openAfresh(m_dialogs)); }
    void cleanup() { m_window.close(); }

    void showPageSaysTheViewIsMissing()
    {
        QVERIFY(!QFileInfo::exists(PageEngineLoader::modulePath()));
        // Nothing of the page is made before it is first shown.
        QVERIFY(!m_window->findChild<QDockWidget *>(QStringLiteral("PageDock")));
        m_window->menus()->ViewShowPage->trigger();
        QVERIFY(m_window->findChild<QDockWidget *>(QStringLiteral("PageDock")));
        PagePanel *panel = m_window->pageView()->panel();
        QVERIFY(panel->isActive());
        QCOMPARE(panel->surface(), nullptr);
        QVERIFY2(panel->note().contains(QLatin1String("not installed"))
                || panel->note().contains(QLatin1String("not part of this build")),
            qPrintable(panel->note()));
        QVERIFY(m_window->menus()->ViewShowPage->isChecked());
    }

    // The screen has no room beside the window's content: the page floats
    // inside the screen instead of making the window wider than it.
    void pageFitsTheSmallScreen()
    {
        const QRect screen = m_window->screen()->availableGeometry();
        QCOMPARE(screen.size(), QSize(800, 600));
        const QSize windowBefore = m_window->size();
        const QSize contentBefore = m_window.content()->size();
        m_window->menus()->ViewShowPage->trigger();
        QDockWidget *dock = m_window->pageView()->dock();
        QVERIFY(QTest::qWaitFor([&] { return dock->isVisible(); }));
        QVERIFY(dock->isFloating());
        QVERIFY2(QTest::qWaitFor([&] { return screen.contains(dock->frameGeometry()); }),
            qPrintable(QStringLiteral("%1,%2 %3x%4")
                           .arg(dock->frameGeometry().x())
                           .arg(dock->frameGeometry().y())
                           .arg(dock->frameGeometry().width())
                           .arg(dock->frameGeometry().height())));
        QVERIFY(dock->width() >= m_window->pageView()->panel()->minimumWidth());
        // Nothing in the panel asks for more than it was given.
        QVERIFY(dock->minimumSizeHint().width() <= dock->width());
        QCOMPARE(m_window->size(), windowBefore);
        QCOMPARE(m_window.content()->size(), contentBefore);
        QCOMPARE(m_window->minimumWidth(), windowBefore.width());
        m_window->menus()->ViewShowPage->trigger();
        QVERIFY(QTest::qWaitFor([&] { return !dock->isVisible(); }));
        QCOMPARE(m_window->size(), windowBefore);
        QCOMPARE(m_window.content()->size(), contentBefore);
    }

    void openInBrowserServesTheEditedText()
    {
        const QString design = PageFixtures::copySample(
            QStringLiteral("user-designs/Corner Shop.svxDesign"), Paths::userDesignsFolder());
        QVERIFY(!design.isEmpty());
        m_window.close();
        QVERIFY(m_window.open(m_dialogs));
        OpenedUrls browser(QStringLiteral("http"));
        m_window->menus()->ViewShowPage->trigger();
        auto *open = m_window->pageView()->panel()->findChild<QAbstractButton *>(
            QStringLiteral("PageOpenInBrowser"));
        QVERIFY(open);
        QVERIFY(!open->isEnabled()); // no design yet
        QVERIFY(m_window.select(m_window->ListBox2, QStringLiteral("Corner Shop.svxDesign/main.css")));
        QVERIFY(open->isEnabled());
        m_window.type(QStringLiteral("body { background: rgb(10, 20, 30) } "));

        // Tab reaches it, a click opens the page in the browser.
        QCOMPARE(open->focusPolicy(), Qt::TabFocus);
        open->click();
        QCOMPARE(browser.urls().size(), 1);
        const QUrl page = browser.urls().constFirst();
        QCOMPARE(page.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(page.path().endsWith(QLatin1String("/preview.html")));
        const auto port = quint16(page.port());
        const PageFixtures::HttpReply html = PageFixtures::httpGet(port, page.path().toUtf8());
        QCOMPARE(html.status, 200);
        QCOMPARE(html.header("Content-Type"), "text/html; charset=utf-8");
        QCOMPARE(html.body, TestFiles::read(design + QStringLiteral("/preview.html")));
        const QByteArray sheetPath = page.path().replace(QLatin1String("preview.html"), "main.css").toUtf8();
        QVERIFY(
            PageFixtures::httpGet(port, sheetPath).body.startsWith("body { background: rgb(10, 20, 30) } "));

        // Typed on, unsaved: the browser's next request gets the text as it is now.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.window()));
        m_window.type(QStringLiteral("p { color: red } "));
        const PageFixtures::HttpReply sheet = PageFixtures::httpGet(port, sheetPath);
        QCOMPARE(sheet.status, 200);
        QCOMPARE(sheet.header("Content-Type"), "text/css; charset=utf-8");
        QVERIFY(sheet.body.startsWith("p { color: red } body { background: rgb(10, 20, 30) } "));
        QCOMPARE(sheet.body, m_window->EditField1->toPlainText().toUtf8());
        QVERIFY(!TestFiles::read(design + QStringLiteral("/main.css")).contains("p { color: red }"));

        // Another selection outside the design closes the server.
        m_window->pageView()->showItem(QDir::tempPath());
        QVERIFY(!m_window->pageView()->previewServer()->isServing());
        QCOMPARE(PageFixtures::httpGet(port, sheetPath).status, 0);
    }
};

QTEST_MAIN(PageAbsentTest)
#include "tst_pageabsent.moc"
