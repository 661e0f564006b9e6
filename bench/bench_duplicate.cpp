// Duplicating a design of 200 MiB in a few thousand files (the tree copy and
// the Info.plist rewrite), against "cp -R" of the same tree in the same run.
// Prints both times and their ratio; the target is 1.2 or less.

#include "operations/PlistFile.h"
#include "operations/rules/TreeCopy.h"

#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

constexpr int folderCount = 40;
constexpr int filesPerFolder = 75; // 3,000 files
constexpr qint64 totalBytes = 200LL * 1024 * 1024;
constexpr int runs = 3;

void makeDesign(const QString &design)
{
    TestFiles::write(design + QStringLiteral("/Info.plist"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "\t<key>title</key>\n\t<string>Big</string>\n</dict>\n</plist>\n");
    const int files = folderCount * filesPerFolder;
    // Sizes vary from a few hundred bytes to a few hundred KiB, as pictures,
    // style sheets and scripts do; together they make totalBytes.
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
        TestFiles::write(path, QByteArray(size, char('a' + i % 26)));
    }
}

qint64 duplicate(const QString &source, const QString &copy)
{
    QElapsedTimer timer;
    timer.start();
    const TreeCopy::Result result = TreeCopy::copyItem(source, copy);
    if (!result.ok) {
        std::fprintf(stderr, "copy failed: %s\n", qPrintable(result.error));
        std::exit(1);
    }
    PlistFile::doPlist(copy, QStringLiteral("Big"), QStringLiteral("Big copy"));
    return timer.nsecsElapsed();
}

qint64 copyWithCp(const QString &source, const QString &copy)
{
    QElapsedTimer timer;
    timer.start();
    const int status = QProcess::execute(QStringLiteral("cp"), { QStringLiteral("-R"), source, copy });
    if (status != 0) {
        std::fprintf(stderr, "cp -R failed\n");
        std::exit(1);
    }
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir root;
    const QString source = root.path() + QStringLiteral("/Big.svxDesign");
    makeDesign(source);
    const TreeCopy::Totals totals = TreeCopy::measure(source);

    qint64 bestCp = std::numeric_limits<qint64>::max();
    qint64 bestDuplicate = std::numeric_limits<qint64>::max();
    for (int run = 0; run < runs; ++run) {
        // Alternating which goes first, so neither always meets a warmer cache.
        const QString cpCopy = root.path() + QStringLiteral("/cp.svxDesign");
        const QString ownCopy = root.path() + QStringLiteral("/Big copy.svxDesign");
        if (run % 2 == 0) {
            bestCp = std::min(bestCp, copyWithCp(source, cpCopy));
            bestDuplicate = std::min(bestDuplicate, duplicate(source, ownCopy));
        } else {
            bestDuplicate = std::min(bestDuplicate, duplicate(source, ownCopy));
            bestCp = std::min(bestCp, copyWithCp(source, cpCopy));
        }
        TreeCopy::removeTree(cpCopy);
        TreeCopy::removeTree(ownCopy);
    }

    const double ratio = double(bestDuplicate) / double(bestCp);
    std::printf("design: %lld files, %.0f MiB\n", totals.files, double(totals.bytes) / (1024.0 * 1024.0));
    std::printf("cp -R:     %8.1f ms\n", double(bestCp) / 1e6);
    std::printf("Duplicate: %8.1f ms\n", double(bestDuplicate) / 1e6);
    std::printf("ratio %.2f (target 1.20 or less)\n", ratio);
    return 0;
}
