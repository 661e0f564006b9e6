#include "platform/Pictures.h"

#include "platform/Paths.h"

#include <QHash>
#include <QMutex>
#include <QThreadPool>

#include <atomic>
#include <future>
#include <vector>

namespace Pictures {

namespace {

QImage decode(const QString &fileName, bool whiteIsTransparent)
{
    QImage image(Paths::resource(fileName));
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
    Entry(QString fileName, bool whiteIsTransparent)
        : m_fileName(std::move(fileName))
        , m_whiteIsTransparent(whiteIsTransparent)
        , m_picture(m_promise.get_future().share())
    { }

    // Decodes the file unless another thread has claimed it.
    void claim()
    {
        if (!m_claimed.exchange(true))
            m_promise.set_value(std::make_shared<const QImage>(decode(m_fileName, m_whiteIsTransparent)));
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
        found = std::make_shared<Entry>(fileName, whiteIsTransparent);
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
