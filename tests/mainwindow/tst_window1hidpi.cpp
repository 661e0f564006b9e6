#include "MainWindowFixture.h"
#include "SampleDesigns.h"
#include "ScriptedDialogs.h"
#include "Sharpness.h"
#include "TestFiles.h"
#include "designs/FileLister.h"
#include "mainwindow/BackdropCanvas.h"
#include "mainwindow/PreviewCanvas.h"
#include "mainwindow/Toolbar1.h"
#include "mainwindow/Window1.h"
#include "mainwindow/WindowSplitter.h"
#include "platform/Paths.h"
#include "platform/Pictures.h"

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// The main window on a screen of two device pixels to a pixel (run with
// QT_SCALE_FACTOR=2): its pictures are drawn from sources made for that
// screen, so they are sharp, and its layout is the one it has at 1.
class Window1HiDpiTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void picturesAreReadForTheScreen_data();
    void picturesAreReadForTheScreen();
    void partsHaveDetailOfTheirOwn_data();
    void partsHaveDetailOfTheirOwn();
    void layoutHolds();

private:
    QWidget *part(const QString &name) const { return m_window.control(name); }
    QRect inWindow(const QWidget *widget) const
    {
        return QRect(widget->mapTo(m_window.window(), QPoint(0, 0)), widget->size());
    }

    QTemporaryDir m_icons;
    ScriptedDialogs m_dialogs;
    MainWindowFixture m_window;
};

namespace {

// A picture that has detail at every device pixel: a frame around a
// checkerboard of single pixels, in the colours of a folder.
QImage fineGlyph(int side)
{
    QImage glyph(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const bool frame = x == 0 || y == 0 || x == side - 1 || y == side - 1;
            glyph.setPixelColor(x, y,
                frame ? QColor(40, 60, 90) : ((x + y) % 2 ? QColor(250, 220, 120) : QColor(90, 140, 210)));
        }
    }
    return glyph;
}

} // namespace

void Window1HiDpiTest::initTestCase()
{
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
    QVERIFY(SampleDesigns::makeWindowDesigns());
    // A theme of its own for the rows' folder glyph, with the glyph for 1
    // and the one for 2 it would have in any theme drawn for HiDPI screens.
    QVERIFY(m_icons.isValid());
    const QString theme = m_icons.path() + "/Crafted";
    QVERIFY(TestFiles::write(theme + "/index.theme",
        "[Icon Theme]\nName=Crafted\nDirectories=16x16/places,16x16@2/places\n\n"
        "[16x16/places]\nSize=16\nType=Fixed\n\n[16x16@2/places]\nSize=16\nScale=2\nType=Fixed\n"));
    QVERIFY(QDir().mkpath(theme + "/16x16/places"));
    QVERIFY(QDir().mkpath(theme + "/16x16@2/places"));
    QImage plain(16, 16, QImage::Format_ARGB32);
    plain.fill(QColor(90, 140, 210));
    QVERIFY(plain.save(theme + "/16x16/places/folder.png"));
    QVERIFY(fineGlyph(32).save(theme + "/16x16@2/places/folder.png"));
    QIcon::setThemeSearchPaths({ m_icons.path() });
    QIcon::setThemeName("Crafted");
}

void Window1HiDpiTest::init()
{
    QVERIFY(m_window.openAfresh(m_dialogs, MainWindowFixture::Wait::Exposed));
    QCOMPARE(m_window.questionsAtStart(), QStringList());
}

void Window1HiDpiTest::cleanup()
{
    m_window.close();
}

void Window1HiDpiTest::picturesAreReadForTheScreen_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::newRow("splash") << QString(Pictures::splashFile) << QSize(460, 340);
    QTest::newRow("list header") << QString(Pictures::listHeaderFile) << QSize(338, 16);
    QTest::newRow("bottom bar") << QString(Pictures::bottomBarFile) << QSize(2560, 28);
    for (const QString &file : Toolbar1::pictureFiles())
        QTest::newRow(qPrintable("toolbar " + file)) << file << QSize(32, 32);
}

// Each picture the window shows at start is read at twice its size, and
// keeps its size in pixels.
void Window1HiDpiTest::picturesAreReadForTheScreen()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    const Picture picture = Pictures::named(file);
    QVERIFY(picture && !picture->isNull());
    QCOMPARE(picture->devicePixelRatio(), 2.0);
    QCOMPARE(picture->size(), size * 2);
    QCOMPARE(picture->deviceIndependentSize().toSize(), size);
}

void Window1HiDpiTest::partsHaveDetailOfTheirOwn_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("toolbar button Duplicate") << "Duplicate";
    QTest::newRow("toolbar button Designs") << "Designs";
    QTest::newRow("row picture of an installed design") << "row icon";
    QTest::newRow("splash") << "splash";
    QTest::newRow("installed designs' header") << "Canvas3";
    QTest::newRow("user designs' header") << "Canvas4";
}

