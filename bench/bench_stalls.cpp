// Drives the real main window through a designer's journeys with the stall
// log on (KESTRELBOX_STALL_LOG) and prints the longest pause of the window's
// event loop in each. Each step reaches the window as an event, as a click or
// a key press would, so that the log sees it. The target is no pause over
// 100 ms, except loading a text file over 1 MiB, which stays within 1.2 times
// the bare load of the same file measured in the same run: reading it and
// putting its text in a plain text view of the same size.
//
// Another program unpacking 10,000 files into an open folder of a design: the
// list follows the disk with no pause over 100 ms, and the time until it shows
// them all is printed.
//
// Then the commands that hand work to others: Duplicate and Save Theme As of
// a 200 MiB design, Delete and Reveal while the file manager answers only
// after 8 seconds (a stand-in on a private session bus), and the preferences
// window with its application chooser over 500 installed applications.
//
// Run it in a throwaway home (tests/isolated.sh): it writes a Sandvox bundle,
// user designs (some large) and desktop entries there. Names given run only
// the journeys whose names hold one of them.
//
//   bench_stalls [part of a journey's name...]

#include "MainWindowFixture.h"
#include "ScriptedDialogs.h"
#include "app/App.h"
#include "app/KestrelboxApplication.h"
#include "designs/FileLister.h"
#include "find/findWindow.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/Toolbar1.h"
#include "mainwindow/Window1.h"
#include "platform/ApplicationChooser.h"
#include "platform/Paths.h"
#include "prefs/FileTypes1.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/TextView.h"

#include "CraftedPictures.h"
#include "StandInApps.h"
#include "StandInFileManager.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidgetItem>

#include <cstdio>
#include <functional>

