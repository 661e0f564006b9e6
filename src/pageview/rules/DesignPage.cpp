#include "pageview/rules/DesignPage.h"

#include "platform/rules/BeneathFile.h"
#include "platform/rules/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

bool isDesignName(const QString &name)
{
    return name.endsWith(QLatin1String(".svxDesign"), Qt::CaseInsensitive)
        && name.size() > int(sizeof(".svxDesign") - 1);
}

// Whether inner is root or lies under it, both absolute and clean.
bool liesIn(const QString &inner, const QString &root)
{
    if (inner == root)
        return true;
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return inner.startsWith(prefix);
}

} // namespace

namespace DesignPage {

QString designFolderOf(const QString &path)
{
    if (path.isEmpty())
        return {};
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!current.isEmpty()) {
        const QFileInfo info(current);
        if (isDesignName(info.fileName()))
            return current;
        const QString parent = info.path();
        if (parent == current)
            break;
        current = parent;
    }
    return {};
}

QString pageName(const QString &designFolder)
{
    if (RegularFile::isRegular(designFolder + QStringLiteral("/preview.html")))
        return QStringLiteral("preview.html");
    return QString::fromLatin1(specimenName);
}

QString relativePathOf(const QUrl &url, const QString &host)
{
    if (url.scheme() != QLatin1String(scheme) || url.host() != host || host.isEmpty())
        return {};
    const QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty() || path.contains(QChar(0)) || path.contains(QLatin1Char('\\')))
        return {};
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return {};
    }
    return parts.join(QLatin1Char('/'));
}

bool allowsRequest(const QUrl &url, const QString &host)
{
    if (url.scheme() == QLatin1String("data"))
        return true;
    return !relativePathOf(url, host).isEmpty();
}

QUrl addressOf(const QString &relativePath, const QString &host)
{
    QUrl url;
    url.setScheme(QString::fromLatin1(scheme));
    url.setHost(host);
    url.setPath(QLatin1Char('/') + relativePath);
    return url;
}

QString servedPath(const QString &designFolder, const QString &relativePath, QString *error)
{
    const QString root = QFileInfo(designFolder).canonicalFilePath();
    if (root.isEmpty() || relativePath.isEmpty()) {
        *error = QStringLiteral("no such design");
        return {};
    }
    const QString asked = QDir::cleanPath(root + QLatin1Char('/') + relativePath);
    if (!liesIn(asked, root) || asked == root) {
        *error = QStringLiteral("outside the design");
        return {};
    }
    // Links are followed before the file is opened: one that leads out of the
    // design is refused whatever it leads to.
    const QString target = QFileInfo(asked).canonicalFilePath();
    if (target.isEmpty()) {
        *error = QStringLiteral("missing");
        return {};
    }
    if (!liesIn(target, root)) {
        *error = QStringLiteral("outside the design");
        return {};
    }
    return target;
}

Answer read(const QString &designFolder, const QString &relativePath, qint64 maxBytes)
{
    Answer answer;
    const QString target = servedPath(designFolder, relativePath, &answer.error);
    if (target.isEmpty())
        return answer;
    // What was checked by name is opened again from the design's folder,
    // never by the whole path: a name swapped for a link leading out since
    // the check is refused.
    const QString root = QFileInfo(designFolder).canonicalFilePath();
    const QString asked = QDir::cleanPath(root + QLatin1Char('/') + relativePath);
    QString error;
    const std::unique_ptr<QFile> file = BeneathFile::openRegular(
        QFile::encodeName(root), QFile::encodeName(asked.mid(root.size() + 1)), &error);
    if (!file) {
        answer.error = error.isEmpty() ? QStringLiteral("not readable") : error;
        return answer;
    }
    if (maxBytes >= 0 && file->size() > maxBytes) {
        answer.error = QStringLiteral("too large");
        return answer;
    }
    answer.bytes = file->read(maxBytes >= 0 ? maxBytes : file->size());
    if (file->error() != QFileDevice::NoError) {
        answer.error = file->errorString();
        answer.bytes.clear();
        return answer;
    }
    answer.mimeType = mimeTypeOf(relativePath);
    return answer;
}

QByteArray mimeTypeOf(const QString &fileName)
{
    static const std::pair<const char *, const char *> types[] = {
        { "html", "text/html" },
        { "htm", "text/html" },
        { "css", "text/css" },
        { "js", "text/javascript" },
        { "png", "image/png" },
        { "jpg", "image/jpeg" },
        { "jpeg", "image/jpeg" },
        { "gif", "image/gif" },
        { "svg", "image/svg+xml" },
        { "webp", "image/webp" },
        { "ico", "image/x-icon" },
        { "woff", "font/woff" },
        { "woff2", "font/woff2" },
        { "ttf", "font/ttf" },
        { "otf", "font/otf" },
        { "txt", "text/plain" },
    };
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const auto &[extension, type] : types) {
        if (suffix == QLatin1String(extension))
            return type;
    }
    return "application/octet-stream";
}

QByteArray specimen(const QString &designFolder)
{
    QFile file(QStringLiteral(":/kestrelbox/specimen.html"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString page = QString::fromUtf8(file.readAll());
    page.replace(QStringLiteral("{{DESIGN}}"), QFileInfo(designFolder).completeBaseName().toHtmlEscaped());
    page.replace(QStringLiteral("{{PICTURE}}"), firstPicture(designFolder).toHtmlEscaped());
    return page.toUtf8();
}

QString firstPicture(const QString &designFolder)
{
    QDir images(designFolder + QStringLiteral("/images"));
    QStringList names = images.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    std::sort(names.begin(), names.end());
    for (const QString &name : names) {
        const QByteArray type = mimeTypeOf(name);
        const QString relative = QStringLiteral("images/") + name;
        QString error;
        if (type.startsWith("image/") && !servedPath(designFolder, relative, &error).isEmpty()
            && RegularFile::isRegular(images.filePath(name)))
            return relative;
    }
    return {};
}

} // namespace DesignPage
