// What the right side of the main window costs when a row is selected, against
// baselines measured in the same run:
//
//  - a 6000 x 4000 JPEG until the preview is painted, against djpeg decoding
//    the same file at 1/8 scale (target: ratio 1.5 or less);
//  - a 10 MiB style sheet until the text view is painted, against a bare
//    QPlainTextEdit of the same size and settings given the same text
//    (target: 1.5 or less);
//  - a 2 MiB file on a single line against a 2 MiB file of 80-column lines,
//    both selected in the list (target: 3 or less).
//
// Run it in a throwaway home (tests/isolated.sh): it writes user designs there.
//
//   bench_preview [runs]

#include "ScriptedDialogs.h"
#include "app/App.h"
#include "app/Globals.h"
#include "app/KestrelboxApplication.h"
#include "designs/FileLister.h"
#include "mainwindow/PreviewCanvas.h"
#include "mainwindow/PreviewPicture.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"
#include "prefs/FileTypes1.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/TextSession.h"
#include "textview/TextView.h"

#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextBlock>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <utility>

namespace {

const QString designName = QStringLiteral("Bench.svxDesign");

[[noreturn]] void fail(const QString &why)
{
    std::fprintf(stderr, "%s\n", qPrintable(why));
    std::exit(1);
}

// Best of several runs, in nanoseconds; setup is not timed.
qint64 best(int runs, const std::function<qint64()> &timedRun)
{
    qint64 fastest = std::numeric_limits<qint64>::max();
    for (int i = 0; i < runs; ++i)
        fastest = std::min(fastest, timedRun());
    return fastest;
}

// Best of several runs of two measurements taken in turn, so that a change
// in the machine's load affects both alike.
std::pair<qint64, qint64> bestInTurn(
    int runs, const std::function<qint64()> &first, const std::function<qint64()> &second)
{
    qint64 bestFirst = std::numeric_limits<qint64>::max();
    qint64 bestSecond = std::numeric_limits<qint64>::max();
    for (int i = 0; i < runs; ++i) {
        bestFirst = std::min(bestFirst, first());
        bestSecond = std::min(bestSecond, second());
    }
    return { bestFirst, bestSecond };
}

void printRatio(const char *what, qint64 measured, const char *baselineName, qint64 baseline, double target)
{
    const double ratio = double(measured) / double(baseline);
    std::printf("%s: %.1f ms; %s: %.1f ms; ratio %.2f (target <= %.1f)%s\n", what, measured / 1e6,
        baselineName, baseline / 1e6, ratio, target, ratio <= target ? "" : "  MISSED");
}

// Notes when a widget has been painted.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
    }
    ~PaintWatch() override { m_widget->removeEventFilter(this); }

    void reset() { m_painted = false; }
    bool wait()
    {
        QElapsedTimer limit;
        limit.start();
        while (!m_painted) {
            if (limit.elapsed() > 60000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        return true;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    QWidget *m_widget;
    bool m_painted = false;
};

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// ---- Fixtures --------------------------------------------------------------

// Gradients, soft shapes and grain: enough detail that the JPEG is not trivial.
void writePhoto(const QString &path)
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 6000, 4000);
        sky.setColorAt(0, QColor(30, 80, 160));
        sky.setColorAt(0.5, QColor(240, 200, 120));
        sky.setColorAt(1, QColor(40, 90, 40));
        painter.fillRect(image.rect(), sky);
        painter.setRenderHint(QPainter::Antialiasing);
        QRandomGenerator shapes(7);
        for (int i = 0; i < 300; ++i) {
            QColor colour = QColor::fromHsv(shapes.bounded(360), 120 + shapes.bounded(120), 200, 90);
            painter.setBrush(colour);
            painter.setPen(Qt::NoPen);
            const int size = 50 + shapes.bounded(500);
            painter.drawEllipse(
                shapes.bounded(6000), shapes.bounded(4000), size, size / 2 + shapes.bounded(size));
        }
    }
    QRandomGenerator grain(42);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(grain.bounded(25u)) - 12;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + noise, 0, 255), std::clamp(qGreen(p) + noise, 0, 255),
                std::clamp(qBlue(p) + noise, 0, 255));
        }
    }
    if (!image.save(path, "JPG", 90))
        fail(QStringLiteral("could not write %1").arg(path));
}

