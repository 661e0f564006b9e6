#pragma once

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QString>
#include <QStringList>

// Row pictures of the design lists. A picture depends only on the item's MIME
// type, matched by name, so each type is drawn once however many rows use it
// and no file is ever opened to choose one.
class FileIcons
{
public:
    static FileIcons &instance();

    // Size of a row picture and where the 16 x 16 glyph sits inside it.
    static constexpr int pictureSize = 32;
    static constexpr int glyphSize = 16;
    static constexpr int glyphLeft = 10;
    static constexpr int glyphTop = 7;
    // Rows of the picture the list shows, so that rows stay 20 pixels high.
    static constexpr int rowIconTop = 5;
    static constexpr int rowIconHeight = 20;

    // The 32 x 32 picture of an item with this name; a link's carries a
    // small arrow at the glyph's lower left corner. It is drawn for the
    // sharpest screen: at a device pixel ratio of 2 it holds 64 x 64 device
    // pixels (its deviceIndependentSize() stays 32 x 32).
    QImage picture(const QString &fileName, bool isFolder, bool isLink = false);
    // The same picture cut to the list's row height.
    QIcon rowIcon(const QString &fileName, bool isFolder, bool isLink = false);
    // The MIME type name a picture is chosen and cached by. It is the type of
    // the name's extension (everything from its first dot on, case kept), or of
    // the whole name when it has none.
    QString typeName(const QString &fileName, bool isFolder);

    // The icon names a folder is drawn by, in order: those the MIME database
    // gives inode/directory, known without reading it.
    static QStringList folderIconNames();

    // Forgets every drawn picture, for a change of icon theme.
    void clear() { m_entries.clear(); }

private:
    struct Entry {
        QImage picture;
        QIcon rowIcon;
        QImage linkPicture;
        QIcon linkRowIcon;
    };

    FileIcons();
    const Entry &entry(const QString &fileName, bool isFolder);
    // Draws the theme's icon of the first of iconNames it has, or a stand-in.
    Entry render(const QStringList &iconNames, bool isFolder) const;

    QMimeDatabase m_mimes;
    QHash<QString, QString> m_typeByExtension;
    QHash<QString, Entry> m_entries;
};

// The small picture shown at the left of the row of the item at path: 32 x 32,
// transparent except for the item's icon in the square from (10, 7) to (25, 22).
QImage getIcon(const QString &path);
