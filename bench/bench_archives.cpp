// Installing a design from a 200 MiB .zip of 3,000 files, against
// "bsdtar -xf" of the same archive, and exporting the design to a .zip,
// against "bsdtar -a -cf", in the same run. Prints the best time of each
// over the runs (the first argument; 3 when none is given) and their ratios;
// the target is 1.3 or less for both.

#include "archives/ArchiveExport.h"
#include "archives/ArchiveInstall.h"
#include "operations/rules/TreeCopy.h"

#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

namespace {

constexpr int folderCount = 40;
constexpr int filesPerFolder = 75; // 3,000 files
constexpr qint64 totalBytes = 200LL * 1024 * 1024;

// Pictures are as good as incompressible; style sheets and scripts are text
// that compresses a few times over.
QByteArray content(int index, qint64 size, QRandomGenerator &random)
{
    QByteArray bytes(size, '\0');
    if (index % 3 == 0) {
        for (qint64 at = 0; at + 4 <= size; at += 4) {
            const quint32 value = random.generate();
            std::memcpy(bytes.data() + at, &value, 4);
        }
        return bytes;
    }
    static const char words[][12] = { "margin", "padding", "color", "#3a4b5c", "font", "border", "none",
        "function", "return", "var", "width", "height", "0.5em", "display" };
    qint64 at = 0;
    while (at < size) {
        const char *word = words[random.bounded(int(sizeof words / sizeof words[0]))];
        for (const char *c = word; *c && at < size; ++c)
            bytes[at++] = *c;
        if (at < size)
            bytes[at++] = random.bounded(8) == 0 ? '\n' : ' ';
    }
    return bytes;
}

void makeDesign(const QString &design)
{
    TestFiles::write(design + QStringLiteral("/Info.plist"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "\t<key>title</key>\n\t<string>Big</string>\n</dict>\n</plist>\n");
    QRandomGenerator random(17);
    const int files = folderCount * filesPerFolder;
    qint64 written = 0;
    for (int i = 0; i < files; ++i) {
        const qint64 weight = 1 + (i * 7919) % 97;
        qint64 size = totalBytes * weight / (files * 49);
        if (i == files - 1)
            size = std::max<qint64>(0, totalBytes - written);
        written += size;
        const QString path = QStringLiteral("%1/folder%2/file%3.%4")
                                 .arg(design)
                                 .arg(i % folderCount)
                                 .arg(i)
                                 .arg(QLatin1String(i % 3 == 0 ? "png"
                                         : i % 3 == 1          ? "css"
                                                               : "js"));
        TestFiles::write(path, content(i, size, random));
    }
}

void fail(const char *what, const QString &why = {})
{
    std::fprintf(stderr, "%s %s\n", what, qPrintable(why));
    std::exit(1);
}

qint64 timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed();
}

void bsdtar(const QStringList &arguments)
{
    if (QProcess::execute(QStringLiteral("bsdtar"), arguments) != 0)
        fail("bsdtar failed:", arguments.join(QLatin1Char(' ')));
}

struct Best {
    qint64 own = std::numeric_limits<qint64>::max();
    qint64 baseline = std::numeric_limits<qint64>::max();
    double ratio() const { return double(own) / double(baseline); }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    if (QStandardPaths::findExecutable(QStringLiteral("bsdtar")).isEmpty())
        fail("bsdtar is needed as the baseline (Debian: libarchive-tools, tools/install-deps.sh)");
    QTemporaryDir root;
    const QString source = root.path() + QStringLiteral("/Big.svxDesign");
    makeDesign(source);
    const TreeCopy::Totals totals = TreeCopy::measure(source);

    Best exporting, installing;
    const QString ownZip = root.path() + QStringLiteral("/own.zip");
    const QString bsdtarZip = root.path() + QStringLiteral("/bsdtar.zip");
    for (int run = 0; run < runs; ++run) {
        QFile::remove(bsdtarZip);
        const auto exportOwn = [&] {
            exporting.own = std::min(exporting.own, timed([&] {
                const auto result = ArchiveExport::exportDesign(source, ownZip);
                if (!result.ok)
                    fail("export failed:", result.error);
            }));
        };
        const auto exportBaseline = [&] {
            exporting.baseline = std::min(exporting.baseline, timed([&] {
                bsdtar({ QStringLiteral("-a"), QStringLiteral("-cf"), bsdtarZip, QStringLiteral("-C"),
                    root.path(), QStringLiteral("Big.svxDesign") });
            }));
        };
        // Alternating which goes first, so neither always meets a warmer cache.
        if (run % 2 == 0) {
            exportBaseline();
            exportOwn();
        } else {
            exportOwn();
            exportBaseline();
        }

        const QString ownFolder = root.path() + QStringLiteral("/installed");
        const QString bsdtarFolder = root.path() + QStringLiteral("/extracted");
        QDir().mkpath(ownFolder);
        QDir().mkpath(bsdtarFolder);
        const auto installOwn = [&] {
            installing.own = std::min(installing.own, timed([&] {
                const auto result = ArchiveInstall::install(ownZip, ownFolder);
                if (!result.ok)
                    fail("install failed:", result.error);
            }));
        };
        const auto installBaseline = [&] {
            installing.baseline = std::min(installing.baseline, timed([&] {
                bsdtar({ QStringLiteral("-xf"), ownZip, QStringLiteral("-C"), bsdtarFolder });
            }));
        };
        if (run % 2 == 0) {
            installBaseline();
            installOwn();
        } else {
            installOwn();
            installBaseline();
        }
        if (TreeCopy::measure(ownFolder + QStringLiteral("/Big.svxDesign")).bytes != totals.bytes)
            fail("the installed design is not whole");
        TreeCopy::removeTree(ownFolder);
        TreeCopy::removeTree(bsdtarFolder);
    }

    std::printf("design: %lld files, %.0f MiB; archive %.0f MiB; best of %d\n", totals.files,
        double(totals.bytes) / (1024.0 * 1024.0), double(QFileInfo(ownZip).size()) / (1024.0 * 1024.0), runs);
    std::printf("bsdtar -xf:      %8.1f ms\n", double(installing.baseline) / 1e6);
    std::printf("Install Design:  %8.1f ms\n", double(installing.own) / 1e6);
    std::printf("install ratio %.2f (target 1.30 or less)\n", installing.ratio());
    std::printf("bsdtar -a -cf:   %8.1f ms\n", double(exporting.baseline) / 1e6);
    std::printf("Export Design:   %8.1f ms\n", double(exporting.own) / 1e6);
    std::printf("export ratio %.2f (target 1.30 or less)\n", exporting.ratio());
    return 0;
}