// One rule of a realistic style sheet, varied by n, with a few non-ASCII
// characters in comments and font names; lines end in LF. Nested lines are
// indented with indent.
QString cssRule(int n, const QString &indent)
{
    static const char *const selectors[] = { "#main .entry", "body.home #sidebar li a", "h1.title",
        "#page-top .navigation ul li", ".pagelet .pagelet-body p", "#footer .copyright" };
    static const char *const properties[]
        = { "color: #%1;", "background: url(images/bg-%1.png) repeat-x;", "margin: %1px 0 0 4px;",
              "font: 12px/1.5 \"Lucida Grande\", \"Hiragino Kaku Gothic Pro\", \"\u30d2\u30e9\u30ae\u30ce\", "
              "sans-serif;",
              "border-bottom: 1px dotted #%1;", "padding: 0 %1px;" };
    QString rule;
    if (n % 10 == 0)
        rule += QStringLiteral("/* Section %1 \u2014 r\u00e9glages de la page */\n").arg(n);
    rule += QString::fromUtf8(selectors[n % 6]) + QStringLiteral(" .c%1 {\n").arg(n);
    for (int p = 0; p < 3 + n % 4; ++p) {
        const QString value = QString::number((n * 7919 + p * 104729) % 0xffffff, 16);
        rule += indent + QString::fromUtf8(properties[(n + p) % 6]).replace(QStringLiteral("%1"), value)
            + QLatin1Char('\n');
    }
    rule += QStringLiteral("}\n\n");
    return rule;
}

// Whole rules up to size bytes of UTF-8, padded with spaces on the last line.
QByteArray styleSheet(qsizetype size, const QString &indent = QStringLiteral("    "))
{
    QByteArray css;
    css.reserve(size + 1024);
    for (int n = 0;; ++n) {
        const QByteArray rule = cssRule(n, indent).toUtf8();
        if (css.size() + rule.size() > size)
            break;
        css += rule;
    }
    css.insert(css.size() - 1, QByteArray(size - css.size(), ' '));
    return css;
}

// The same kind of text as a minified style sheet: all on one line.
QString minified(qsizetype characters)
{
    QString flat;
    flat.reserve(characters + 1024);
    for (int n = 0; flat.size() < characters; ++n)
        flat += cssRule(n, QString()).remove(QLatin1Char('\n'));
    flat.truncate(characters);
    return flat;
}

