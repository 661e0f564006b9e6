/*
 * Builds the three file types at start-up and answers two questions about each: which filters a Qt
 * file dialog should offer, and whether a chosen path fits the type. Types are told apart only by
 * their name. "application" passes both questions to the platform. An empty extension list admits
 * any non-empty path. Otherwise a regular file's name must end in one of the extensions, ignoring
 * case.
 */
#include "prefs/FileTypes1.h"

#include "platform/DesktopApps.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

const QString applicationName = QStringLiteral("application");
const QString imageName = QStringLiteral("image");

FileType makeType(
    const QString &name, const QString &extensionText, const QString &macType, const QString &macCreator)
{
    // The text is split on comma and space, so ".png, .jpg" gives ".png" and ".jpg". An empty text
    // gives no extensions at all, which is what makes "all" admit anything.
    QStringList extensions = extensionText.split(QStringLiteral(", "), Qt::SkipEmptyParts);
    return { name, extensionText, extensions, macType, macCreator };
}

bool hasExtension(const FileType &type, const QString &fileName)
{
    for (const QString &extension : type.extensions) {
        if (fileName.endsWith(extension, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

namespace FileTypes1 {

void buildFileTypes()
{
    pApplication = makeType(applicationName, QStringLiteral(".app"), {}, {});
    pImage = makeType(imageName, QStringLiteral(".png, .jpg, .tif, .gif, .tiff, .jpeg, .bmp, .pict"), {}, {});
    pAll = makeType(QStringLiteral("all"), {}, QStringLiteral("????"), QStringLiteral("????"));
}

QStringList nameFiltersFor(const FileType &type)
{
    // What counts as an application differs by platform, so the filters come from the platform
    // rather than from ".app".
    if (type.name == applicationName)
        return DesktopApps::applicationNameFilters();
    if (type.extensions.isEmpty())
        return {};
    QStringList patterns;
    // For ".png, .jpg" this gives "*.png *.jpg *.PNG *.JPG": every lower-case pattern first, then
    // every upper-case one.
    for (const QString &extension : type.extensions)
        patterns << QLatin1Char('*') + extension.toLower();
    for (const QString &extension : type.extensions)
        patterns << QLatin1Char('*') + extension.toUpper();
    // Only the image type gets a translated label; any other type shows its own name, as in
    // "Pictures (*.png …)".
    const QString label
        = type.name == imageName ? QCoreApplication::translate("FileTypes1", "Pictures") : type.name;
    return { label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')') };
}

bool admits(const FileType &type, const QString &path)
{
    // An empty path is refused by every type, even one that admits anything.
    if (path.isEmpty())
        return false;
    if (type.name == applicationName)
        return DesktopApps::isApplication(path);
    if (type.extensions.isEmpty())
        return true;
    // A folder whose name ends in ".png" is still refused, because only a file passes isFile().
    const QFileInfo info(path);
    return info.isFile() && hasExtension(type, info.fileName());
}

} // namespace FileTypes1
