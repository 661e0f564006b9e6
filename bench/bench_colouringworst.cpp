// What colouring costs the text view on files made to be slow to colour,
// against ordinary files of the same size measured in the same run:
//
//  - a 2.4 MB script.js of 40 lines of "/[" repeated 30,000 times, from being
//    given to the view until every line's state is known, against an ordinary
//    script of the same size (target: 2 or less), and the longest the window
//    was held at once while it settled;
//  - the same lines inside an HTML <script>, against an ordinary page;
//  - typing a character in a 110 KB main.css of two lines holding 5,000
//    colours each until repainted, against the same keystroke in an ordinary
//    style sheet of the same size and against the same file with colouring
//    off (target: 1.5 or less; such a line is shown plain, and what is left
//    is Qt laying out a 55 KB line again);
//  - the same in a line with about the most colours still shown coloured,
//    against colouring off: what Qt's layout costs for that many formats.
//
//   bench_colouringworst [runs]

#include "textview/LazyHighlighter.h"
#include "textview/TextView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

namespace {

[[noreturn]] void fail(const char *why)
{
    std::fprintf(stderr, "%s\n", why);
    std::exit(1);
}

void printRatio(const char *what, qint64 measured, const char *baselineName, qint64 baseline, double target)
{
    const double ratio = double(measured) / double(baseline);
    if (target <= 0) {
        std::printf("%s: %.2f ms; %s: %.2f ms; ratio %.2f\n", what, measured / 1e6, baselineName,
            baseline / 1e6, ratio);
        return;
    }
    std::printf("%s: %.2f ms; %s: %.2f ms; ratio %.2f (target <= %.1f)%s\n", what, measured / 1e6,
        baselineName, baseline / 1e6, ratio, target, ratio <= target ? "" : "  MISSED");
}

// An ordinary script: statements, strings, regular expressions, comments.
QString ordinaryScript(qsizetype size)
{
    QString script;
    for (int n = 0; script.size() < size; ++n) {
        script += QStringLiteral("// step %1: split the name and check it\n").arg(n);
        script += QStringLiteral("var parts%1 = name.split(/[\\/,]+/g), total = (a + %1) / 2;\n").arg(n);
        script += QStringLiteral("if (parts%1.length > 2) { show('too long: ' + name, \"%1\"); }\n").arg(n);
    }
    script.truncate(size);
    return script;
}

QString slashBrackets(int lines)
{
    const QString line = QStringLiteral("/[").repeated(30000);
    QString text;
    for (int i = 0; i < lines; ++i)
        text += line + u'\n';
    return text;
}

QString inPage(const QString &script)
{
    return QStringLiteral("<!DOCTYPE html>\n<html><body>\n<script>\n") + script
        + QStringLiteral("</script>\n</body></html>\n");
}

QString ordinaryStyleSheet(qsizetype size)
{
    QString css;
    for (int n = 0; css.size() < size; ++n)
        css += QStringLiteral(".entry%1 { color: #%2; margin: 0 4px; border: 1px solid navy; }\n")
                   .arg(n)
                   .arg((n * 7919) % 0xffffff, 6, 16, QLatin1Char('0'));
    css.truncate(size);
    return css;
}

QString manyColours(int lines, int perLine)
{
    QString css;
    for (int line = 0; line < lines; ++line) {
        css += QStringLiteral("a { color:");
        for (int i = 0; i < perLine; ++i)
            css += QStringLiteral(", #%1").arg((i * 7919 + line) % 0xffffffff, 8, 16, QLatin1Char('0'));
        css += u'\n';
    }
    return css;
}

struct Settled {
    qint64 total = 0;
    qint64 firstPaint = 0; // the text given to the view and painted
    qint64 longestStep = 0; // the longest pass of the event loop after that
};

// From giving the text to the view until every line's state is known.
Settled settle(TextView *view, const QString &fileName, const QString &text)
{
    view->setPlainText(QString());
    view->setFileName(fileName);
    QCoreApplication::processEvents();
    Settled settled;
    QElapsedTimer timer;
    timer.start();
    view->setPlainText(text);
    view->viewport()->repaint();
    settled.firstPaint = timer.nsecsElapsed();
    while (!view->highlighter()->statesComplete()) {
        if (timer.elapsed() > 600000)
            fail("line states were never complete");
        QElapsedTimer step;
        step.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        settled.longestStep = std::max(settled.longestStep, step.nsecsElapsed());
    }
    settled.total = timer.nsecsElapsed();
    return settled;
}

Settled bestSettle(int runs, TextView *view, const QString &fileName, const QString &text)
{
    constexpr qint64 none = std::numeric_limits<qint64>::max();
    Settled best { none, none, none };
    for (int i = 0; i < runs; ++i) {
        const Settled settled = settle(view, fileName, text);
        best.total = std::min(best.total, settled.total);
        best.firstPaint = std::min(best.firstPaint, settled.firstPaint);
        best.longestStep = std::min(best.longestStep, settled.longestStep);
    }
    return best;
}

void reportSettle(const char *what, const Settled &worst, const char *baselineName, const Settled &baseline)
{
    printRatio(what, worst.total, baselineName, baseline.total, 2.0);
    std::printf("  given and painted: %.2f ms (%.2f ms for the ordinary file); then the longest the window "
                "was held: %.2f ms (%.2f ms)\n",
        worst.firstPaint / 1e6, baseline.firstPaint / 1e6, worst.longestStep / 1e6,
        baseline.longestStep / 1e6);
}

// A character typed at the end of the first line, until the view is repainted.
qint64 typeOnFirstLine(int runs, TextView *view, const QString &fileName, const QString &text, bool colouring)
{
    view->setSyntaxColouring(colouring);
    view->setFileName(fileName);
    view->setPlainText(text);
    view->viewport()->repaint();
    while (!view->highlighter()->statesComplete())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    view->setFocus();
    view->moveCursor(QTextCursor::Start);
    view->moveCursor(QTextCursor::EndOfBlock);
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < runs; ++i) {
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(view, &press);
        view->viewport()->repaint();
        best = std::min(best, timer.nsecsElapsed());
        view->textCursor().deletePreviousChar();
        view->viewport()->repaint();
    }
    view->setSyntaxColouring(true);
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    TextView view;
    view.resize(800, 600);
    view.show();
    QCoreApplication::processEvents();

