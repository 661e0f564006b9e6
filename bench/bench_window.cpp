// Opening the main window with 200 installed designs, against plain Qt
// widgets with the main window's furniture and the same number of rows, both
// timed until shown and painted. The target is 1.2 or less, both for the best
// of many runs in one process and for the first run of a fresh process (which
// pays for fonts, styles and everything made once per run): each fresh run is
// a process of its own, run in pairs with the plain window taking turns to go
// first, and the figure is the median of the pairs' ratios, which a change in
// the machine's load during the run moves least. A bare main
// window with three empty tree lists is timed too, for scale.
//
// Run it in a throwaway home (tests/isolated.sh): it writes a Sandvox bundle
// and user designs there.
//
//   bench_window [runs]
//   bench_window --first main|furnished WIDTH HEIGHT   (one fresh run, as
//                                                       the above starts it)

#include "ScriptedDialogs.h"
#include "app/App.h"
#include "app/Globals.h"
#include "app/KestrelboxApplication.h"
#include "designs/FileLister.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"
#include "prefs/FileTypes1.h"
#include "prefs/rules/PrefsDictionary.h"

#include "TestFiles.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSet>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

constexpr int installedDesigns = 200;
constexpr int userDesigns = 5;
constexpr int freshRuns = 15;

// Watches one window until it and every visible list in it have been painted.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    bool complete() const
    {
        if (!m_windowPainted)
            return false;
        const QList<QAbstractScrollArea *> lists = m_window->findChildren<QAbstractScrollArea *>();
        for (const QAbstractScrollArea *list : lists) {
            if (list->isVisible() && !m_painted.contains(list->viewport()))
                return false;
        }
        return true;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget == m_window)
                m_windowPainted = true;
            else if (widget->window() == m_window)
                m_painted.insert(widget);
        }
        return false;
    }

private:
    QWidget *m_window;
    bool m_windowPainted = false;
    QSet<const QWidget *> m_painted;
};

