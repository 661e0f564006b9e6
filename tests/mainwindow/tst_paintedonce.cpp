// What the window draws once and copies afterwards (the preview's frame, the
// toolbar's shading, a picture shrunk to the preview) must look as it does
// drawn afresh, in every look, and after any partial repaint.

#include "mainwindow/BackdropCanvas.h"
#include "mainwindow/FrameBox.h"
#include "mainwindow/PreviewCanvas.h"
#include "mainwindow/PreviewSide.h"
#include "mainwindow/Toolbar1.h"
#include "mainwindow/rules/PreviewGeometry.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPainter>
#include <QPixmapCache>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace {

// The largest difference in any colour channel between two pictures of one size.
int largestDifference(const QImage &a, const QImage &b)
{
    const QImage first = a.convertToFormat(QImage::Format_ARGB32);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32);
    if (first.size() != second.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb p = first.pixel(x, y);
            const QRgb q = second.pixel(x, y);
            largest = std::max({ largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)) });
        }
    }
    return largest;
}

// A picture with detail everywhere, so that any misplaced or unscaled copy shows.
Picture patterned(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
    }
    return std::make_shared<const QImage>(std::move(image));
}

// The toolbar as QToolBar itself draws it, for comparison.
class QtDrawnToolbar : public Toolbar1
{
protected:
    void paintEvent(QPaintEvent *event) override { QToolBar::paintEvent(event); }
};

// A window holding only a toolbar, at a given width.
struct ToolbarWindow {
    QMainWindow window;
    Toolbar1 *toolbar;

    ToolbarWindow(Toolbar1 *bar, int width)
        : toolbar(bar)
    {
        toolbar->setParent(&window);
        window.addToolBar(Qt::TopToolBarArea, toolbar);
        window.setCentralWidget(new QWidget(&window));
        window.resize(width, 300);
        window.show();
    }
};

// Two group boxes side by side in one window, so that both are drawn in the
// same state (active, enabled) by the same style.
struct BoxPair {
    QWidget window;
    QGroupBox *plain;
    FrameBox *framed;

    BoxPair(QSize size, const QString &title, bool enabled)
    {
        auto *layout = new QHBoxLayout(&window);
        plain = new QGroupBox(title, &window);
        framed = new FrameBox(&window);
        framed->setTitle(title);
        for (QGroupBox *box : std::initializer_list<QGroupBox *> { plain, framed }) {
            box->setFixedSize(size);
            box->setEnabled(enabled);
            layout->addWidget(box);
        }
        window.show();
    }
};

} // namespace

class PaintedOnceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frameBoxLooksLikeAGroupBox_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("the preview's frame") << QSize(473, 446) << QString() << true;
        QTest::newRow("same size, disabled") << QSize(473, 446) << QString() << false;
        QTest::newRow("same size, titled") << QSize(473, 446) << QStringLiteral("Preview") << true;
        QTest::newRow("titled, disabled") << QSize(473, 446) << QStringLiteral("Preview") << false;
        QTest::newRow("smaller") << QSize(120, 90) << QString() << true;
        QTest::newRow("wider") << QSize(600, 90) << QString() << true;
    }

    void frameBoxLooksLikeAGroupBox()
    {
        QFETCH(QSize, size);
        QFETCH(QString, title);
        QFETCH(bool, enabled);
        // Rows run in one process: each look must get its own picture, never
        // the one kept for the row before.
        BoxPair pair(size, title, enabled);
        QVERIFY(QTest::qWaitForWindowExposed(&pair.window));
        const QImage expected = pair.plain->grab().toImage();
        // Drawn directly, then kept, then copied from what was kept; blending
        // the kept picture may round a channel by one.
        for (int pass = 0; pass < 3; ++pass)
            QVERIFY(largestDifference(pair.framed->grab().toImage(), expected) <= 1);
    }

    void frameBoxRepaintsPartsInPlace()
    {
        BoxPair pair(QSize(300, 200), QString(), true);
        QVERIFY(QTest::qWaitForWindowExposed(&pair.window));
        const QImage expected = pair.plain->grab().toImage();
        // A ring, as when a preview covers the middle: four rectangles.
        const QRegion ring = QRegion(0, 0, 300, 200) - QRegion(10, 12, 280, 176);
        QImage reference(QSize(300, 200), QImage::Format_ARGB32_Premultiplied);
        reference.fill(Qt::magenta);
        {
            QPainter painter(&reference);
            painter.setClipRegion(ring);
            painter.drawImage(0, 0, expected);
        }
        for (int pass = 0; pass < 3; ++pass) {
            QImage partial(QSize(300, 200), QImage::Format_ARGB32_Premultiplied);
            partial.fill(Qt::magenta);
            pair.framed->render(&partial, QPoint(), ring, QWidget::DrawWindowBackground);
            QVERIFY(largestDifference(partial, reference) <= 1);
        }
    }

    void toolbarLooksAsQtDrawsIt_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("expanded");
        QTest::newRow("all buttons shown") << 900 << false;
        QTest::newRow("wider") << 1100 << false;
        QTest::newRow("too narrow, overflow button shown") << 300 << false;
        QTest::newRow("overflow opened") << 300 << true;
    }

    void toolbarLooksAsQtDrawsIt()
    {
        QFETCH(int, width);
        QFETCH(bool, expanded);
        ToolbarWindow ours(new Toolbar1, width);
        ToolbarWindow reference(new QtDrawnToolbar, width);
        QVERIFY(QTest::qWaitForWindowExposed(&ours.window));
        QVERIFY(QTest::qWaitForWindowExposed(&reference.window));
        if (expanded) {
            for (ToolbarWindow *shown : { &ours, &reference }) {
                auto *extension
                    = shown->toolbar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
                QVERIFY(extension && extension->isVisible());
                extension->click();
                QTRY_VERIFY(extension->isChecked());
            }
        }
        QTRY_COMPARE(ours.toolbar->size(), reference.toolbar->size());
        const QImage expected = reference.toolbar->grab().toImage();
        // Drawn directly, then kept, then copied from what was kept.
        for (int pass = 0; pass < 3; ++pass)
            QVERIFY(largestDifference(ours.toolbar->grab().toImage(), expected) <= 1);
    }

    void backdropHidesOnlyWhatItCovers_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<bool>("hides");
        QTest::newRow("opaque, larger") << QSize(2560, 28) << false << QSize(857, 28) << true;
        QTest::newRow("opaque, same size") << QSize(338, 16) << false << QSize(338, 16) << true;
        QTest::newRow("opaque, narrower than a wide window")
            << QSize(2560, 28) << false << QSize(3000, 28) << false;
        QTest::newRow("opaque, shorter") << QSize(338, 16) << false << QSize(338, 20) << false;
        QTest::newRow("with transparency") << QSize(2560, 28) << true << QSize(857, 28) << false;
    }

    void backdropHidesOnlyWhatItCovers()
    {
        QFETCH(QSize, picture);
        QFETCH(bool, alpha);
        QFETCH(QSize, canvas);
        QFETCH(bool, hides);
        QImage image(picture, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        image.fill(QColor(200, 205, 211));
        BackdropCanvas backdrop;
        backdrop.resize(canvas);
        backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
        backdrop.setBackdrop(std::make_shared<const QImage>(image));
        QCOMPARE(backdrop.testAttribute(Qt::WA_OpaquePaintEvent), hides);
        // Resizing over or past the picture's edge changes it.
        backdrop.resize(picture + QSize(1, 0));
        QVERIFY(!backdrop.testAttribute(Qt::WA_OpaquePaintEvent));
        backdrop.resize(picture);
        QCOMPARE(backdrop.testAttribute(Qt::WA_OpaquePaintEvent), !alpha);
        backdrop.setBackdrop(nullptr);
        QVERIFY(!backdrop.testAttribute(Qt::WA_OpaquePaintEvent));
    }

    void previewShrinksALargePictureAsBefore_data()
    {
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QSize>("picture");
        QTest::newRow("wider than the canvas") << QSize(200, 150) << QSize(460, 340);
        QTest::newRow("same picture, another canvas") << QSize(120, 150) << QSize(460, 340);
        QTest::newRow("taller than the canvas") << QSize(200, 150) << QSize(100, 400);
        QTest::newRow("fits unscaled") << QSize(200, 150) << QSize(80, 60);
    }

    void previewShrinksALargePictureAsBefore()
    {
        QFETCH(QSize, canvas);
        QFETCH(QSize, picture);
        static const Picture shared = patterned(QSize(460, 340));
        const Picture shown = picture == shared->size() ? shared : patterned(picture);
        PreviewCanvas preview;
        preview.resize(canvas);
        PreviewSide side(&preview);
        side.show(shown);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));

        QImage expected(canvas * preview.devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
        expected.setDevicePixelRatio(preview.devicePixelRatio());
        expected.fill(preview.palette().color(QPalette::Window));
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(PreviewGeometry::previewRect(canvas, shown->size()), *shown);
        }
        // Drawn directly, then kept, then copied from what was kept.
        for (int pass = 0; pass < 3; ++pass)
            QVERIFY(largestDifference(preview.grab().toImage(), expected) <= 1);
    }
};

QTEST_MAIN(PaintedOnceTest)

#include "tst_paintedonce.moc"