    const QString slashes = slashBrackets(40);
    const QString script = ordinaryScript(slashes.size());
    const QString slashesPage = inPage(slashes);
    const QString page = inPage(ordinaryScript(slashes.size()));
    const QString colours = manyColours(2, 5000);
    const QString styleSheet = ordinaryStyleSheet(colours.size());
    std::printf("best of %d runs each; script of %.1f MB, style sheet of %.0f KB; text view %dx%d\n", runs,
        slashes.size() / 1e6, colours.size() / 1e3, view.width(), view.height());

    const Settled worstScript = bestSettle(runs, &view, QStringLiteral("script.js"), slashes);
    const Settled plainScript = bestSettle(runs, &view, QStringLiteral("script.js"), script);
    reportSettle(
        "40 lines of \"/[\" x 30000 until states known", worstScript, "an ordinary script", plainScript);
    const Settled worstPage = bestSettle(runs, &view, QStringLiteral("index.html"), slashesPage);
    const Settled plainPage = bestSettle(runs, &view, QStringLiteral("index.html"), page);
    reportSettle("the same in an HTML <script>", worstPage, "an ordinary page", plainPage);

    const QString css = QStringLiteral("main.css");
    const qint64 worstTyping = typeOnFirstLine(runs * 2, &view, css, colours, true);
    const qint64 plainTyping = typeOnFirstLine(runs * 2, &view, css, styleSheet, true);
    const qint64 uncolouredTyping = typeOnFirstLine(runs * 2, &view, css, colours, false);
    printRatio("type in a line of 5,000 colours until repainted", worstTyping,
        "the same in an ordinary style sheet", plainTyping, 0);
    printRatio(
        "  against the same file with colouring off", worstTyping, "colouring off", uncolouredTyping, 1.5);
    // About the most colours a line is still shown coloured with: each takes
    // a range for itself, one for its swatch and one for the text before it.
    const QString mostColours = manyColours(2, int(LazyHighlighter::mostFormatRanges / 3) - 10);
    const qint64 mostTyping = typeOnFirstLine(runs * 2, &view, css, mostColours, true);
    const qint64 mostUncoloured = typeOnFirstLine(runs * 2, &view, css, mostColours, false);
    printRatio("type in a line of the most colours still coloured", mostTyping, "the same with colouring off",
        mostUncoloured, 0);
    return 0;
}