namespace {

QString logPath;

const QString design = QStringLiteral("Large.svxDesign");
// 200 MiB of pictures, binary files and many small files.
const QString bigDesign = QStringLiteral("Big.svxDesign");
constexpr int installedApplications = 500;
constexpr int fileManagerDelay = 8; // seconds

// The parts of journey names asked for; none: every journey.
QStringList wanted;

bool isWanted(const QString &journey)
{
    if (wanted.isEmpty())
        return true;
    for (const QString &part : wanted) {
        if (journey.contains(part, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool anyWanted(const QStringList &journeys)
{
    return std::any_of(journeys.begin(), journeys.end(), isWanted);
}

QString designFile(const QString &name)
{
    return Paths::userDesignsFolder() + u'/' + design + u'/' + name;
}

// The pauses the log holds: their length in milliseconds and their cause.
QList<std::pair<int, QString>> loggedPauses()
{
    QFile log(logPath);
    QList<std::pair<int, QString>> pauses;
    if (!log.open(QIODevice::ReadOnly))
        return pauses;
    static const QRegularExpression line(QStringLiteral("  (\\d+) ms  (.*)$"));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &text : lines) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            pauses.append({ match.captured(1).toInt(), match.captured(2) });
    }
    return pauses;
}

// Lets the event loop run, waiting for events as a program does, until done
// holds, then a little longer for work that follows on its own.
bool runUntil(const std::function<bool()> &done, int limitMilliseconds = 120000)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > limitMilliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return true;
}

// Posts work to the window's event loop, as a user's action arrives.
void post(QObject *receiver, std::function<void()> work)
{
    QTimer::singleShot(0, receiver, std::move(work));
}

struct Result {
    QString journey;
    int longest = 0; // 0: nothing over the log's threshold
    QString cause;
    bool finished = true;
    double limit = 100; // ms
};

class Journeys
{
public:
    // Times one journey: the longest pause logged while it ran.
    void run(const QString &name, const std::function<bool()> &journey, double limit = 100)
    {
        if (!isWanted(name))
            return;
        const qsizetype before = loggedPauses().size();
        const bool finished = journey();
        const QList<std::pair<int, QString>> pauses = loggedPauses().mid(before);
        Result result { name, 0, {}, finished, limit };
        for (const auto &[length, cause] : pauses) {
            if (length > result.longest) {
                result.longest = length;
                result.cause = cause;
            }
        }
        m_results.append(result);
        std::fprintf(stderr, "  %s done\n", qPrintable(name));
    }

    bool startUp()
    {
        m_app = std::make_unique<App>();
        post(m_app.get(), [this] { m_app->Event_Open(); });
        return runUntil([this] { return m_app->mainWindow() && m_app->mainWindow()->isVisible(); });
    }

    Window1 *window() const { return m_app->mainWindow(); }

    // Selects the row of path in the user list, opening its design first.
    bool select(const QString &path, MainWindowFixture::Focus focus = MainWindowFixture::Focus::Leave)
    {
        bool done = false;
        post(window(), [&] { done = MainWindowFixture::selectPath(window()->ListBox2, path, focus); });
        return runUntil([&] { return done; });
    }

    bool expand(const QString &path, int children)
    {
        if (!select(path))
            return false;
        FileLister *list = window()->ListBox2;
        const int row = MainWindowFixture::rowOfPath(list, path);
        post(window(), [list, row] { list->setExpanded(row, true); });
        return runUntil([list, row, children] { return list->itemAtRow(row)->childCount() >= children; });
    }

    // Another program unpacks count files into the open folder at path: the
    // time from its start until the list shows them all is printed.
    bool unpackInto(const QString &path, int count)
    {
        FileLister *list = window()->ListBox2;
        const int row = MainWindowFixture::rowOfPath(list, path);
        if (row < 0 || !list->isExpanded(row))
            return false;
        QTreeWidgetItem *folder = list->itemAtRow(row);
        QProcess unpacker;
        unpacker.setWorkingDirectory(path);
        QElapsedTimer clock;
        clock.start();
        unpacker.start(QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"),
                QStringLiteral("i=1; while [ $i -le %1 ]; do : > \"unpacked $i.txt\"; i=$((i+1)); done")
                    .arg(count) });
        qint64 unpacked = -1;
        qint64 shown = -1;
        const bool done = runUntil([&] {
            if (unpacked < 0 && unpacker.state() == QProcess::NotRunning)
                unpacked = clock.elapsed();
            if (shown < 0 && folder->childCount() >= count)
                shown = clock.elapsed();
            return unpacked >= 0 && shown >= 0;
        });
        std::fprintf(stderr, "  the unpacker took %lld ms; the list showed its %d files after %lld ms\n",
            static_cast<long long>(unpacked), count, static_cast<long long>(shown));
        return done;
    }

    bool collapse(const QString &path)
    {
        FileLister *list = window()->ListBox2;
        const int row = MainWindowFixture::rowOfPath(list, path);
        post(window(), [list, row] { list->setExpanded(row, false); });
        return runUntil([list, row] { return !list->isExpanded(row); });
    }

    bool showText(const QString &path)
    {
        return select(path) && runUntil([this, path] { return window()->currentTextFile() == path; });
    }

    bool typeKeys(int count)
    {
        TextView *view = window()->EditField1;
        int typed = 0;
        for (int i = 0; i < count; ++i) {
            post(view, [view, &typed] {
                QTest::keyClick(view, Qt::Key_X);
                ++typed;
            });
        }
        return runUntil([&] { return typed == count && view->document()->isModified(); });
    }

    bool scrollPages(int count)
    {
        TextView *view = window()->EditField1;
        int scrolled = 0;
        for (int i = 0; i < count; ++i) {
            post(view, [view, &scrolled] {
                QTest::keyClick(view, Qt::Key_PageDown);
                ++scrolled;
            });
        }
        return runUntil([&] { return scrolled == count; });
    }

    // Opens the find window, fills it in and clicks one of its buttons.
    bool find(const QString &text, const QString &replacement, bool replaceAll)
    {
        bool opened = false;
        post(window(), [&] {
            window()->_EditFind_Action();
            opened = true;
        });
        if (!runUntil([&] { return opened && window()->findDialog(); }))
            return false;
        findWindow *dialog = window()->findDialog();
        dialog->EditField1->setText(text);
        dialog->EditField2->setText(replacement);
        const int before = window()->EditField1->document()->characterCount();
        const int caret = window()->EditField1->textCursor().position();
        QPushButton *button = replaceAll ? dialog->PushButton2 : dialog->PushButton1;
        bool clicked = false;
        post(button, [&] {
            button->click();
            clicked = true;
        });
        return runUntil([&] {
            if (!clicked)
                return false;
            // A long Replace All goes on in steps with the view read-only.
            return replaceAll ? window()->EditField1->document()->characterCount() != before
                    && !window()->EditField1->isReadOnly()
                              : window()->EditField1->textCursor().position() != caret;
        });
    }

    bool showPicture(const QString &path) { return select(path); }

    // Clicked, the user list becomes the one the toolbar and menus speak for.
    bool focusUserList()
    {
        FileLister *list = window()->ListBox2;
        post(window(), [this] { window()->activateWindow(); });
        if (!runUntil([this] { return window()->isActiveWindow(); }, 10000))
            return false;
        post(list, [list] { list->setFocus(Qt::MouseFocusReason); });
        return runUntil([list] { return list->hasFocus(); }, 10000);
    }

    // Clicks a toolbar button, as the user does, with the selection of the moment.
    bool clickToolbar(QAction *action)
    {
        bool clicked = false;
        post(window(), [&] {
            action->trigger();
            clicked = true;
        });
        return runUntil([&] { return clicked; });
    }

    bool hasUserRow(const QString &name) const
    {
        return MainWindowFixture::rowNamed(window()->ListBox2, name) >= 0;
    }

    // Duplicate of the selected design; done when its copy is listed.
    bool duplicate(const QString &path, const QString &copyName)
    {
        return focusUserList() && select(path) && clickToolbar(window()->Toolbar11->Duplicate)
            && runUntil([&] { return hasUserRow(copyName); }, 300000);
    }

    // Save Theme As of the selected design into folder, chosen in its dialog;
    // done when the copy has its name there (it takes it only when complete).
    bool saveThemeAs(const QString &path, const QString &folder, ScriptedDialogs &dialogs)
    {
        if (!focusUserList() || !select(path))
            return false;
        dialogs.answerPath(folder);
        QAction *command = window()->menus()->FileSaveAs;
        bool clicked = false;
        post(window(), [&] {
            // The File menu opens, its items enabled for the selection, and
            // the user chooses the item.
            window()->Event_EnableMenuItems();
            command->trigger();
            clicked = true;
        });
        const QString copy = folder + u'/' + QFileInfo(path).fileName();
        return runUntil([&] { return clicked && QFileInfo(copy).isDir(); }, 300000);
    }

    // Reveal of one item and Delete of another, the trash confirmed, while
    // the file manager takes its time; done when both have been answered.
    bool revealAndDelete(
        const QString &revealed, const QString &trashed, const QString &record, ScriptedDialogs &dialogs)
    {
        if (!focusUserList() || !select(revealed) || !clickToolbar(window()->Toolbar11->Reveal)
            || !select(trashed))
            return false;
        dialogs.answerAlert(AlertButton::Action);
        const QString name = QFileInfo(trashed).fileName();
        return clickToolbar(window()->Toolbar11->Delete)
            && runUntil([&] { return !hasUserRow(name) && !TestFiles::read(record).isEmpty(); }, 60000);
    }

    // Opens the preferences window, then its application chooser (shown as
    // its Select buttons show it), and waits for the chooser's full list.
    bool chooseApplication()
    {
        post(window(), [this] { window()->menus()->FilePreferences->trigger(); });
        if (!runUntil(
                [this] { return m_app->preferencesWindow() && m_app->preferencesWindow()->isVisible(); }))
            return false;
        QPointer<ApplicationChooser> chooser;
        post(m_app->preferencesWindow(), [&] {
            chooser = new ApplicationChooser(m_app->preferencesWindow());
            chooser->setAttribute(Qt::WA_DeleteOnClose);
            chooser->show();
        });
        const bool listed = runUntil([&] {
            const QListWidget *list
                = chooser ? chooser->findChild<QListWidget *>(QStringLiteral("applications")) : nullptr;
            return list && chooser->isVisible() && list->count() >= installedApplications;
        });
        if (chooser)
            chooser->close();
        m_app->preferencesWindow()->close();
        return listed && runUntil([this] { return !m_app->preferencesWindow(); });
    }

    const QList<Result> &results() const { return m_results; }

    void close() { m_app.reset(); }

private:
    std::unique_ptr<App> m_app;
    QList<Result> m_results;
};

// Reading the file and putting its text in a plain text view of the same size,
// shown: what loading it costs at least. Best of three.
double bareLoad(const QString &path, QSize size)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        QPlainTextEdit view;
        view.resize(size);
        view.show();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        view.setPlainText(QString::fromUtf8(file.readAll()));
        view.viewport()->repaint();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// A file of size bytes of a repeating pattern, written quickly.
void writePattern(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QByteArray block(1024 * 1024, 0);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 31 % 251);
    for (qint64 written = 0; written < size; written += block.size())
        file.write(block.constData(), std::min<qint64>(block.size(), size - written));
}

