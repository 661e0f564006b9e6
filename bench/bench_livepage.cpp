// The Page view's figures, each against a baseline measured in the same run:
// - keystroke to restyled page: the median and worst of 50 edits of a
//   2,000-rule style sheet, against the median of 20 full reloads of the same
//   page, half taken before the edits and half after (targets: median at most
//   100 ms and at most half the reload); waits wake on the page's answers,
//   not on a polling interval;
// - the first show of the page (the engine's module loaded and started, the
//   page drawn), in a fresh process;
// - start-up of the main window with the page view built but unused, against
//   the same binary with the engine's module absent, in 25 pairs of fresh
//   processes whose order alternates, before any engine runs in this one; the
//   figure is the median of the pairs' ratios (target: at most 1.05).
//
// Run it in a throwaway home (tests/isolated.sh):
//
//   bench_livepage [edits]              (50 or more)
//   bench_livepage --first-show DESIGN    (one fresh first show)
//   bench_livepage --start                (one fresh start-up of the window)

#include "PageFixtures.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "app/App.h"
#include "app/Globals.h"
#include "app/KestrelboxApplication.h"
#include "mainwindow/Window1.h"
#include "pageview/PageEngineLoader.h"
#include "pageview/PageSurface.h"
#include "platform/Dialogs.h"
#include "prefs/FileTypes1.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

constexpr int rules = 2000;
constexpr int freshPairs = 25;
constexpr int reloadRounds = 20;

// Waits until condition holds, woken by the events that can make it hold
// (the page's answers) rather than by a polling interval, so that neither
// side of a ratio carries a wait of the harness's own; false past seconds.
bool waitUntil(const std::function<bool()> &condition, int seconds = 30)
{
    const QDeadlineTimer deadline(seconds * 1000);
    QTimer wake; // so that the deadline is seen when nothing else happens
    wake.start(50);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

QVariant evaluate(PageSurface *surface, const QString &script)
{
    auto result = std::make_shared<std::optional<QVariant>>();
    surface->runScript(script, [result](const QVariant &value) { *result = value; });
    if (!waitUntil([result] { return result->has_value(); }))
        return {};
    return **result;
}

template<typename T> T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString styleSheet(int edit)
{
    QString css;
    css.reserve(rules * 60);
    for (int i = 0; i < rules; ++i)
        css += QStringLiteral(".rule-%1 > p { color: #%2; margin: %3px; }\n")
                   .arg(i)
                   .arg(i % 4096, 3, 16, QLatin1Char('0'))
                   .arg(i % 17);
    css += QStringLiteral("body { background: rgb(%1, 20, 30); }\n").arg(edit % 256);
    return css;
}

QString makeDesign()
{
    const QString design = QDir::homePath() + QStringLiteral("/Bench.svxDesign");
    QString html = QStringLiteral(
        "<!DOCTYPE html><html><head><link rel=\"stylesheet\" href=\"main.css\"></head><body>");
    for (int i = 0; i < 200; ++i)
        html += QStringLiteral("<div class=\"rule-%1\"><p>Paragraph %1 of the bench page.</p></div>")
                    .arg(i * 10);
    html += QStringLiteral("</body></html>");
    if (!TestFiles::write(design + QStringLiteral("/main.css"), styleSheet(0).toUtf8())
        || !TestFiles::write(design + QStringLiteral("/preview.html"), html.toUtf8())) {
        std::fprintf(stderr, "the bench design could not be made\n");
        std::exit(1);
    }
    return design;
}

struct Page {
    std::unique_ptr<QWidget> host;
    PageSurface *surface = nullptr;
    int loads = 0;
    int restyles = 0;
};

// Makes the page and shows design in it; the time taken, or exits.
qint64 showPage(Page &page, const QString &design)
{
    QElapsedTimer timer;
    timer.start();
    QString why;
    PageEngine *engine = PageEngineLoader::engine(&why);
    if (!engine) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        std::exit(1);
    }
    page.host = std::make_unique<QWidget>();
    page.host->resize(1000, 700);
    page.surface = engine->createSurface(page.host.get());
    page.surface->widget()->setGeometry(0, 0, 1000, 700);
    PageSurface::Listener listener;
    listener.loaded = [&page](bool) {
        ++page.loads;
    };
    listener.restyled = [&page] {
        ++page.restyles;
    };
    page.surface->setListener(listener);
    page.host->show();
    page.surface->setDesign(design);
    if (!waitUntil([&] { return page.loads > 0; }, 60)) {
        std::fprintf(stderr, "the page never loaded\n");
        std::exit(1);
    }
    return timer.nsecsElapsed();
}

QString background(Page &page)
{
    return evaluate(page.surface, QStringLiteral("getComputedStyle(document.body).backgroundColor"))
        .toString();
}

qint64 freshRun(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return -1;
    bool ok = false;
    const qint64 elapsed = process.readAllStandardOutput().trimmed().toLongLong(&ok);
    return ok ? elapsed : -1;
}

