#include "MainWindowFixture.h"
#include "ScriptedDialogs.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/Window1.h"
#include "pageview/PageEngineLoader.h"
#include "pageview/PagePanel.h"
#include "pageview/PageViewHook.h"

#include <QAction>
#include <QDockWidget>
#include <QFileInfo>
#include <QScreen>
#include <QTest>

// Where the page engine's module is missing (its libraries not installed),
// the program still starts, and View > Show Page shows the Page view with a
// note saying so, beside the content, on an 800 by 600 screen too.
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
        m_window->menus()->ViewShowPage->trigger();
        PagePanel *panel = m_window->pageView()->panel();
        QVERIFY(panel->isActive());
        QCOMPARE(panel->surface(), nullptr);
        QVERIFY2(panel->note().contains(QLatin1String("not installed"))
                || panel->note().contains(QLatin1String("not part of this build")),
            qPrintable(panel->note()));
        QVERIFY(m_window->menus()->ViewShowPage->isChecked());
    }

    void pageSitsBesideTheContent()
    {
        const QSize contentBefore = m_window.content()->size();
        m_window->menus()->ViewShowPage->trigger();
        QDockWidget *dock = m_window->pageView()->dock();
        QVERIFY(QTest::qWaitFor([&] { return dock->isVisible() && dock->width() >= 320; }));
        const QRect content = m_window.content()->geometry();
        QVERIFY(!dock->geometry().intersects(content));
        QCOMPARE(content.height(), contentBefore.height());
        QVERIFY(content.width() >= contentBefore.width());
        // Hidden again, the window gives the page's room back.
        m_window->menus()->ViewShowPage->trigger();
        QVERIFY(QTest::qWaitFor([&] { return !dock->isVisible(); }));
        QVERIFY(QTest::qWaitFor([&] { return m_window.content()->width() == contentBefore.width(); }));
    }
};

QTEST_MAIN(PageAbsentTest)
#include "tst_pageabsent.moc"
