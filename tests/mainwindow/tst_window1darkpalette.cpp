/*
 * Opens the main window under a dark application palette and measures, on grabbed images, that
 * text contrasts enough with what is under it. initTestCase sets the palette once, before any
 * window opens. init then rebuilds the installed and user designs folders, writing one installed
 * design and a user design that holds a style sheet, a page and a bitmap, and opens the window.
 * Each test selects a file or reads a list header, grabs the widget, and uses the Palettes helpers
 * to find ink and background colours that Contrast compares with Contrast::forText.
 */
#include "CraftedPictures.h"
#include "MainWindowFixture.h"
#include "Palettes.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "designs/FileLister.h"
#include "mainwindow/BackdropCanvas.h"
#include "mainwindow/PreviewCanvas.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"
#include "platform/rules/Contrast.h"
#include "textview/TextView.h"
#include "textview/TokenFormats.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTextBlock>

namespace {

// These are the token kinds the style sheet row in textViewReads expects to find drawn. With its
// four repeated p rules the file has ten lines, so block 4 exists for lineNumbersRead.
const QByteArray styleSheet = "/* colours of the page */\n"
                              "@media screen {\n"
                              "  body.main > p { color: #336699 !important; }\n"
                              "}\n"
                              "h1 { margin: 12px; font-family: \"Serif\"; }\n"
                              "a { background: url(bg.png) rgb(1, 2, 3); }\n"
                              "p { padding: 4px; }\n"
                              "p { padding: 5px; }\n"
                              "p { padding: 6px; }\n"
                              "p { padding: 7px; }\n";

// These cover the declaration, comment, tag, attribute, value and entity kinds that the page row
// expects.
const QByteArray page = "<!DOCTYPE html>\n"
                        "<!-- the page -->\n"
                        "<p class=\"lead\">Fish &amp; chips</p>\n"
                        "<a href=\"x.html\">more</a>\n";

} // namespace

// The main window in a dark palette, set on the application as a desktop
// theme sets it: what it draws follows the palette, and every text, measured
// on the grabbed window, reads well on what it is drawn on (a contrast of
// Contrast::forText at least).
class Window1DarkPaletteTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void headersFollowThePalette_data();
    void headersFollowThePalette();
    void previewMessageReads();
    void textViewReads_data();
    void textViewReads();
    void lineNumbersRead();

private:
    ScriptedDialogs m_dialogs;
    MainWindowFixture m_window;
};

void Window1DarkPaletteTest::initTestCase()
{
    // Set once on the application before any window opens, so every window that init opens
    // inherits the dark palette.
    QApplication::setPalette(Palettes::dark());
}

void Window1DarkPaletteTest::init()
{
    // Both folders are emptied, so the lists show only the designs written below.
    QDir(Paths::applicationsFolder()).removeRecursively();
    QDir(Paths::userDesignsFolder()).removeRecursively();
    QVERIFY(TestFiles::write(
        TestFiles::makeDesign(MainWindowFixture::installedDesigns(), "Shipped.svxDesign") + "/main.css",
        "a { top: 0 }\n"));
    const QString mine = TestFiles::makeDesign(Paths::userDesignsFolder(), "Mine.svxDesign");
    QVERIFY(TestFiles::write(mine + "/style.css", styleSheet));
    QVERIFY(TestFiles::write(mine + "/page.html", page));
    // broken.bmp is the picture the preview is expected to fail to show, in previewMessageReads.
    QVERIFY(TestFiles::write(mine + "/broken.bmp", CraftedPictures::bmpHeaderOnly(300, 300)));
    QVERIFY(m_window.openAfresh(m_dialogs, MainWindowFixture::Wait::Exposed));
}

void Window1DarkPaletteTest::cleanup()
{
    m_window.close();
}

void Window1DarkPaletteTest::headersFollowThePalette_data()
{
    // strip names the backdrop canvas behind a list header, and caption names the label drawn on
    // it.
    QTest::addColumn<QString>("strip");
    QTest::addColumn<QString>("caption");
    QTest::newRow("installed designs") << "Canvas3"
                                       << "StaticText1";
    QTest::newRow("user designs") << "Canvas4"
                                  << "StaticText5";
}

