#include "platform/Pictures.h"

#include "platform/Paths.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QThreadPool>

#include <atomic>
#include <future>
#include <vector>

namespace Pictures {

namespace {

// The file at twice the size beside fileName: "name@2x.png" for "name.ext".
QString doubleFile(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? fileName : fileName.left(dot)) + QStringLiteral("@2x.png");
}

// The ratio of device pixels to pixels of the sharpest screen, which the
// pictures are decoded for; 1 before there is an application.
qreal screenRatio()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? qGuiApp->devicePixelRatio() : 1.0;
}

QImage read(const QString &fileName, qreal ratio)
{
    if (ratio > 1.0) {
        const QString sharper = Paths::resource(doubleFile(fileName));
        if (QFileInfo::exists(sharper)) {
            QImage image = QImageReader(sharper).read();
            if (!image.isNull()) {
                image.setDevicePixelRatio(2.0);
                return image;
            }
        }
    }
    return QImage(Paths::resource(fileName));
}

QImage decode(const QString &fileName, bool whiteIsTransparent, qreal ratio)
{
    QImage image = read(fileName, ratio);
    if (!image.isNull() && whiteIsTransparent) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if ((line[x] & 0x00ffffff) == 0x00ffffff)
                    line[x] = 0;
            }
        }
    }
    return image;
}

// One file's picture, decoded once by whichever thread claims it first.
class Entry
{
public:
    Entry(QString fileName, bool whiteIsTransparent, qreal ratio)
        : m_fileName(std::move(fileName))
        , m_whiteIsTransparent(whiteIsTransparent)
        , m_ratio(ratio)
        , m_picture(m_promise.get_future().share())
    { }

    // Decodes the file unless another thread has claimed it.
    void claim()
    {
        if (!m_claimed.exchange(true))
            m_promise.set_value(
                std::make_shared<const QImage>(decode(m_fileName, m_whiteIsTransparent, m_ratio)));
    }

    // The picture, decoding it here if nobody has started.
    Picture picture()
    {
        claim();
        return m_picture.get();
    }

private:
    const QString m_fileName;
    const bool m_whiteIsTransparent;
    const qreal m_ratio;
    std::atomic_bool m_claimed = false;
    std::promise<Picture> m_promise;
    std::shared_future<Picture> m_picture;
};

struct Loaded {
    QMutex mutex;
    QHash<QString, std::shared_ptr<Entry>> entries;
};

Loaded &loaded()
{
    static Loaded pictures;
    return pictures;
}

std::shared_ptr<Entry> entry(const QString &fileName, bool whiteIsTransparent, bool *added = nullptr)
{
    Loaded &pictures = loaded();
    const QMutexLocker lock(&pictures.mutex);
    std::shared_ptr<Entry> &found = pictures.entries[fileName];
    if (added)
        *added = !found;
    if (!found)
        found = std::make_shared<Entry>(fileName, whiteIsTransparent, screenRatio());
    return found;
}

} // namespace

Picture named(const QString &fileName, bool whiteIsTransparent)
{
    return entry(fileName, whiteIsTransparent)->picture();
}

void preload(const QStringList &fileNames)
{
    std::vector<std::shared_ptr<Entry>> started;
    for (const QString &fileName : fileNames) {
        bool added = false;
        std::shared_ptr<Entry> found = entry(fileName, false, &added);
        if (added)
            started.push_back(std::move(found));
    }
    if (started.empty())
        return;
    // The pool is waited for when the application ends, and each entry is
    // kept alive by the task itself.
    QThreadPool::globalInstance()->start([started = std::move(started)] {
        for (const std::shared_ptr<Entry> &one : started)
            one->claim();
    });
}

Picture kstlsplash()
{
    return named(QLatin1String(splashFile));
}

Picture folderLRG()
{
    return named(QStringLiteral("folderLRG.tiff"), true);
}

Picture preview()
{
    return named(QStringLiteral("preview.tiff"), true);
}

Picture KestrelboxLrg()
{
    return named(QStringLiteral("KestrelboxLrg.tiff"), true);
}

Picture kstlicon60()
{
    return named(QStringLiteral("kstlicon60.png"));
}

Picture bottomLeopard2()
{
    return named(QLatin1String(bottomBarFile));
}

Picture listboxHeadercopy()
{
    return named(QLatin1String(listHeaderFile));
}

} // namespace Pictures
