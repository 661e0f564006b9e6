// Takes the README's picture of the main window: the sample designs in a
// throwaway home, a user design's style sheet shown in the text view, the
// window grabbed as the program draws it. Run it under an X server (see
// tools/readme-screenshot.sh).
//
//   kestrelbox-readme-screenshot SOURCE_DIR OUTPUT.png

#include "ScriptedDialogs.h"
#include "app/App.h"
#include "app/KestrelboxApplication.h"
#include "designs/FileLister.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"
#include "prefs/FileTypes1.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/TextView.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>

#include <cstdio>

namespace {

int fail(const QString &why)
{
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return 1;
}

// Copies every entry under from, hidden ones included, into to, creating to first. Folders are
// made with mkpath and files copied one by one, and the first failure ends the copy with false.
// QFile::copy does not overwrite, so a file already present at its target also fails.
bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(
        from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    if (!QDir().mkpath(to))
        return false;
    while (it.hasNext()) {
        const QString path = it.next();
        // The target mirrors the path below from: with from "/s/user-designs" and path
        // "/s/user-designs/A.svxDesign/main.css", target is to + "/A.svxDesign/main.css".
        const QString target = to + u'/' + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFile::copy(path, target)) {
            return false;
        }
    }
    return true;
}

// Keeps handling events, in slices of up to 20 ms, until the time has passed, so the window can
// lay itself out and paint before it is read or grabbed; sleeping instead would deliver nothing.
void wait(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

int main(int argc, char **argv)
{
    FileTypes1::buildFileTypes();
    KestrelboxApplication application(argc, argv);
    if (argc != 3)
        return fail(QStringLiteral("usage: kestrelbox-readme-screenshot SOURCE_DIR OUTPUT.png"));
    if (!QDir::homePath().contains(QStringLiteral("kestrelbox-test")))
        return fail(QStringLiteral("run this under tests/isolated.sh: it puts designs into the home folder"));
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    // Both copies land inside the isolated home checked above, the application bundle under the
    // applications folder and the user designs under the user designs folder.
    if (!copyTree(source + QStringLiteral("/samples/Sandvox.app"),
            Paths::applicationsFolder() + QStringLiteral("/Sandvox.app"))
        || !copyTree(source + QStringLiteral("/samples/user-designs"), Paths::userDesignsFolder()))
        return fail(QStringLiteral("could not copy the sample designs"));
    ScriptedDialogs dialogs;
    setDialogs(&dialogs);

    App app;
    app.Event_Open();
    Window1 *window = app.mainWindow();
    if (!window)
        return fail(QStringLiteral("no main window"));
    prefsDict().setAllowEdit(true);
    // Half a second of events before the list's rows are read.
    wait(500);

    // The first user design's style sheet, as a click on it shows it.
    FileLister *list = window->ListBox2;
    list->setFocus();
    // Only the first row whose text ends in ".svxDesign" is expanded, so its files appear as rows
    // below it.
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->cellText(row, 0).endsWith(QStringLiteral(".svxDesign"))) {
            list->setExpanded(row, true);
            break;
        }
    }
    int styleSheet = -1;
    // The loop stops at the first row named exactly main.css once styleSheet is set, so it finds
    // the one in the design just expanded or any earlier one.
    for (int row = 0; row < list->rowCount() && styleSheet < 0; ++row) {
        if (list->cellText(row, 0) == QLatin1String("main.css"))
            styleSheet = row;
    }
    if (styleSheet < 0)
        return fail(QStringLiteral("no style sheet in the user designs"));
    list->setSelectedRow(styleSheet);
    window->EditField1->setFocus();
    window->EditField1->goToLine(1);
    // Gives the selection time to load the file into the text view and paint before visibility is
    // checked and the window grabbed.
    wait(1500);
    if (!window->EditField1->isVisible())
        return fail(QStringLiteral("the text view is not shown"));
    if (!window->grab().save(output, "PNG"))
        return fail(QStringLiteral("could not save %1").arg(output));
    std::printf("saved %s\n", qPrintable(output));
    // Unhooks the scripted dialogs before they go out of scope at the end of main.
    setDialogs(nullptr);
    return 0;
}