// Each part grabbed at 2 differs from the same part drawn at 1 and scaled
// up, blocky or smooth, as only a part drawn for 2 can: where the part at 1
// has edges, the part at 2 puts them within a device pixel where scaling
// doubles or blurs them. A header strip, whose edges run along whole pixels,
// has its shading in steps of one device row, where one scaled up has pairs
// of equal rows.
void Window1HiDpiTest::partsHaveDetailOfTheirOwn()
{
    QFETCH(QString, name);
    Window1 *w = m_window.window();
    QRect rect;
    bool strip = false;
    if (QAction *action = w->Toolbar11->item(name)) {
        auto *button = qobject_cast<QToolButton *>(w->Toolbar11->widgetForAction(action));
        QVERIFY(button);
        // The picture's square, above the caption.
        const QRect inButton(
            (button->width() - 32) / 2, 0, 32, button->height() - button->fontMetrics().height());
        rect = inButton.translated(inWindow(button).topLeft()).intersected(inWindow(button));
    } else if (name == "row icon") {
        FileLister *list = w->ListBox1;
        const QRect row = list->visualItemRect(list->itemAtRow(0));
        rect = QRect(list->viewport()->mapTo(w, row.topLeft()), QSize(row.height() + 12, row.height()));
    } else if (name == "splash") {
        const QRect canvas = inWindow(w->Canvas1);
        const QSize splash = Pictures::kstlsplash()->deviceIndependentSize().toSize();
        rect = QRect(canvas.center() - QPoint(splash.width() / 2, splash.height() / 2), splash);
    } else {
        // The strip beside its caption, whose letters are sharp at any size.
        const QRect caption = inWindow(part(name == "Canvas3" ? "StaticText1" : "StaticText5"));
        rect = inWindow(part(name));
        rect.setRight(caption.left() - 1);
        strip = true;
    }
    QVERIFY(w->rect().contains(rect));

    const QImage twice = w->grab().toImage();
    QCOMPARE(twice.devicePixelRatio(), 2.0);
    QImage once(w->size(), QImage::Format_ARGB32_Premultiplied);
    once.setDevicePixelRatio(1);
    once.fill(Qt::black);
    w->render(&once);

    const Sharpness::Measure seen = Sharpness::measure(twice, once, rect);
    qInfo().noquote() << name << seen.toString();
    if (strip) {
        QVERIFY2(seen.pairedRows < 0.6, qPrintable(seen.toString()));
        return;
    }
    QVERIFY2(seen.edgePixels > 100, qPrintable(seen.toString()));
    QVERIFY2(seen.fromBlocky > 6 && seen.fromSmooth > 6, qPrintable(seen.toString()));
}

// The window keeps the layout it has at 1: its designed size, parts side by
// side that do not overlap, and captions and buttons with room for their text.
void Window1HiDpiTest::layoutHolds()
{
    Window1 *w = m_window.window();
    QCOMPARE(m_window.content()->size(), QSize(900, 529));
    const QList<QPair<QString, QString>> apart
        = { { "ListBox1", "WindowSplitter1" }, { "WindowSplitter1", "ListBox2" }, { "ListBox1", "GroupBox1" },
              { "ListBox2", "GroupBox1" }, { "GroupBox1", "Canvas2" }, { "Toolbar11", "ListBox1" },
              { "Toolbar11", "GroupBox1" }, { "Canvas1", "StaticText3" } };
    for (const auto &[one, other] : apart) {
        QWidget *a = part(one);
        QWidget *b = part(other);
        QVERIFY2(a && b, qPrintable(one + " " + other));
        QVERIFY2(
            !inWindow(a).intersects(inWindow(b)), qPrintable(QString("%1 and %2 overlap").arg(one, other)));
    }
    for (QWidget *shown : { part("ListBox1"), part("ListBox2"), part("GroupBox1"), part("Canvas2") })
        QVERIFY2(w->rect().contains(inWindow(shown)), qPrintable(shown->objectName()));

    // Each caption has room for its text, on its header strip.
    for (const auto &[caption, strip] :
        { QPair<QString, QString>("StaticText1", "Canvas3"), { "StaticText5", "Canvas4" } }) {
        auto *label = qobject_cast<QLabel *>(part(caption));
        QVERIFY(label);
        QVERIFY2(
            label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), qPrintable(caption));
        QVERIFY2(inWindow(part(strip)).left() <= inWindow(label).left()
                && inWindow(label).right() <= inWindow(part(strip)).right(),
            qPrintable(caption));
    }
    // Every button shows whole, none pushed into the toolbar's overflow.
    const auto *extension = w->Toolbar11->findChild<QToolButton *>("qt_toolbar_ext_button");
    QVERIFY(!extension || extension->isHidden());
    for (QAction *action : w->Toolbar11->actions()) {
        QWidget *button = w->Toolbar11->widgetForAction(action);
        if (!qobject_cast<QToolButton *>(button))
            continue;
        QVERIFY2(button->isVisible(), qPrintable(action->objectName()));
        QVERIFY2(
            button->width() >= button->sizeHint().width() && button->height() >= button->sizeHint().height(),
            qPrintable(action->objectName()));
        QVERIFY2(w->Toolbar11->rect().contains(button->geometry()), qPrintable(action->objectName()));
    }
}

QTEST_MAIN(Window1HiDpiTest)

#include "tst_window1hidpi.moc"
