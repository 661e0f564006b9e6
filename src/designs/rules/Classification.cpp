/*
 * Applies name tests and a header-only picture test to a path or a selected row, and derives the
 * menu states from them; in both getType and classifyRow the cheap design-name test runs before
 * the picture test.
 */
#include "designs/rules/Classification.h"

#include "designs/rules/PictureCheck.h"

#include <QDir>
#include <QFileInfo>

namespace Classification {

bool hasDesignName(const QString &name)
{
    return name.endsWith(QStringLiteral(".svxDesign"), Qt::CaseInsensitive);
}

bool opensAsPicture(const QString &path)
{
    // A picture too large to decode, or one whose data turned out damaged,
    // is an other file, as the preview treats it.
    return PictureCheck::examine(path).verdict == PictureCheck::Verdict::Picture;
}

QString getType(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo item(QDir::cleanPath(path));
    if (!item.exists())
        return {};
    const QString name = item.fileName();
    if (hasDesignName(name))
        return QStringLiteral("theme");
    // A file with a picture header counts as an image even when it is named .css, .html, .plist or
    // .js.
    if (opensAsPicture(item.filePath()))
        return QStringLiteral("image");
    // A folder named like a file kind counts as that kind.
    if (name.endsWith(QStringLiteral(".css"), Qt::CaseInsensitive))
        return QStringLiteral("css");
    if (name.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive))
        return QStringLiteral("html");
    if (name.endsWith(QStringLiteral(".plist"), Qt::CaseInsensitive))
        return QStringLiteral("plist");
    if (name.endsWith(QStringLiteral(".js"), Qt::CaseInsensitive))
        return QStringLiteral("java");
    // A folder with none of those suffixes is "folder"; any other file gives an empty string.
    return item.isDir() ? QStringLiteral("folder") : QString();
}

ItemKind classifyRow(bool hasRow, const QString &rowText, const QString &path)
{
    if (!hasRow)
        return ItemKind::NoRow;
    const QFileInfo item(path);
    if (path.isEmpty() || !item.exists())
        return ItemKind::Missing;
    // The design name is judged on the row text, not on the path, which can name another item when
    // the name is unreachable.
    const bool designName = hasDesignName(rowText);
    if (item.isDir())
        return designName ? ItemKind::DesignFolder : ItemKind::OtherFolder;
    // A file named like a design is never a picture file, whatever its contents.
    if (!designName && opensAsPicture(path))
        return ItemKind::PictureFile;
    return ItemKind::OtherFile;
}

MenuStates menuAvailability(const QString &type, bool hasCurrentListWithRow, bool textViewVisible)
{
    MenuStates states;
    // Save As follows only the type word; Find and Select All follow only whether the text view is
    // visible.
    states.saveAs = type == QStringLiteral("theme");
    states.saveItemAs = hasCurrentListWithRow;
    states.find = textViewVisible;
    states.selectAll = textViewVisible;
    return states;
}

} // namespace Classification
