// Opening a folder of 10,000 files in a design list, against a bare read of the
// same folder. Prints both times and their ratio; the target is 2.0 or less.

#include "designs/FileLister.h"

#include "TestFiles.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

constexpr int fileCount = 10000;
constexpr int runs = 7;

// A big folder's rows arrive over several turns of the event loop.
void waitForRows(FileLister &list)
{
    while (list.isListing())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void makeFolder(const QString &folder)
{
    const char *stems[] = { "img", "Page ", "style-", "script", "notes_", "Info" };
    const char *extensions[] = { "png", "html", "css", "js", "txt", "plist" };
    for (int i = 0; i < fileCount; ++i) {
        const int kind = i % 6;
        const QString name = QStringLiteral("%1%2.%3")
                                 .arg(QLatin1String(stems[(i / 6) % 6]))
                                 .arg(i)
                                 .arg(QLatin1String(extensions[kind]));
        TestFiles::write(folder + QLatin1Char('/') + name, "x");
    }
}

// What any listing of the folder must do at least: read every entry's type
// and size.
qint64 bareEnumeration(const QString &folder, qint64 &checksum)
{
    QElapsedTimer timer;
    timer.start();
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo info = entries.fileInfo();
        checksum += info.isDir() ? 1 : info.size();
    }
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/Big.svxDesign");
    makeFolder(folder);

    FileLister list;
    list.resize(337, 275);
    list.show();
    list.listfiles(root.path(), -1);
    // Loads the MIME database and draws the icons once, as a running program has.
    list.setExpanded(0, true);
    waitForRows(list);
    list.setExpanded(0, false);

    qint64 checksum = 0;
    qint64 bestBare = std::numeric_limits<qint64>::max();
    qint64 bestExpand = std::numeric_limits<qint64>::max();
    qint64 bestLaidOut = std::numeric_limits<qint64>::max();
    for (int run = 0; run < runs; ++run) {
        bestBare = std::min(bestBare, bareEnumeration(folder, checksum));

        QElapsedTimer timer;
        timer.start();
        list.setExpanded(0, true);
        waitForRows(list);
        const qint64 expanded = timer.nsecsElapsed();
        QCoreApplication::processEvents();
        const qint64 laidOut = timer.nsecsElapsed();
        if (list.rowCount() != fileCount + 1) {
            std::fprintf(stderr, "expected %d rows, got %d\n", fileCount + 1, list.rowCount());
            return 1;
        }
        bestExpand = std::min(bestExpand, expanded);
        bestLaidOut = std::min(bestLaidOut, laidOut);
        list.setExpanded(0, false);
        QCoreApplication::processEvents();
    }

    std::printf("folder of %d files, best of %d runs (checksum %lld)\n", fileCount, runs,
        static_cast<long long>(checksum));
    std::printf("baseline: bare enumeration (type and size)  %8.2f ms\n", bestBare / 1e6);
    std::printf("expanding the folder row until rows exist   %8.2f ms  ratio %.2f (target <= 2.0)\n",
        bestExpand / 1e6, double(bestExpand) / double(bestBare));
    std::printf("expanding and laying out the list           %8.2f ms  ratio %.2f\n", bestLaidOut / 1e6,
        double(bestLaidOut) / double(bestBare));
    return 0;
}