// The main window opened and shown, as at start-up.
qint64 startWindow()
{
    ScriptedDialogs dialogs;
    setDialogs(&dialogs);
    QElapsedTimer timer;
    timer.start();
    auto *app = new App;
    app->Event_Open();
    Window1 *window = app->mainWindow();
    if (!window || !waitUntil([window] { return window->isVisible(); })) {
        std::fprintf(stderr, "no main window\n");
        std::exit(1);
    }
    QCoreApplication::processEvents();
    const qint64 elapsed = timer.nsecsElapsed();
    delete app;
    setDialogs(nullptr);
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The build machines run the benchmarks as root, where Chromium will not
    // start with its sandbox on: off for this bench's own pages only (the
    // program never turns it off).
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const bool start = argc == 2 && qstrcmp(argv[1], "--start") == 0;
    // As the program does: asked before the application object, when the
    // page view is there to use it.
    if (!start || PageEngineLoader::builtIn())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    FileTypes1::buildFileTypes();
    KestrelboxApplication application(argc, argv);
    if (!QDir::homePath().contains(QStringLiteral("kestrelbox-test"))) {
        std::fprintf(stderr, "run this under tests/isolated.sh: it writes a design into the home folder\n");
        return 1;
    }
    if (start) {
        std::printf("%lld\n", qlonglong(startWindow()));
        return 0;
    }
    if (argc == 3 && qstrcmp(argv[1], "--first-show") == 0) {
        Page page;
        std::printf("%lld\n", qlonglong(showPage(page, QString::fromLocal8Bit(argv[2]))));
        return 0;
    }
    // Never fewer than 50: the first edit after a load carries the whole
    // text, and weighs on the median of a few.
    const int edits = argc > 1 ? std::max(50, std::atoi(argv[1])) : 50;
    const QString design = makeDesign();

    // Start-up: the same binary with and without the engine's module there,
    // measured first, while no engine runs in this process (its renderers'
    // work would fall on the fresh processes' time unevenly).
    QProcessEnvironment without = QProcessEnvironment::systemEnvironment();
    without.insert(QStringLiteral("KESTRELBOX_PAGE_ENGINE"), QDir::homePath() + QStringLiteral("/absent.so"));
    std::vector<double> ratios;
    std::vector<qint64> withTimes;
    std::vector<qint64> withoutTimes;
    for (int pair = 0; pair < freshPairs; ++pair) {
        qint64 with = 0;
        qint64 plain = 0;
        if (pair % 2 == 0) {
            with = freshRun({ QStringLiteral("--start") }, QProcessEnvironment::systemEnvironment());
            plain = freshRun({ QStringLiteral("--start") }, without);
        } else {
            plain = freshRun({ QStringLiteral("--start") }, without);
            with = freshRun({ QStringLiteral("--start") }, QProcessEnvironment::systemEnvironment());
        }
        if (with <= 0 || plain <= 0) {
            std::fprintf(stderr, "a start-up run failed\n");
            return 1;
        }
        withTimes.push_back(with);
        withoutTimes.push_back(plain);
        ratios.push_back(double(with) / double(plain));
    }
    const double startRatio = median(ratios);
    std::printf("start-up of the window, page view built but unused: %.1f ms; engine module absent: %.1f ms; "
                "median ratio of %d pairs %.3f (target <= 1.05)%s\n",
        median(withTimes) / 1e6, median(withoutTimes) / 1e6, freshPairs, startRatio,
        startRatio <= 1.05 ? "" : "  MISSED");

    const qint64 firstShow
        = freshRun({ QStringLiteral("--first-show"), design }, QProcessEnvironment::systemEnvironment());

    Page page;
    showPage(page, design);
    // Full reloads of the same page, half before the edits and half after,
    // so that both sides of the ratio see the machine alike.
    std::vector<qint64> reloads;
    const auto measureReloads = [&page, &reloads](int count) {
        for (int i = 0; i < count; ++i) {
            QElapsedTimer timer;
            timer.start();
            const int before = page.loads;
            page.surface->runScript(QStringLiteral("location.reload(), 1"), nullptr);
            if (!waitUntil([&] { return page.loads > before; }))
                return false;
            reloads.push_back(timer.nsecsElapsed());
        }
        return true;
    };
    if (!measureReloads(reloadRounds / 2)) {
        std::fprintf(stderr, "the page never reloaded\n");
        return 1;
    }
    const QString sheet = design + QStringLiteral("/main.css");
    std::vector<qint64> latencies;
    for (int edit = 1; edit <= edits; ++edit) {
        const QString expected = QStringLiteral("rgb(%1, 20, 30)").arg(edit % 256);
        // The text as the text view holds it; making it is the bench's work.
        const QString text = styleSheet(edit);
        QElapsedTimer timer;
        timer.start();
        const int before = page.restyles;
        page.surface->setLiveText(sheet, text);
        if (!waitUntil([&] { return page.restyles > before; }) || background(page) != expected) {
            std::fprintf(stderr, "edit %d never restyled the page\n", edit);
            return 1;
        }
        latencies.push_back(timer.nsecsElapsed());
    }
    if (!measureReloads(reloadRounds - reloadRounds / 2)) {
        std::fprintf(stderr, "the page never reloaded\n");
        return 1;
    }
    const qint64 latency = median(latencies);
    const qint64 worst = *std::max_element(latencies.begin(), latencies.end());
    const qint64 reload = median(reloads);
    const double ratio = double(latency) / double(reload);
    std::printf(
        "keystroke to restyled page, %d edits of a %d-rule style sheet: median %.1f ms, worst %.1f ms%s\n",
        edits, rules, latency / 1e6, worst / 1e6, latency <= 100'000'000 ? "" : "  MISSED");
    std::printf("full reload of the same page, median of %d: %.1f ms; ratio %.2f (target <= 0.5)%s\n",
        reloadRounds, reload / 1e6, ratio, ratio <= 0.5 ? "" : "  MISSED");
    std::printf("first show of the page in a fresh process (engine started): %.1f ms\n", firstShow / 1e6);

    return 0;
}
