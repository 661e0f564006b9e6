// What colouring costs the text view on a big style sheet, against baselines
// measured in the same run:
//
//  - selecting a 10 MiB style sheet until the coloured text is painted,
//    against a bare QPlainTextEdit of the same size given the same text
//    (target: 1.3 or less);
//  - typing a character at the end of that file until repainted, against the
//    same keystroke in a 10 KiB style sheet (target: 1.5 or less);
//  - jumping from the top to the bottom of it until painted, against the same
//    jump with colouring off (target: 2 or less).
//
// Line states are learnt in idle moments after a load; the typing and jump
// figures are taken once that is done, and the jump is also shown right after
// the load, when the states of the whole file are still to be read.
//
// Run it in a throwaway home (tests/isolated.sh): it writes user designs there.
//
//   bench_textview [runs]

#include "ScriptedDialogs.h"
#include "app/App.h"
#include "app/KestrelboxApplication.h"
#include "designs/FileLister.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"
#include "prefs/FileTypes1.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/LazyHighlighter.h"
#include "textview/TextView.h"
#include "textview/TextViewSettings.h"

#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

namespace {

const QString designName = QStringLiteral("Bench.svxDesign");

[[noreturn]] void fail(const QString &why)
{
    std::fprintf(stderr, "%s\n", qPrintable(why));
    std::exit(1);
}

void printRatio(const char *what, qint64 measured, const char *baselineName, qint64 baseline, double target)
{
    const double ratio = double(measured) / double(baseline);
    std::printf("%s: %.2f ms; %s: %.2f ms; ratio %.2f (target <= %.1f)%s\n", what, measured / 1e6,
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

// Times an action from its start until target is painted.
qint64 untilPainted(QWidget *target, const std::function<void()> &action)
{
    PaintWatch watch(target);
    QElapsedTimer timer;
    timer.start();
    action();
    if (!watch.wait())
        fail(QStringLiteral("never painted"));
    return timer.nsecsElapsed();
}

// Style sheet rules with comments, at-rules, colours and strings, varied by n.
QByteArray styleSheet(qsizetype size)
{
    QByteArray css;
    css.reserve(size + 1024);
    for (int n = 0;; ++n) {
        QByteArray rule;
        if (n % 10 == 0)
            rule += "/* Section " + QByteArray::number(n) + " \xe2\x80\x94 r\xc3\xa9glages de la page */\n";
        if (n % 50 == 0)
            rule += "@media screen and (max-width: " + QByteArray::number(400 + n % 800) + "px) {\n";
        rule += "#main .entry .c" + QByteArray::number(n) + ", h1.title:hover {\n";
        rule += "    color: #" + QByteArray::number((n * 7919) % 0xffffff, 16) + ";\n";
        rule += "    background: url(images/bg-" + QByteArray::number(n)
            + ".png) repeat-x rgba(0, 0, 0, .5);\n";
        rule += "    font: 12px/1.5 \"Lucida Grande\", sans-serif !important;\n";
        rule += "    margin: " + QByteArray::number(n % 40) + "px 0 0 4px;\n}\n";
        if (n % 50 == 0)
            rule += "}\n";
        rule += "\n";
        if (css.size() + rule.size() > size)
            break;
        css += rule;
    }
    css.append(QByteArray(size - css.size(), '\n'));
    return css;
}

int rowOf(FileLister *list, const QString &name)
{
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->cellText(row, 0) == name)
            return row;
    }
    fail(QStringLiteral("no row for %1").arg(name));
}

void waitForStates(TextView *view)
{
    QElapsedTimer limit;
    limit.start();
    while (!view->highlighter()->statesComplete()) {
        if (limit.elapsed() > 60000)
            fail(QStringLiteral("line states were never complete"));
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

qint64 typeAtEnd(TextView *view)
{
    view->moveCursor(QTextCursor::End);
    settle();
    const qint64 elapsed = untilPainted(view->viewport(), [view] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(view, &release);
    });
    view->textCursor().deletePreviousChar();
    settle();
    return elapsed;
}

qint64 jumpToBottom(TextView *view)
{
    view->verticalScrollBar()->setValue(0);
    settle();
    return untilPainted(view->viewport(),
        [view] { view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum()); });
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

    TestFiles::makeDesign(Paths::applicationsFolder() + QStringLiteral("/Sandvox.app/Contents/Designs"),
        QStringLiteral("Installed.svxDesign"));
    const QString design = TestFiles::makeDesign(Paths::userDesignsFolder(), designName);
    const QByteArray big = styleSheet(10 * 1024 * 1024);
    const QByteArray small = styleSheet(10 * 1024);
    TestFiles::write(design + QStringLiteral("/big.css"), big);
    TestFiles::write(design + QStringLiteral("/small.css"), small);

    App app;
    app.Event_Open();
    Window1 *window = app.mainWindow();
    if (!window)
        fail(QStringLiteral("no main window"));
    settle();
    prefsDict().setAllowEdit(true);
    FileLister *list = window->ListBox2;
    list->setFocus();
    list->setExpanded(rowOf(list, designName), true);
    const int bigRow = rowOf(list, QStringLiteral("big.css"));
    const int smallRow = rowOf(list, QStringLiteral("small.css"));
    TextView *view = window->EditField1;
    window->setTextViewSettings(TextViewSettings());
    settle();

    QPlainTextEdit bare;
    bare.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    bare.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bare.resize(view->size());
    bare.show();
    const QString bigText = QString::fromUtf8(big);

    std::printf("best of %d runs each; style sheet of %.1f MiB, %lld lines; text view %dx%d\n", runs,
        big.size() / 1048576.0, qlonglong(big.count('\n')), view->width(), view->height());

    // Loading, coloured, against the bare view.
    qint64 load = std::numeric_limits<qint64>::max();
    qint64 bareLoad = std::numeric_limits<qint64>::max();
    qint64 jumpAfterLoad = std::numeric_limits<qint64>::max();
    for (int i = 0; i < runs; ++i) {
        list->setSelectedRow(smallRow);
        settle();
        load = std::min(load, untilPainted(view->viewport(), [&] { list->setSelectedRow(bigRow); }));
        if (!view->isVisible() || view->isReadOnly() || view->blockCount() < 100000)
            fail(QStringLiteral("the big style sheet is not shown editable"));
        // Right after the load the line states below are still unknown.
        jumpAfterLoad = std::min(jumpAfterLoad, untilPainted(view->viewport(), [view] {
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        }));

        bare.setPlainText(QStringLiteral("body { color: #333; }\n"));
        settle();
        bareLoad = std::min(bareLoad, untilPainted(bare.viewport(), [&] { bare.setPlainText(bigText); }));
    }
    printRatio(
        "select until coloured text painted", load, "bare QPlainTextEdit::setPlainText", bareLoad, 1.3);

    // Typing at the end of the big file against a small one.
    list->setSelectedRow(bigRow);
    settle();
    waitForStates(view);
    view->setFocus();
    qint64 bigTyping = std::numeric_limits<qint64>::max();
    for (int i = 0; i < runs * 4; ++i)
        bigTyping = std::min(bigTyping, typeAtEnd(view));
    qint64 jumpColoured = std::numeric_limits<qint64>::max();
    qint64 jumpPlain = std::numeric_limits<qint64>::max();
    for (int i = 0; i < runs; ++i) {
        view->setSyntaxColouring(true);
        waitForStates(view);
        jumpColoured = std::min(jumpColoured, jumpToBottom(view));
        view->setSyntaxColouring(false);
        settle();
        jumpPlain = std::min(jumpPlain, jumpToBottom(view));
    }
    view->setSyntaxColouring(true);

    list->setFocus();
    list->setSelectedRow(smallRow);
    settle();
    waitForStates(view);
    view->setFocus();
    qint64 smallTyping = std::numeric_limits<qint64>::max();
    for (int i = 0; i < runs * 4; ++i)
        smallTyping = std::min(smallTyping, typeAtEnd(view));
    printRatio(
        "type at the end of 10 MiB until repainted", bigTyping, "the same in 10 KiB", smallTyping, 1.5);
    printRatio("jump top to bottom until painted, coloured", jumpColoured, "colouring off", jumpPlain, 2.0);
    std::printf(
        "  the same jump right after loading, line states still unknown: %.2f ms (%.2fx colouring off)\n",
        jumpAfterLoad / 1e6, double(jumpAfterLoad) / double(jumpPlain));
    list->setFocus();
    list->setSelectedRow(rowOf(list, designName));
    settle();
    if (!dialogs.shown().isEmpty())
        fail(QStringLiteral("%1 dialogs were shown, the first: %2")
                 .arg(dialogs.shown().size())
                 .arg(dialogs.shown().first().message));
    setDialogs(nullptr);
    return 0;
}
