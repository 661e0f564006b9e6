// Drives the real main window through a designer's journeys with the stall
// log on (KESTRELBOX_STALL_LOG) and prints the longest pause of the window's
// event loop in each. Each step reaches the window as an event, as a click or
// a key press would, so that the log sees it. The target is no pause over
// 100 ms, except loading a text file over 1 MiB, which stays within 1.2 times
// the bare load of the same file measured in the same run: reading it and
// putting its text in a plain text view of the same size.
//
// Run it in a throwaway home (tests/isolated.sh): it writes a Sandvox bundle
// and user designs there, some large.
//
//   bench_stalls

#include "MainWindowFixture.h"
#include "ScriptedDialogs.h"
#include "app/App.h"
#include "app/KestrelboxApplication.h"
#include "designs/FileLister.h"
#include "find/findWindow.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"
#include "prefs/FileTypes1.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/TextView.h"

#include "CraftedPictures.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

QString logPath;

const QString design = QStringLiteral("Large.svxDesign");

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
    bool select(const QString &path)
    {
        bool done = false;
        post(window(), [&] {
            done = MainWindowFixture::selectPath(window()->ListBox2, path, MainWindowFixture::Focus::Leave);
        });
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

void makeFiles()
{
    const QString installed = Paths::applicationsFolder() + QStringLiteral("/Sandvox.app/Contents/Designs");
    for (int i = 0; i < 200; ++i)
        TestFiles::makeDesign(
            installed, QStringLiteral("Installed %1.svxDesign").arg(i, 3, 10, QLatin1Char('0')));
    TestFiles::makeDesign(Paths::userDesignsFolder(), design);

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
    makeFiles();

    Journeys journeys;
    journeys.run(QStringLiteral("start-up, 200 installed designs"), [&] { return journeys.startUp(); });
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
    journeys.close();
    setDialogs(nullptr);

    std::printf("bare load of the 10 MiB style sheet: %.0f ms\n", bare);
    std::printf("%-42s %10s %8s  %s\n", "journey", "longest", "target", "cause of the longest");
    for (const Result &result : journeys.results()) {
        const QString longest
            = result.longest ? QStringLiteral("%1 ms").arg(result.longest) : QStringLiteral("<= 50 ms");
        const bool missed = !result.finished || result.longest > result.limit;
        std::printf("%-42s %10s %5.0f ms  %s%s\n", qPrintable(result.journey), qPrintable(longest),
            result.limit, result.finished ? "" : "DID NOT FINISH  ",
            missed ? qPrintable(QStringLiteral("MISSED  ") + result.cause) : "");
    }
    return 0;
}