void Window1DarkPaletteTest::headersFollowThePalette()
{
    QFETCH(QString, strip);
    QFETCH(QString, caption);
    Window1 *w = m_window.window();
    auto *canvas = w->findChild<BackdropCanvas *>(strip);
    auto *label = w->findChild<QLabel *>(caption);
    QVERIFY(canvas && label);
    const QImage shot = w->grab().toImage();
    const QRect stripRect(canvas->mapTo(w, QPoint(0, 0)), canvas->size());
    // Only the part of the label that lies over the strip is measured, and that part must not be
    // empty.
    const QRect text = QRect(label->mapTo(w, QPoint(0, 0)), label->size()).intersected(stripRect);
    QVERIFY(!text.isEmpty());

    QColor ink;
    QColor background;
    // strongestContrast fills in the ink and background it found in the region and returns their
    // ratio.
    const qreal contrast = Palettes::strongestContrast(shot, text, &ink, &background);
    QVERIFY2(contrast >= Contrast::forText,
        qPrintable(QString("%1 on %2: %3").arg(ink.name(), background.name()).arg(contrast)));
    // A dark strip under light letters, as the palette's window is dark.
    QVERIFY2(Contrast::isDark(background, ink), qPrintable(ink.name() + " on " + background.name()));
    // The strip's colour is read on its centre row over a 100 pixel span from its left edge. It
    // must lie within a ratio of 2.0 of the palette's window colour.
    const QColor strip0
        = Palettes::rowBackground(shot, stripRect.center().y(), QRect(stripRect.left(), 0, 100, 1));
    QVERIFY2(
        Contrast::ratio(strip0, Palettes::dark().color(QPalette::Window)) < 2.0, qPrintable(strip0.name()));
}

void Window1DarkPaletteTest::previewMessageReads()
{
    Window1 *w = m_window.window();
    // A picture the preview cannot show: it says so instead.
    QVERIFY(m_window.select(w->ListBox2, "Mine.svxDesign/broken.bmp"));
    // QTRY_VERIFY polls, by default for up to five seconds, until the preview shows a message.
    QTRY_VERIFY(!w->Canvas1->message().isEmpty());
    // While a message is shown, no picture is held.
    QVERIFY(!w->Canvas1->picture());
    const QImage shot = w->Canvas1->grab().toImage();
    QColor ink;
    QColor background;
    const qreal contrast = Palettes::strongestContrast(shot, shot.rect(), &ink, &background);
    QVERIFY2(contrast >= Contrast::forText,
        qPrintable(QString("%1 on %2: %3").arg(ink.name(), background.name()).arg(contrast)));
    QVERIFY2(Contrast::isDark(background, ink), qPrintable(background.name()));
}

void Window1DarkPaletteTest::textViewReads_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<int>>("kinds");
    QTest::newRow("style sheet") << "style.css"
                                 << QList<int> { int(TokenKind::Comment), int(TokenKind::AtRule),
                                        int(TokenKind::Selector), int(TokenKind::Property),
                                        int(TokenKind::Value), int(TokenKind::Colour),
                                        int(TokenKind::Important), int(TokenKind::Number),
                                        int(TokenKind::String), int(TokenKind::Function) };
    QTest::newRow("page") << "page.html"
                          << QList<int> { int(TokenKind::Declaration), int(TokenKind::Comment),
                                 int(TokenKind::Tag), int(TokenKind::Attribute),
                                 int(TokenKind::AttributeValue), int(TokenKind::Entity) };
}

