// The cost of the designs' history on a design of 3,000 files and 200 MiB,
// each measured against a baseline of the same run:
// - writing back a 10 KiB style sheet with the history on, against the same
//   write with it off, on the window's thread (target 1.2 or less), and the
//   time its recording then takes in the background;
// - recording a duplicate's first version, against the copy itself (target:
//   0.5 or less extra), of a design without history and of one with it;
// - listing the versions of a file that has 1,000 of them (target 100 ms);
// - comparing two 10 MiB style sheets, as the history window does away from
//   its thread (target 1 s).
// Prints each figure and ratio.

#include "history/ChangeScope.h"
#include "history/DesignHistory.h"
#include "history/HistoryStore.h"
#include "historyview/Comparison.h"
#include "operations/rules/TreeCopy.h"
#include "platform/rules/AtomicFile.h"

#include "HistoryFixtures.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace {

constexpr int folderCount = 40;
constexpr int filesPerFolder = 75; // 3,000 files
constexpr qint64 totalBytes = 200LL * 1024 * 1024;
constexpr int writes = 20;

void makeDesign(const QString &design)
{
    TestFiles::makeDesign(QFileInfo(design).absolutePath(), QFileInfo(design).fileName());
    const int files = folderCount * filesPerFolder;
    const qint64 each = totalBytes / files;
    for (int i = 0; i < files; ++i) {
        TestFiles::write(QStringLiteral("%1/folder%2/file%3.png").arg(design).arg(i % folderCount).arg(i),
            HistoryFixtures::noise(each, quint32(i)));
    }
    // A design as a user has it: its files were written a while ago, not in
    // the last moments, which any history would read again to be sure.
    const struct timespec earlier[2] = { { time(nullptr) - 86400, 0 }, { time(nullptr) - 86400, 0 } };
    QDirIterator item(
        design, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (item.hasNext())
        utimensat(AT_FDCWD, QFile::encodeName(item.next()).constData(), earlier, AT_SYMLINK_NOFOLLOW);
}

QByteArray styleSheet(int round)
{
    QByteArray text;
    while (text.size() < 10 * 1024)
        text += "p.note" + QByteArray::number(round) + " { margin: 0 auto; color: #333; }\n";
    return text;
}

struct WriteBacks {
    double window = 0; // ms each, on the caller's thread
    double recording = 0; // ms each, in the background
};

// Each write-back as the window makes it, timed on its thread; the
// recording it leaves to the background is timed apart, before the next
// write-back (a designer does not write back twenty times a second).
WriteBacks writeBacks(DesignHistory &designs, const QString &sheet, bool history)
{
    WriteBacks total;
    for (int round = 0; round < writes; ++round) {
        QElapsedTimer timer;
        timer.start();
        std::optional<ChangeScope> scope;
        if (history) {
            scope.emplace(designs, QStringLiteral("Text Edit"), ChangeScope::Undo::NotOffered);
            scope->keep(sheet);
        }
        writeFileAtomically(sheet, styleSheet(round + (history ? 1000 : 0)));
        if (scope)
            scope->commit(sheet, sheet);
        total.window += double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        designs.recorder().waitForRecordings();
        total.recording += double(timer.nsecsElapsed()) / 1e6;
    }
    total.window /= writes;
    total.recording /= writes;
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Names given on the command line (duplicate, write-back, listing,
    // comparing) run only those measures.
    // A number (how many runs, which every benchmark is given) names none.
    QStringList only = app.arguments().mid(1);
    only.removeIf([](const QString &argument) {
        bool number = false;
        argument.toInt(&number);
        return number;
    });
    const auto wanted = [&only](const char *name) {
        return only.isEmpty() || only.contains(QLatin1String(name));
    };
    QTemporaryDir folder;
    const QString design = folder.filePath(QStringLiteral("Big.svxDesign"));
    const QString store = folder.filePath(QStringLiteral("history"));
    std::printf("Making a design of 3,000 files and 200 MiB…\n");
    makeDesign(design);
    DesignHistory history(store);

    // Recording a duplicate's first version, against the copy: of a design
    // with no history yet (every file read and stored), then of one whose
    // history is up to date (its stored files shared).
    const auto duplicate = [&](const QString &name, const char *what) {
        const QString copy = folder.filePath(name);
        QElapsedTimer timer;
        timer.start();
        TreeCopy::copyItem(design, copy);
        const double copyMs = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        const HistoryStore::Result copied
            = history.recorder().store()->recordCopy(design, copy, QStringLiteral("Duplicate"));
        const double recordMs = double(timer.nsecsElapsed()) / 1e6;
        std::printf(
            "duplicate of a design %s: copy %.0f ms, first version %.0f ms, extra %.2f× (target ≤ 0.5)%s\n",
            what, copyMs, recordMs, recordMs / copyMs, copied.ok ? "" : " FAILED");
    };
    if (wanted("duplicate"))
        duplicate(QStringLiteral("Big copy.svxDesign"), "without history");
    history.recorder().store()->record(design, QStringLiteral("First"));
    if (wanted("duplicate"))
        duplicate(QStringLiteral("Big copy 2.svxDesign"), "with its history");

    // Write-backs of a style sheet, the design recorded once already.
    const QString sheet = design + QStringLiteral("/main.css");
    if (wanted("write-back")) {
        // Alternately off and on, so that both see the same machine.
        WriteBacks off;
        WriteBacks on;
        for (int pass = 0; pass < 3; ++pass) {
            const WriteBacks offPass = writeBacks(history, sheet, false);
            const WriteBacks onPass = writeBacks(history, sheet, true);
            off.window += offPass.window / 3;
            on.window += onPass.window / 3;
            on.recording += onPass.recording / 3;
        }
        std::printf(
            "write-back of 10 KiB on the window's thread: history off %.2f ms, on %.2f ms, ratio %.2f× "
            "(target ≤ 1.2); its recording, in the background: %.2f ms\n",
            off.window, on.window, on.window / off.window, on.recording);
    }

    // A file with 1,000 versions.
    QElapsedTimer timer;
    if (wanted("listing")) {
        const QString small = TestFiles::makeDesign(
            folder.filePath(QStringLiteral("small")), QStringLiteral("Small.svxDesign"));
        const HistoryStore history(store);
        for (int round = 0; round < 1000; ++round) {
            TestFiles::write(small + QStringLiteral("/main.css"), styleSheet(round));
            history.record(small, QStringLiteral("Text Edit"));
        }
        timer.start();
        const qsizetype listed = history.versions(small, "main.css").size();
        std::printf("listing %lld versions of a file: %.1f ms (target ≤ 100)\n",
            static_cast<long long>(listed), double(timer.nsecsElapsed()) / 1e6);
    }

    // Two style sheets of 10 MiB that differ here and there.
    if (!wanted("comparing"))
        return 0;
    QByteArray left;
    QByteArray right;
    for (int line = 0; left.size() < 10 * 1024 * 1024; ++line) {
        const QByteArray text = ".rule" + QByteArray::number(line) + " { padding: "
            + QByteArray::number(line % 17) + "px; color: #" + QByteArray::number(line % 4096, 16) + "; }\n";
        left += text;
        right += line % 500 == 0 ? ".changed" + text : text;
    }
    timer.restart();
    const Comparison comparison = Comparison::make(left, right);
    std::printf("comparing two 10 MiB style sheets: %.0f ms, %zu changed blocks (target ≤ 1000)\n",
        double(timer.nsecsElapsed()) / 1e6, comparison.blocks.size());
    return 0;
}
