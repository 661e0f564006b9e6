#include "platform/Pictures.h"

#include "platform/Paths.h"

#include <QHash>

namespace Pictures {

Picture named(const QString &fileName, bool whiteIsTransparent)
{
    static QHash<QString, Picture> loaded;
    const auto found = loaded.constFind(fileName);
    if (found != loaded.constEnd())
        return *found;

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
    Picture picture = std::make_shared<const QImage>(std::move(image));
    loaded.insert(fileName, picture);
    return picture;
}

Picture kstlsplash()
{
    return named(QStringLiteral("kstlsplash.jpeg"));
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
    return named(QStringLiteral("bottomLeopard2.png"));
}

Picture listboxHeadercopy()
{
    return named(QStringLiteral("listboxHeadercopy2.tif"));
}

} // namespace Pictures