// About 200 MiB: eight 16 MiB pictures and binary files, 2,000 small files
// of 32 KiB in 20 folders, and style sheets.
void makeBigDesign()
{
    const QString folder = TestFiles::makeDesign(Paths::userDesignsFolder(), bigDesign);
    for (int i = 0; i < 8; ++i) {
        const QString name
            = i % 2 ? QStringLiteral("/media/movie %1.bin") : QStringLiteral("/images/photo %1.png");
        QDir().mkpath(QFileInfo(folder + name.arg(i)).path());
        writePattern(folder + name.arg(i), 16 * 1024 * 1024);
    }
    for (int part = 0; part < 20; ++part) {
        const QString parts = folder + QStringLiteral("/parts %1").arg(part);
        QDir().mkpath(parts);
        for (int i = 0; i < 100; ++i)
            writePattern(parts + QStringLiteral("/piece %1.gif").arg(i), 32 * 1024);
    }
    TestFiles::write(
        folder + QStringLiteral("/main.css"), QByteArray("body { margin: 0; }\n").repeated(2000));
    TestFiles::makeDesign(Paths::userDesignsFolder(), QStringLiteral("Trashed.svxDesign"));
}

// The desktop's applications, before anything asks GIO for them: 500
// entries, each with an icon file, a theme icon or none, a few of them
// editors of style sheets and pictures.
void installApplications()
{
    const QString icons = QDir::homePath() + QStringLiteral("/icons");
    for (int i = 0; i < 8; ++i)
        TestFiles::writePicture(icons + QStringLiteral("/app %1.png").arg(i), QSize(48, 48), "PNG",
            QColor::fromHsv(i * 45, 200, 200));
    for (int i = 0; i < installedApplications; ++i) {
        QStringList types { QStringLiteral("text/x-stand-in-%1").arg(i) };
        if (i % 50 == 0)
            types = { QStringLiteral("text/css") };
        else if (i % 50 == 1)
            types = { QStringLiteral("image/png") };
        const QString icon = i % 3 == 0 ? icons + QStringLiteral("/app %1.png").arg(i % 8)
            : i % 3 == 1                ? QStringLiteral("accessories-text-editor")
                                        : QString();
        StandInApps::installDefault(QStringLiteral("standin-%1").arg(i, 3, 10, QLatin1Char('0')), types,
            QStringLiteral("/bin/true %f"), icon);
    }
}

