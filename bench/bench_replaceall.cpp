// Replace All on a 10 MiB text with 100,000 matches, against sed doing the
// same on a file, measured in the same run. The program's side includes
// putting the result into a real text view, as the find window does.
//
//   bench_replaceall [runs]

#include "find/rules/TextReplace.h"
#include "textview/TextFileCodec.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <tuple>

namespace {

constexpr int matchCount = 100'000;
constexpr qsizetype textSize = 10 * 1024 * 1024;

// One match per line in changing case, lines padded to reach textSize.
QString buildText()
{
    const QString cases[]
        = { QStringLiteral("word"), QStringLiteral("Word"), QStringLiteral("WORD"), QStringLiteral("wOrD") };
    // Ceiling division gives each line its length: (10,485,760 + 99,999) / 100,000 = 105
    // characters, so 100,000 lines reach at least textSize.
    const qsizetype lineSize = (textSize + matchCount - 1) / matchCount;
    const QString filler = QStringLiteral("lorem ipsum dolor sit amet, consectetur adipiscing elit; ");
    QString text;
    // The finished text is 100,000 × 105 = 10,500,000 characters, under textSize + lineSize, so
    // appending never reallocates.
    text.reserve(textSize + lineSize);
    for (int i = 0; i < matchCount; ++i) {
        // cases[i % 4] cycles four casings of "word", so only a case-insensitive search finds all
        // 100,000; the prefix and filler hold no other "word".
        QString line
            = QStringLiteral("p.c%1 { content: \"").arg(i) + cases[i % 4] + QStringLiteral("\" } /* ");
        while (line.size() < lineSize - 4)
            line += filler.left(lineSize - 4 - line.size());
        text += line + QStringLiteral(" */\n");
    }
    return text;
}

// Best of several runs, in milliseconds; setup is not timed.
double best(
    int runs, const std::function<void()> &work, const std::function<void()> &setup = [] {})
{
    // Larger than any measured time, so the first run always sets fastest.
    double fastest = 1e300;
    for (int i = 0; i < runs; ++i) {
        setup();
        QElapsedTimer timer;
        timer.start();
        work();
        fastest = std::min(fastest, timer.nsecsElapsed() / 1e6);
    }
    return fastest;
}

void showInView(QPlainTextEdit &view, const QString &text)
{
    view.setPlainText(text);
    // Until the view holds the whole text and has laid out what it shows.
    while (view.document()->characterCount() != text.size() + 1)
        QCoreApplication::processEvents();
    // One more pass lets layout and painting of the visible part finish.
    QCoreApplication::processEvents();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Truncate drops any longer earlier content; a short write counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char **argv)
{
    // Runs without a display unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for a non-number, which max raises to 1 run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;

    const QString text = buildText();
    const QByteArray bytes = text.toUtf8();
    const QString find = QStringLiteral("word"), replacement = QStringLiteral("other");
    // The reference every other result is checked against: sed's file, the view, and each
    // replaceAll size.
    const QString expected = replaceAll(text, find, replacement);
    std::printf("text: %.1f MiB, %d matches, best of %d runs\n", bytes.size() / 1048576.0, matchCount, runs);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.css"));
    bool sedOk = true;
    // sed -i rewrites the file in place, so the untimed setup writes the original bytes back
    // before each run; sedOk stays false once any write or sed run fails.
    const double sed = best(
        runs,
        [&] {
            QProcess process;
            process.start(
                QStringLiteral("sed"), { QStringLiteral("-i"), QStringLiteral("s/word/other/gI"), path });
            sedOk = sedOk && process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
                && process.exitCode() == 0;
        },
        [&] { sedOk = sedOk && writeFile(path, bytes); });
    QFile result(path);
    // Compares what the last sed run left on disk with replaceAll's result, byte for byte.
    if (!sedOk || !result.open(QIODevice::ReadOnly) || result.readAll() != expected.toUtf8()) {
        std::fprintf(stderr, "sed failed or gave another result than replaceAll\n");
        return 1;
    }

    QPlainTextEdit view;
    view.resize(800, 600);
    view.show();
    const double replaceOnly = best(runs, [&] {
        // Using the result's size keeps the call's output checked; a wrong length stops the
        // program.
        if (replaceAll(text, find, replacement).size() != expected.size())
            std::abort();
    });
    const double qtReplace = best(runs, [&] {
        // The copy shares text's data until replace writes, so each run starts from the original
        // and the copying is part of the time.
        QString copy = text;
        copy.replace(find, replacement, Qt::CaseInsensitive);
    });
    // Used as setup so every timed run starts from a view holding the original text.
    const auto showOriginal = [&] {
        showInView(view, text);
    };
    const double toPlain = best(
        runs, [&] { std::ignore = view.toPlainText(); }, showOriginal);
    const double viewOnly = best(
        runs, [&] { showInView(view, expected); }, showOriginal);
    // The whole path the find window takes: read the view, replace, put the result back and wait
    // until shown.
    const double whole = best(
        runs, [&] { showInView(view, replaceAll(view.toPlainText(), find, replacement)); }, showOriginal);
    if (view.toPlainText() != expected) {
        std::fprintf(stderr, "the view does not hold the replaced text\n");
        return 1;
    }

    std::printf("(a) sed -i s/word/other/gI:                         %8.1f ms\n", sed);
    std::printf("(b) toPlainText + replaceAll + setPlainText:        %8.1f ms\n", whole);
    std::printf("    of which toPlainText:                           %8.1f ms\n", toPlain);
    std::printf("             replaceAll:                            %8.1f ms\n", replaceOnly);
    std::printf("             setPlainText until shown:              %8.1f ms\n", viewOnly);
    std::printf("    QString::replace instead of replaceAll:         %8.1f ms\n", qtReplace);
    std::printf("ratio (b) / (a): %.2f (target <= 3)\n", whole / sed);

    // Many more matches: one pass stays linear where QString::replace moves
    // the tail once per batch of matches.
    const QString dense = QStringLiteral("Word ab ").repeated(textSize / 8);
    // "Word ab " is 8 characters, repeated 1,310,720 times, one match every 8 characters.
    const double denseOurs = best(runs, [&] { std::ignore = replaceAll(dense, find, QStringLiteral("w")); });
    const double denseQt = best(runs, [&] {
        QString copy = dense;
        copy.replace(find, QStringLiteral("w"), Qt::CaseInsensitive);
    });
    std::printf("%lld matches: replaceAll %.1f ms, QString::replace %.1f ms (%.1f x)\n",
        static_cast<long long>(textSize / 8), denseOurs, denseQt, denseQt / denseOurs);

    // The text view's size limit: loading a file at the limit and showing it.
    const qsizetype limit = TextFileCodec::defaultSizeLimit;
    const QString limitPath = dir.filePath(QStringLiteral("limit.css"));
    // Writes the first limit bytes of the 10 MiB text; a limit above its size writes it whole.
    if (!writeFile(limitPath, bytes.left(limit)))
        return 1;
    const double load = best(runs, [&] { showInView(view, TextFileCodec::load(limitPath).text); });
    std::printf("load + show a file at the size limit (%lld MiB): %.1f ms (%.2f x sed above)\n",
        static_cast<long long>(limit / 1048576), load, load / sed);
    return 0;
}