// Cuts text to at most size bytes of UTF-8 without splitting a character.
QByteArray utf8Prefix(const QString &text, qsizetype size)
{
    QByteArray bytes = text.toUtf8();
    qsizetype end = std::min(size, bytes.size());
    while (end > 0 && end < bytes.size() && (uchar(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

QByteArray singleLine(qsizetype size)
{
    QByteArray line = utf8Prefix(minified(size), size - 1);
    line.append(QByteArray(size - 1 - line.size(), ' '));
    return line + '\n';
}

// 80 characters and a line end per line.
QByteArray shortLines(qsizetype size)
{
    const QString flat = minified(size);
    QString lines;
    lines.reserve(size + size / 80);
    for (qsizetype i = 0; lines.size() < size; i += 80) {
        lines += QStringView(flat).mid(i % (flat.size() - 80), 80);
        lines += QLatin1Char('\n');
    }
    QByteArray bytes = utf8Prefix(lines, size);
    bytes.truncate(bytes.lastIndexOf('\n') + 1);
    return bytes;
}

// ---- The window ------------------------------------------------------------

struct Rows {
    int design = -1;
    int smallCss = -1;
    QHash<QString, int> byName;
};

Rows expandDesign(Window1 *window)
{
    FileLister *list = window->ListBox2;
    Rows rows;
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->cellText(row, 0) == designName)
            rows.design = row;
    }
    if (rows.design < 0)
        fail(QStringLiteral("the design is not in the user list"));
    list->setExpanded(rows.design, true);
    for (int row = rows.design + 1; row < list->rowCount(); ++row)
        rows.byName.insert(list->cellText(row, 0), row);
    rows.smallCss = rows.byName.value(QStringLiteral("main.css"), -1);
    return rows;
}

int rowOf(const Rows &rows, const QString &name)
{
    const int row = rows.byName.value(name, -1);
    if (row < 0)
        fail(QStringLiteral("no row for %1").arg(name));
    return row;
}

// Selects a row as a click does and waits until target has been painted.
qint64 selectUntilPainted(Window1 *window, int row, QWidget *target)
{
    PaintWatch watch(target);
    QElapsedTimer timer;
    timer.start();
    window->ListBox2->setSelectedRow(row);
    if (!watch.wait())
        fail(QStringLiteral("never painted after selecting row %1").arg(row));
    return timer.nsecsElapsed();
}

// Something else is selected before each timed run, as when the user clicks
// from one item to the next.
void selectOther(Window1 *window, int row)
{
    window->ListBox2->setSelectedRow(row);
    settle();
}

// ---- Measurements ----------------------------------------------------------

void jpegPreview(Window1 *window, const Rows &rows, const QString &photo, int runs)
{
    const int row = rowOf(rows, QStringLiteral("photo.jpg"));
    const auto [program, djpeg] = bestInTurn(
        runs,
        [&] {
            selectOther(window, rows.design);
            const qint64 elapsed = selectUntilPainted(window, row, window->Canvas1);
            const Picture shown = window->Canvas1->picture();
            if (!shown || shown->width() > window->Canvas1->width() || shown->width() < 100)
                fail(QStringLiteral("the preview does not hold the scaled photo"));
            return elapsed;
        },
        [&] {
            QProcess process;
            QElapsedTimer timer;
            timer.start();
            process.start(QStringLiteral("djpeg"),
                { QStringLiteral("-scale"), QStringLiteral("1/8"), QStringLiteral("-outfile"),
                    QStringLiteral("/dev/null"), photo });
            if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
                || process.exitCode() != 0)
                fail(QStringLiteral("djpeg failed: %1")
                         .arg(QString::fromLocal8Bit(process.readAllStandardError())));
            return timer.nsecsElapsed();
        });

    const qint64 djpegFull = best(std::min(runs, 3), [&] {
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(
            QStringLiteral("djpeg"), { QStringLiteral("-outfile"), QStringLiteral("/dev/null"), photo });
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            fail(QStringLiteral("djpeg failed"));
        return timer.nsecsElapsed();
    });

    // Whether Qt's reader lets libjpeg scale while decoding: a scaled read
    // costs a fraction of a full one when it does.
    QSize scaledTo;
    const qint64 scaledRead = best(runs, [&] {
        QElapsedTimer timer;
        timer.start();
        const PreviewPicture picture = PreviewPicture::load(photo, window->Canvas1->size());
        const qint64 elapsed = timer.nsecsElapsed();
        scaledTo = picture.picture ? picture.picture->size() : QSize();
        return elapsed;
    });
    const qint64 fullRead = best(std::min(runs, 3), [&] {
        QElapsedTimer timer;
        timer.start();
        QImageReader reader(photo);
        const QImage image = reader.read();
        if (image.size() != QSize(6000, 4000))
            fail(QStringLiteral("full read failed"));
        return timer.nsecsElapsed();
    });

    std::printf("JPEG 6000x4000 (%.1f MiB), preview %dx%d:\n", QFileInfo(photo).size() / 1048576.0,
        window->Canvas1->width(), window->Canvas1->height());
    printRatio("  select until preview painted", program, "djpeg -scale 1/8 (process wall time)", djpeg, 1.5);
    std::printf("  PreviewPicture::load alone: %.1f ms to %dx%d; full-size QImageReader read: %.1f ms "
                "(%.1fx slower)\n",
        scaledRead / 1e6, scaledTo.width(), scaledTo.height(), fullRead / 1e6,
        double(fullRead) / double(scaledRead));
    std::printf("  djpeg at full size: %.1f ms (%.1fx its 1/8 time)\n", djpegFull / 1e6,
        double(djpegFull) / double(djpeg));
}

// Shows a file of the user list in the text view: something else is
// selected first, as when the user clicks from one file to the next.
qint64 selectText(Window1 *window, const Rows &rows, int row)
{
    selectOther(window, rows.smallCss);
    const qint64 elapsed = selectUntilPainted(window, row, window->EditField1->viewport());
    if (!window->EditField1->isVisible())
        fail(QStringLiteral("the text view is not shown"));
    return elapsed;
}

// The bare view is a plain QPlainTextEdit of the text view's size, wrapping
// at its width, given the file's text already in memory.
void largeStyleSheet(
    Window1 *window, const Rows &rows, const QString &name, const QByteArray &css, const char *what, int runs)
{
    const int row = rowOf(rows, name);
    const QString text = QString::fromUtf8(css);
    QPlainTextEdit bare;
    bare.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    bare.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bare.resize(window->EditField1->size());
    bare.show();
    settle();

    int characters = 0;
    bool readOnly = false;
    const auto [program, baseline] = bestInTurn(
        runs,
        [&] {
            const qint64 elapsed = selectText(window, rows, row);
            characters = window->EditField1->document()->characterCount() - 1;
            readOnly = window->EditField1->isReadOnly();
            return elapsed;
        },
        [&] {
            bare.setPlainText(QStringLiteral("body { color: #333; }\n"));
            settle();
            PaintWatch watch(bare.viewport());
            QElapsedTimer timer;
            timer.start();
            bare.setPlainText(text);
            if (!watch.wait())
                fail(QStringLiteral("the bare view was never painted"));
            const qint64 elapsed = timer.nsecsElapsed();
            if (bare.document()->characterCount() != text.size() + 1)
                fail(QStringLiteral("the bare view does not hold the whole text"));
            return elapsed;
        });

    std::printf("Style sheet of %.1f MiB (%lld lines, %s), text view %dx%d:\n", css.size() / 1048576.0,
        qlonglong(css.count('\n')), what, window->EditField1->width(), window->EditField1->height());
    printRatio("  select until text painted", program, "bare QPlainTextEdit::setPlainText", baseline, 1.5);
    std::printf("  file %lld characters, view holds %d, %s\n", qlonglong(text.size()), characters,
        readOnly ? "READ-ONLY" : "editable");
}

void longLine(Window1 *window, const Rows &rows, int runs)
{
    const int oneLineRow = rowOf(rows, QStringLiteral("one-line.css"));
    const int linesRow = rowOf(rows, QStringLiteral("lines.css"));
    int oneLineBlocks = 0;
    int longestBlock = 0;
    bool oneLineReadOnly = false;
    bool linesReadOnly = false;
    QString notice;
    const auto [oneLine, lines] = bestInTurn(
        runs,
        [&] {
            const qint64 elapsed = selectText(window, rows, oneLineRow);
            const QTextDocument *document = window->EditField1->document();
            oneLineBlocks = document->blockCount();
            longestBlock = 0;
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
                longestBlock = std::max(longestBlock, block.length() - 1);
            oneLineReadOnly = window->EditField1->isReadOnly();
            notice = window->EditField1->notice();
            return elapsed;
        },
        [&] {
            const qint64 elapsed = selectText(window, rows, linesRow);
            linesReadOnly = window->EditField1->isReadOnly();
            return elapsed;
        });

    std::printf("2 MiB on one line against 2 MiB in 80-column lines:\n");
    printRatio("  single line", oneLine, "80-column lines", lines, 3.0);
    std::printf("  single line shown as %d lines of at most %d characters, %s%s%s; 80-column file %s\n",
        oneLineBlocks, longestBlock, oneLineReadOnly ? "read-only" : "EDITABLE",
        notice.isEmpty() ? "" : ", notice: ", qPrintable(notice), linesReadOnly ? "read-only" : "editable");
    if (longestBlock > TextSession::longestEditableLine || !oneLineReadOnly)
        std::printf("  the long line was not broken or the file is editable: UNEXPECTED\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    FileTypes1::buildFileTypes();
    KestrelboxApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    if (!QDir::homePath().contains(QStringLiteral("kestrelbox-test")))
        fail(QStringLiteral("run this under tests/isolated.sh: it writes designs into the home folder"));
    ScriptedDialogs dialogs;
    setDialogs(&dialogs);

    const QString sandvox = Paths::applicationsFolder() + QStringLiteral("/Sandvox.app/Contents/Designs");
    TestFiles::makeDesign(sandvox, QStringLiteral("Installed.svxDesign"));
    const QString design = TestFiles::makeDesign(Paths::userDesignsFolder(), designName);
    const QString photo = design + QStringLiteral("/photo.jpg");
    writePhoto(photo);
    const QByteArray css = styleSheet(10 * 1024 * 1024);
    TestFiles::write(design + QStringLiteral("/big.css"), css);
    const QByteArray tabbedCss = styleSheet(10 * 1024 * 1024, QStringLiteral("\t"));
    TestFiles::write(design + QStringLiteral("/tabbed.css"), tabbedCss);
    TestFiles::write(design + QStringLiteral("/one-line.css"), singleLine(2 * 1024 * 1024));
    TestFiles::write(design + QStringLiteral("/lines.css"), shortLines(2 * 1024 * 1024));

    App app;
    app.Event_Open();
    Window1 *window = app.mainWindow();
    if (!window)
        fail(QStringLiteral("no main window"));
    settle();
    // What start-up says is not the preview's doing.
    dialogs.forgetShown();
    prefsDict().setAllowEdit(true);
    window->ListBox2->setFocus();
    const Rows rows = expandDesign(window);
    if (rows.smallCss < 0)
        fail(QStringLiteral("no main.css row"));
    settle();

    std::printf("best of %d runs each\n", runs);
    jpegPreview(window, rows, photo, runs);
    largeStyleSheet(window, rows, QStringLiteral("big.css"), css, "indented with spaces", runs);
    // Tabs become six spaces in the view, so the view holds more text than the
    // bare view is given.
    largeStyleSheet(
        window, rows, QStringLiteral("tabbed.css"), tabbedCss, "indented with tabs", std::min(runs, 3));
    longLine(window, rows, runs);
    if (!dialogs.shown().isEmpty())
        fail(QStringLiteral("%1 dialogs were shown").arg(dialogs.shown().size()));
    setDialogs(nullptr);
    return 0;
}