// Runs the event loop until the window has been exposed and painted.
bool waitUntilPainted(const PaintWatch &watch)
{
    QElapsedTimer limit;
    limit.start();
    while (!watch.complete()) {
        if (limit.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

QSize kestrelboxWindowSize(0, 0);

// The bare window: three empty tree lists side by side in a main window.
qint64 bareWindow()
{
    QElapsedTimer timer;
    timer.start();
    auto *window = new QMainWindow;
    auto *content = new QWidget(window);
    auto *layout = new QHBoxLayout(content);
    for (int i = 0; i < 3; ++i)
        layout->addWidget(new QTreeWidget(content));
    window->setCentralWidget(content);
    window->resize(kestrelboxWindowSize);
    PaintWatch watch(window);
    window->show();
    const bool painted = waitUntilPainted(watch);
    const qint64 elapsed = timer.nsecsElapsed();
    delete window;
    settle();
    if (!painted) {
        std::fprintf(stderr, "the bare window was never painted\n");
        std::exit(1);
    }
    return elapsed;
}

// A bare window with the main window's furniture, for telling what the
// program adds from what showing the same content costs in Qt: a menu bar, a
// toolbar of ten icon buttons with captions, two lists holding the same
// number of folder rows with an icon, and a third list hidden.
qint64 furnishedWindow()
{
    QElapsedTimer timer;
    timer.start();
    auto *window = new QMainWindow;
    for (const char *title : { "File", "Edit", "Help" }) {
        QMenu *menu = window->menuBar()->addMenu(QString::fromLatin1(title));
        for (int i = 0; i < 5; ++i)
            menu->addAction(QStringLiteral("Item %1").arg(i));
    }
    auto *toolbar = window->addToolBar(QStringLiteral("Toolbar"));
    toolbar->setIconSize(QSize(32, 32));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QPixmap button(32, 32);
    button.fill(QColor(90, 140, 200));
    for (int i = 0; i < 10; ++i)
        toolbar->addAction(QIcon(button), QStringLiteral("Command %1").arg(i));
    QPixmap folder(16, 16);
    folder.fill(QColor(200, 170, 90));
    const QIcon folderIcon(folder);
    auto *content = new QWidget(window);
    auto *layout = new QHBoxLayout(content);
    for (const int rows : { installedDesigns, userDesigns, 0 }) {
        auto *list = new QTreeWidget(content);
        list->setHeaderLabel(QStringLiteral("Designs"));
        QList<QTreeWidgetItem *> items;
        for (int i = 0; i < rows; ++i) {
            auto *item = new QTreeWidgetItem(QStringList(QStringLiteral("Design %1.svxDesign").arg(i)));
            item->setIcon(0, folderIcon);
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            items.append(item);
        }
        list->addTopLevelItems(items);
        list->setVisible(rows > 0);
        layout->addWidget(list);
    }
    window->setCentralWidget(content);
    window->resize(kestrelboxWindowSize);
    PaintWatch watch(window);
    window->show();
    const bool painted = waitUntilPainted(watch);
    const qint64 elapsed = timer.nsecsElapsed();
    delete window;
    settle();
    if (!painted) {
        std::fprintf(stderr, "the furnished window was never painted\n");
        std::exit(1);
    }
    return elapsed;
}

qint64 kestrelboxWindow(ScriptedDialogs &dialogs)
{
    prefsDict() = PrefsDictionary();
    dialogs.clear();
    QElapsedTimer timer;
    timer.start();
    auto *app = new App;
    app->Event_Open();
    Window1 *window = app->mainWindow();
    if (!window) {
        std::fprintf(stderr, "no main window\n");
        std::exit(1);
    }
    PaintWatch watch(window);
    const bool painted = waitUntilPainted(watch);
    const qint64 elapsed = timer.nsecsElapsed();
    if (!painted) {
        std::fprintf(stderr, "the main window was never painted\n");
        std::exit(1);
    }
    if (window->ListBox1->rowCount() != installedDesigns || window->ListBox2->rowCount() != userDesigns) {
        std::fprintf(stderr, "expected %d and %d rows, got %d and %d\n", installedDesigns, userDesigns,
            window->ListBox1->rowCount(), window->ListBox2->rowCount());
        std::exit(1);
    }
    if (!dialogs.shown().isEmpty()) {
        std::fprintf(stderr, "opening the window showed %lld dialogs\n", qlonglong(dialogs.shown().size()));
        std::exit(1);
    }
    kestrelboxWindowSize = window->size();
    delete app; // and its window
    settle();
    return elapsed;
}

void makeDesigns()
{
    const QString installed = Paths::applicationsFolder() + QStringLiteral("/Sandvox.app/Contents/Designs");
    for (int i = 0; i < installedDesigns; ++i)
        TestFiles::makeDesign(
            installed, QStringLiteral("Installed %1.svxDesign").arg(i, 3, 10, QLatin1Char('0')));
    for (int i = 0; i < userDesigns; ++i)
        TestFiles::makeDesign(Paths::userDesignsFolder(), QStringLiteral("Mine %1.svxDesign").arg(i));
}

template<typename T> T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Times the first window of one kind in a fresh process; -1 when it failed.
qint64 freshRun(const char *kind)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--first"), QString::fromLatin1(kind), QString::number(kestrelboxWindowSize.width()),
            QString::number(kestrelboxWindowSize.height()) });
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return -1;
    bool ok = false;
    const qint64 elapsed = process.readAllStandardOutput().trimmed().toLongLong(&ok);
    return ok ? elapsed : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    FileTypes1::buildFileTypes();
    KestrelboxApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 25;

    if (!QDir::homePath().contains(QStringLiteral("kestrelbox-test"))) {
        std::fprintf(stderr, "run this under tests/isolated.sh: it writes designs into the home folder\n");
        return 1;
    }
    ScriptedDialogs dialogs;
    setDialogs(&dialogs);

    if (argc == 5 && qstrcmp(argv[1], "--first") == 0) {
        kestrelboxWindowSize = QSize(std::atoi(argv[3]), std::atoi(argv[4]));
        const qint64 elapsed = qstrcmp(argv[2], "main") == 0 ? kestrelboxWindow(dialogs) : furnishedWindow();
        setDialogs(nullptr);
        std::printf("%lld\n", qlonglong(elapsed));
        return 0;
    }

    makeDesigns();

    // The first round pays for fonts, styles, icons and pictures loaded once
    // per process; it is reported but not counted.
    const qint64 firstKestrelbox = kestrelboxWindow(dialogs);
    const qint64 firstBare = bareWindow();
    furnishedWindow();

    qint64 bestBare = std::numeric_limits<qint64>::max();
    qint64 bestKestrelbox = std::numeric_limits<qint64>::max();
    qint64 bestFurnished = std::numeric_limits<qint64>::max();
    for (int run = 0; run < runs; ++run) {
        bestBare = std::min(bestBare, bareWindow());
        bestFurnished = std::min(bestFurnished, furnishedWindow());
        bestKestrelbox = std::min(bestKestrelbox, kestrelboxWindow(dialogs));
    }
    setDialogs(nullptr);

    // Fresh processes, taking turns so that a change in the machine's load
    // falls on both kinds alike.
    std::vector<qint64> freshKestrelbox;
    std::vector<qint64> freshFurnished;
    std::vector<double> freshRatios;
    for (int run = 0; run < freshRuns; ++run) {
        const bool mainFirst = run % 2 == 0;
        const qint64 one = freshRun(mainFirst ? "main" : "furnished");
        const qint64 other = freshRun(mainFirst ? "furnished" : "main");
        if (one < 0 || other < 0) {
            std::fprintf(stderr, "a fresh run failed\n");
            return 1;
        }
        freshKestrelbox.push_back(mainFirst ? one : other);
        freshFurnished.push_back(mainFirst ? other : one);
        freshRatios.push_back(double(freshKestrelbox.back()) / double(freshFurnished.back()));
    }
    const qint64 firstRunKestrelbox = median(freshKestrelbox);
    const qint64 firstRunFurnished = median(freshFurnished);

    std::printf("window %dx%d, best of %d runs (first runs: main window %.1f ms, bare window %.1f ms)\n",
        kestrelboxWindowSize.width(), kestrelboxWindowSize.height(), runs, firstKestrelbox / 1e6,
        firstBare / 1e6);
    std::printf("open window, %d designs: %.1f ms; bare window: %.1f ms; ratio %.2f\n",
        installedDesigns + userDesigns, bestKestrelbox / 1e6, bestBare / 1e6,
        double(bestKestrelbox) / double(bestBare));
    const double bestRatio = double(bestKestrelbox) / double(bestFurnished);
    std::printf("same furniture in plain Qt (menu bar, 10-button toolbar, lists of %d and %d rows): %.1f ms; "
                "main window ratio to it %.2f (target <= 1.2)%s\n",
        installedDesigns, userDesigns, bestFurnished / 1e6, bestRatio, bestRatio <= 1.2 ? "" : "  MISSED");
    const double firstRatio = median(freshRatios);
    std::printf("first run of a fresh process, median of %d: main window %.1f ms; same furniture in plain Qt "
                "%.1f ms; median ratio of the pairs %.2f (target <= 1.2)%s\n",
        freshRuns, firstRunKestrelbox / 1e6, firstRunFurnished / 1e6, firstRatio,
        firstRatio <= 1.2 ? "" : "  MISSED");
    return 0;
}