// Each kind of token in the file, found on the grabbed view by its colour,
// reads well on the background of its line, the caret's line among them;
// so does the plain text.
void Window1DarkPaletteTest::textViewReads()
{
    QFETCH(QString, file);
    QFETCH(QList<int>, kinds);
    Window1 *w = m_window.window();
    QVERIFY(m_window.select(w->ListBox2, "Mine.svxDesign/" + file));
    TextView *view = w->EditField1;
    QTRY_VERIFY(view->isVisible());
    QCOMPARE(view->textCursor().blockNumber(), 0);
    view->viewport()->repaint();
    const QImage shot = view->viewport()->grab().toImage();
    const QRect area = shot.rect();
    // Formats built from the view's palette must be the dark set, which makes the colours searched
    // for below the dark ones.
    const TokenFormats formats(view->palette());
    QVERIFY(formats.isDark());

    QList<QColor> inks;
    // There is one ink for each token kind, plus the palette's plain text colour. An ink not found
    // drawn anywhere fails the check.
    for (const int kind : kinds)
        inks.append(formats.format(TokenKind(kind)).foreground().color());
    inks.append(view->palette().color(QPalette::Text));
    for (const QColor &ink : inks) {
        const Palettes::Drawn drawn = Palettes::drawnInk(shot, area, ink);
        QVERIFY2(drawn.ink.isValid(), qPrintable("no text drawn in " + ink.name()));
        const qreal contrast = Contrast::ratio(drawn.ink, drawn.background);
        QVERIFY2(contrast >= Contrast::forText,
            qPrintable(QString("%1 (drawn %2) on %3: %4")
                           .arg(ink.name(), drawn.ink.name(), drawn.background.name())
                           .arg(contrast)));
    }

    // The caret's line is tinted, and its text reads on the tint.
    const QRect caret = view->cursorRect(QTextCursor(view->document()->firstBlock()));
    // The caret's line spans the full width of the grab at the caret's top and height.
    const QRect line(0, caret.top(), shot.width(), caret.height());
    QColor ink;
    QColor background;
    const qreal contrast = Palettes::strongestContrast(shot, line, &ink, &background);
    // The line's background must be exactly the current-line colour and must differ from the base,
    // so the tint shows.
    QCOMPARE(background, formats.colours().currentLine);
    QVERIFY(background != formats.colours().base);
    QVERIFY2(contrast >= Contrast::forText,
        qPrintable(QString("%1 on %2: %3").arg(ink.name(), background.name()).arg(contrast)));
}

// The numbers beside the text read on their gutter, the caret's line's
// number and the others.
void Window1DarkPaletteTest::lineNumbersRead()
{
    Window1 *w = m_window.window();
    QVERIFY(m_window.select(w->ListBox2, "Mine.svxDesign/style.css"));
    TextView *view = w->EditField1;
    QTRY_VERIFY(view->isVisible());
    // The gutter is the view's child named lineNumbers, and it must be shown.
    auto *gutter = view->findChild<QWidget *>("lineNumbers");
    QVERIFY(gutter && gutter->isVisible());
    const QImage shot = gutter->grab().toImage();
    const TokenFormats formats(view->palette());
    // Block 0 holds the caret and block 4 does not, so both kinds of line number are measured.
    for (const int block : { 0, 4 }) {
        const QRect box = view->cursorRect(QTextCursor(view->document()->findBlockByNumber(block)));
        // The text line's top is moved into gutter coordinates. For example, a top of 40 with the
        // viewport at y 2 and the gutter at y 2 stays 40.
        const int top = box.top() + view->viewport()->y() - gutter->y();
        // The two rightmost gutter columns are left out, and the result is clipped to the grabbed
        // image.
        const QRect line = QRect(0, top, gutter->width() - 2, box.height()).intersected(shot.rect());
        QVERIFY(!line.isEmpty());
        QColor ink;
        QColor background;
        const qreal contrast = Palettes::strongestContrast(shot, line, &ink, &background);
        // Both lines, the caret's line included, must sit on the plain gutter colour.
        QCOMPARE(background, formats.colours().gutter);
        QVERIFY2(contrast >= Contrast::forText,
            qPrintable(QString("line %1: %2 on %3: %4")
                           .arg(block + 1)
                           .arg(ink.name(), background.name())
                           .arg(contrast)));
    }
}

QTEST_MAIN(Window1DarkPaletteTest)

#include "tst_window1darkpalette.moc"
