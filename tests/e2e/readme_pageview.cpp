// Takes the README's picture of the Page view: the sample designs in a
// throwaway home, a user design's style sheet coloured in the text view and
// its page rendered beside it, the window grabbed as the program draws it.
// Run it under an X server (see tools/readme-pageview.sh).
//
//   kestrelbox-readme-pageview SOURCE_DIR OUTPUT.png

#include "PageFixtures.h"
#include "ScriptedDialogs.h"
#include "app/App.h"
#include "app/KestrelboxApplication.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/Window1.h"
#include "pageview/PagePanel.h"
#include "pageview/PageSurface.h"
#include "pageview/PageViewHook.h"
#include "platform/Paths.h"
#include "prefs/FileTypes1.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/TextView.h"

#include "MainWindowFixture.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QSignalSpy>

#include <cstdio>

namespace {

int fail(const QString &why)
{
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    FileTypes1::buildFileTypes();
    // As the program does, for the engine loaded later.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    KestrelboxApplication application(argc, argv);
    if (argc != 3)
        return fail(QStringLiteral("usage: kestrelbox-readme-pageview SOURCE_DIR OUTPUT.png"));
    if (!QDir::homePath().contains(QStringLiteral("kestrelbox-test")))
        return fail(QStringLiteral("run this under tests/isolated.sh: it puts designs into the home folder"));
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    if (!QDir().mkpath(Paths::userDesignsFolder())
        || PageFixtures::copySample(
            QStringLiteral("user-designs/Corner Shop.svxDesign"), Paths::userDesignsFolder())
               .isEmpty())
        return fail(QStringLiteral("could not copy the sample design"));
    ScriptedDialogs dialogs;
    setDialogs(&dialogs);

    App app;
    app.Event_Open();
    Window1 *window = app.mainWindow();
    if (!window || !PageFixtures::waitFor([window] { return window->isVisible(); }))
        return fail(QStringLiteral("no main window"));
    prefsDict().setAllowEdit(true);

    // The design's style sheet, as a click on it shows it, and its page beside.
    if (!MainWindowFixture::select(window->ListBox2, QStringLiteral("Corner Shop.svxDesign/main.css")))
        return fail(QStringLiteral("the sample style sheet is not listed"));
    PagePanel *panel = window->pageView()->panel();
    QSignalSpy loaded(panel, &PagePanel::loaded);
    window->menus()->ViewShowPage->trigger();
    if (!panel->surface())
        return fail(panel->note());
    if (!PageFixtures::waitFor([&] { return loaded.count() > 0; }, 60))
        return fail(QStringLiteral("the page never loaded"));
    window->EditField1->setFocus();
    window->EditField1->goToLine(1);
    // Drawn, pictures and all, once the page says it is complete.
    if (!PageFixtures::waitFor([&] {
            return PageFixtures::evaluate(panel->surface(), QStringLiteral("document.readyState")).toString()
                == QLatin1String("complete");
        }))
        return fail(QStringLiteral("the page never finished"));
    QTest::qWait(1500);
    if (!window->grab().save(output, "PNG"))
        return fail(QStringLiteral("could not save %1").arg(output));
    std::printf("saved %s\n", qPrintable(output));
    setDialogs(nullptr);
    return 0;
}
