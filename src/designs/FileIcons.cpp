#include "designs/FileIcons.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStandardPaths>

namespace {

const QString folderType = QStringLiteral("inode/directory");
// Names without an extension are remembered whole; this bounds how many.
constexpr qsizetype typeMemoryLimit = 20000;

// Without a desktop session (the offscreen platform, a bare window manager) Qt
// has no icon theme, or only "hicolor", which holds applications' icons and no
// file types; fall back to the freedesktop themes that the system has installed.
void chooseIconTheme()
{
    const QString current = QIcon::themeName();
    if (!current.isEmpty() && current != QLatin1String("hicolor"))
        return;
    QStringList searchPaths = QIcon::themeSearchPaths();
    const QStringList dataIcons = QStandardPaths::locateAll(
        QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory);
    for (const QString &path : dataIcons) {
        if (!searchPaths.contains(path))
            searchPaths.append(path);
    }
    QIcon::setThemeSearchPaths(searchPaths);
    for (const QString &theme : { QStringLiteral("Adwaita"), QStringLiteral("hicolor") }) {
        for (const QString &path : std::as_const(searchPaths)) {
            if (QFileInfo::exists(path + QLatin1Char('/') + theme + QStringLiteral("/index.theme"))) {
                QIcon::setThemeName(theme);
                return;
            }
        }
    }
}

QStringList iconNamesOf(const QMimeType &type)
{
    return { type.iconName(), type.genericIconName() };
}

QIcon themeIcon(const QStringList &names)
{
    for (const QString &name : names) {
        if (!name.isEmpty() && QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    return {};
}

// Drawn where the theme has no icon: a plain folder or a page with a folded corner.
void drawStandIn(QPainter &painter, const QRectF &square, bool isFolder)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 100, 115), 1.0));
    if (isFolder) {
        QPainterPath folder;
        folder.moveTo(square.left() + 0.5, square.top() + 3.5);
        folder.lineTo(square.left() + 6.5, square.top() + 3.5);
        folder.lineTo(square.left() + 8.0, square.top() + 5.0);
        folder.lineTo(square.right() - 0.5, square.top() + 5.0);
        folder.lineTo(square.right() - 0.5, square.bottom() - 1.5);
        folder.lineTo(square.left() + 0.5, square.bottom() - 1.5);
        folder.closeSubpath();
        painter.setBrush(QColor(120, 165, 215));
        painter.drawPath(folder);
        return;
    }
    QPainterPath page;
    page.moveTo(square.left() + 2.5, square.top() + 0.5);
    page.lineTo(square.right() - 5.5, square.top() + 0.5);
    page.lineTo(square.right() - 1.5, square.top() + 4.5);
    page.lineTo(square.right() - 1.5, square.bottom() - 0.5);
    page.lineTo(square.left() + 2.5, square.bottom() - 0.5);
    page.closeSubpath();
    painter.setBrush(QColor(250, 250, 250));
    painter.drawPath(page);
    painter.drawLine(
        QPointF(square.right() - 5.5, square.top() + 0.5), QPointF(square.right() - 5.5, square.top() + 4.5));
    painter.drawLine(
        QPointF(square.right() - 5.5, square.top() + 4.5), QPointF(square.right() - 1.5, square.top() + 4.5));
}

// The mark of a link: a white tile with a curved arrow, in the glyph's lower
// left corner, as file managers mark links.
void drawLinkMark(QPainter &painter, const QRect &square)
{
    const QRectF tile(square.left(), square.bottom() - 7.0, 8.0, 8.0);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 60), 1.0));
    painter.setBrush(Qt::white);
    painter.drawRect(tile.adjusted(0.5, 0.5, -0.5, -0.5));
    QPainterPath arrow;
    arrow.moveTo(tile.left() + 2.0, tile.bottom() - 1.5);
    arrow.quadTo(tile.left() + 2.0, tile.top() + 2.5, tile.right() - 2.0, tile.top() + 2.5);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arrow);
    painter.drawLine(
        QPointF(tile.right() - 2.0, tile.top() + 2.5), QPointF(tile.right() - 4.0, tile.top() + 1.0));
    painter.drawLine(
        QPointF(tile.right() - 2.0, tile.top() + 2.5), QPointF(tile.right() - 4.0, tile.top() + 4.5));
}