void makeFiles()
{
    const QString installed = Paths::applicationsFolder() + QStringLiteral("/Sandvox.app/Contents/Designs");
    for (int i = 0; i < 200; ++i)
        TestFiles::makeDesign(
            installed, QStringLiteral("Installed %1.svxDesign").arg(i, 3, 10, QLatin1Char('0')));
    TestFiles::makeDesign(Paths::userDesignsFolder(), design);
    QDir().mkpath(designFile(QStringLiteral("unpacked")));
    if (anyWanted({ QStringLiteral("Duplicate"), QStringLiteral("Save Theme As"), QStringLiteral("Reveal") }))
        makeBigDesign();
    if (!anyWanted({ QStringLiteral("expanding"), QStringLiteral("10 MiB"), QStringLiteral("typing"),
            QStringLiteral("scrolling"), QStringLiteral("Replace All"), QStringLiteral("picture") }))
        return;

    for (const int count : { 10000, 100000 }) {
        const QString folder = designFile(QStringLiteral("files %1").arg(count));
        QDir().mkpath(folder);
        for (int i = 0; i < count; ++i) {
            QFile file(folder + QStringLiteral("/item %1.txt").arg(i));
            file.open(QIODevice::WriteOnly);
        }
    }

    // A 10 MiB style sheet: rules with colours and comments, "margin" in every
    // rule (100,000 and more matches), and one "needle" at the very end.
    QByteArray css;
    int rule = 0;
    while (css.size() < 10 * 1024 * 1024) {
        css += QStringLiteral("/* block %1 */\n#item%1 .part > a:hover {\n  color: #%2;\n  margin: %3px 0;\n"
                              "  background: url(images/p%1.png) no-repeat;\n}\n")
                   .arg(rule)
                   .arg(rule * 2654435761u % 0xffffff, 6, 16, QLatin1Char('0'))
                   .arg(rule % 40)
                   .toUtf8();
        ++rule;
    }
    css += "/* needle */\n";
    TestFiles::write(designFile(QStringLiteral("large.css")), css);

    const QImage big = CraftedPictures::noise(QSize(6000, 4000), QImage::Format_RGB32);
    TestFiles::write(designFile(QStringLiteral("large photo.png")), CraftedPictures::encoded(big, "png"));
    TestFiles::write(designFile(QStringLiteral("bomb.png")),
        CraftedPictures::pngDeclaring(QSize(60000, 60000), QImage::Format_ARGB32));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], StandInFileManager::serviceArgument) == 0)
        return StandInFileManager::serve(argc, argv);
    for (int i = 1; i < argc; ++i) {
        bool number = false;
        QString::fromLocal8Bit(argv[i]).toInt(&number);
        if (!number) // tools/run-benchmarks.sh may pass a number of runs
            wanted << QString::fromLocal8Bit(argv[i]);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir logFolder;
    if (!logFolder.isValid())
        return 1;
    logPath = logFolder.filePath(QStringLiteral("stalls.log"));
    qputenv("KESTRELBOX_STALL_LOG", QFile::encodeName(logPath));
    FileTypes1::buildFileTypes();
    KestrelboxApplication application(argc, argv);
    if (!QDir::homePath().contains(QStringLiteral("kestrelbox-test"))) {
        std::fprintf(stderr, "run this under tests/isolated.sh: it writes designs into the home folder\n");
        return 1;
    }
    ScriptedDialogs dialogs;
    setDialogs(&dialogs);

    std::fprintf(stderr, "making the files...\n");
    installApplications();
    makeFiles();
    const QString revealRecord = QDir::homePath() + QStringLiteral("/revealed");
    StandInFileManager fileManager;
    if (!fileManager.start(fileManagerDelay, revealRecord))
        return 1;

    Journeys journeys;
    const QString startUp = QStringLiteral("start-up, 200 installed designs");
    if (isWanted(startUp))
        journeys.run(startUp, [&] { return journeys.startUp(); });
    else
        journeys.startUp();
    if (!journeys.window()) {
        std::fprintf(stderr, "the window did not open\n");
        return 1;
    }
    // The user design's text is editable, as a designer sets it.
    prefsDict().setAllowEdit(true);
    for (const int count : { 10000, 100000 }) {
        const QString folder = designFile(QStringLiteral("files %1").arg(count));
        journeys.run(QStringLiteral("expanding a folder of %1 files").arg(count),
            [&] { return journeys.expand(folder, count) && journeys.collapse(folder); });
    }
    const QString unpacked = designFile(QStringLiteral("unpacked"));
    journeys.run(QStringLiteral("10,000 files unpacked into an open folder"), [&] {
        return journeys.expand(unpacked, 0) && journeys.unpackInto(unpacked, 10000)
            && journeys.collapse(unpacked);
    });
    const QString css = designFile(QStringLiteral("large.css"));
    const double bare = bareLoad(css, journeys.window()->EditField1->size());
    journeys.run(
        QStringLiteral("selecting a 10 MiB style sheet"), [&] { return journeys.showText(css); }, 1.2 * bare);
    journeys.run(QStringLiteral("typing 20 keys in it"), [&] { return journeys.typeKeys(20); });
    journeys.run(QStringLiteral("scrolling 40 pages in it"), [&] { return journeys.scrollPages(40); });
    journeys.run(QStringLiteral("find next across 10 MiB"),
        [&] { return journeys.find(QStringLiteral("needle"), QString(), false); });
    journeys.run(QStringLiteral("Replace All, over 100,000 matches"),
        [&] { return journeys.find(QStringLiteral("margin"), QStringLiteral("padding"), true); });
    journeys.run(QStringLiteral("a 6000x4000 picture"),
        [&] { return journeys.showPicture(designFile(QStringLiteral("large photo.png"))); });
    journeys.run(QStringLiteral("a picture bomb (60000x60000 declared)"),
        [&] { return journeys.showPicture(designFile(QStringLiteral("bomb.png"))); });

    const QString big = Paths::userDesignsFolder() + u'/' + bigDesign;
    journeys.run(QStringLiteral("Duplicate of a 200 MiB design"),
        [&] { return journeys.duplicate(big, QStringLiteral("Big copy.svxDesign")); });
    const QString saved = QDir::homePath() + QStringLiteral("/Saved themes");
    QDir().mkpath(saved);
    journeys.run(QStringLiteral("Save Theme As of a 200 MiB design"),
        [&] { return journeys.saveThemeAs(big, saved, dialogs); });
    journeys.run(QStringLiteral("Reveal and Delete, file manager answers in 8 s"), [&] {
        return journeys.revealAndDelete(big + QStringLiteral("/main.css"),
            Paths::userDesignsFolder() + QStringLiteral("/Trashed.svxDesign"), revealRecord, dialogs);
    });
    journeys.run(QStringLiteral("preferences, chooser of 500 applications"),
        [&] { return journeys.chooseApplication(); });
    journeys.close();
    setDialogs(nullptr);

    if (bare > 0)
        std::printf("bare load of the 10 MiB style sheet: %.0f ms\n", bare);
    std::printf("%-48s %10s %8s  %s\n", "journey", "longest", "target", "cause of the longest");
    for (const Result &result : journeys.results()) {
        const QString longest
            = result.longest ? QStringLiteral("%1 ms").arg(result.longest) : QStringLiteral("<= 50 ms");
        const bool missed = !result.finished || result.longest > result.limit;
        std::printf("%-48s %10s %5.0f ms  %s%s\n", qPrintable(result.journey), qPrintable(longest),
            result.limit, result.finished ? "" : "DID NOT FINISH  ",
            missed ? qPrintable(QStringLiteral("MISSED  ") + result.cause) : "");
    }
    return 0;
}