QIcon rowIconOf(const QImage &picture)
{
    // The selected state gets the same pixels: the list draws its own selection
    // and a tinted icon would look disabled on it. The rows are cut in device
    // pixels, as the picture may be drawn for a sharper screen.
    const qreal ratio = picture.devicePixelRatio();
    QImage cut = picture.copy(0, qRound(FileIcons::rowIconTop * ratio),
        qRound(FileIcons::pictureSize * ratio), qRound(FileIcons::rowIconHeight * ratio));
    cut.setDevicePixelRatio(ratio);
    const QPixmap row = QPixmap::fromImage(cut);
    QIcon rowIcon;
    rowIcon.addPixmap(row, QIcon::Normal);
    rowIcon.addPixmap(row, QIcon::Selected);
    return rowIcon;
}

} // namespace

FileIcons &FileIcons::instance()
{
    static FileIcons icons;
    return icons;
}

FileIcons::FileIcons()
{
    chooseIconTheme();
}

QStringList FileIcons::folderIconNames()
{
    return { QStringLiteral("inode-directory"), QStringLiteral("folder") };
}

QString FileIcons::typeName(const QString &fileName, bool isFolder)
{
    if (isFolder)
        return folderType;
    // A name that no extension pattern of the MIME database matches costs a
    // tenth of a millisecond to look up (every Info.plist, for one), so each
    // extension is looked up once, on a stand-in name.
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'), 1);
    const QString extension = dot < 0 ? fileName : fileName.mid(dot);
    const auto known = m_typeByExtension.constFind(extension);
    if (known != m_typeByExtension.constEnd())
        return *known;
    const QString probe = dot < 0 ? fileName : QLatin1Char('x') + extension;
    const QString type = m_mimes.mimeTypeForFile(probe, QMimeDatabase::MatchExtension).name();
    if (m_typeByExtension.size() >= typeMemoryLimit)
        m_typeByExtension.clear();
    m_typeByExtension.insert(extension, type);
    return type;
}

QImage FileIcons::picture(const QString &fileName, bool isFolder, bool isLink)
{
    const Entry &found = entry(fileName, isFolder);
    return isLink ? found.linkPicture : found.picture;
}

QIcon FileIcons::rowIcon(const QString &fileName, bool isFolder, bool isLink)
{
    const Entry &found = entry(fileName, isFolder);
    return isLink ? found.linkRowIcon : found.rowIcon;
}

const FileIcons::Entry &FileIcons::entry(const QString &fileName, bool isFolder)
{
    const QString type = typeName(fileName, isFolder);
    auto found = m_entries.constFind(type);
    if (found == m_entries.constEnd()) {
        // Knowing a folder's names saves reading the MIME database, a
        // millisecond and more, before the design lists (all folders) first
        // show; it is read at the first file.
        const QStringList names
            = type == folderType ? folderIconNames() : iconNamesOf(m_mimes.mimeTypeForName(type));
        found = m_entries.insert(type, render(names, type == folderType));
    }
    return *found;
}

FileIcons::Entry FileIcons::render(const QStringList &iconNames, bool isFolder) const
{
    // Drawn for the sharpest screen: its device pixels, the same layout in pixels.
    const qreal ratio = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        ? std::max(qGuiApp->devicePixelRatio(), 1.0)
        : 1.0;
    QImage picture(QSize(pictureSize, pictureSize) * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    const QRect square(glyphLeft, glyphTop, glyphSize, glyphSize);
    {
        QPainter painter(&picture);
        painter.setClipRect(square);
        const QPixmap glyph = themeIcon(iconNames).pixmap(QSize(glyphSize, glyphSize), ratio);
        if (glyph.isNull()) {
            drawStandIn(painter, square, isFolder);
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawPixmap(square, glyph);
        }
    }

    QImage linkPicture = picture;
    {
        QPainter painter(&linkPicture);
        drawLinkMark(painter, square);
    }
    return { picture, rowIconOf(picture), linkPicture, rowIconOf(linkPicture) };
}

QImage getIcon(const QString &path)
{
    // Links are shown as themselves, never as what they point to.
    const QFileInfo info(path);
    return FileIcons::instance().picture(
        info.fileName(), info.isDir() && !info.isSymLink(), info.isSymLink());
}
