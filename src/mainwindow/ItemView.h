#pragma once

#include "platform/Picture.h"
#include "textview/FileIdentity.h"

#include <QList>
#include <QStringList>

#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>

class FileLister;
class PreviewCanvas;
class PreviewSide;
class QFileInfo;
class QLabel;
class TextSide;

// The right side of the window as the selected row of a list shows it: a
// design's thumbnail, a picture, a text file (linked for edits in the lists
// that may be edited), or why the row cannot be opened. Which list may edit
// and which rows show what is decided here; the window only says which list
// changed.
class ItemView : public QObject
{
    Q_OBJECT

public:
    ItemView(PreviewSide &preview, TextSide &text, PreviewCanvas *canvas, QLabel *sizeLabel,
        QObject *parent = nullptr);

    // Shows the selected row of the installed designs (browsed only).
    void showInstalledRow(FileLister *list);
    // Shows the selected row of the user designs; no row shows the splash.
    void showUserRow(FileLister *list);
    // Shows the selected row of the uninstalled designs.
    void showUninstalledRow(FileLister *list);

    // The preview in front of the text view.
    void showPreviewSide();
    // The text view in front of the preview.
    void showTextSide();
    // The preview shows the splash, the text view nothing.
    void showSplash();
    void setPreview(const Picture &picture, const QString &message = QString());

    // The files on show: the text file, the picture, or a design's thumbnails.
    QStringList shownFiles() const { return m_shownFiles; }
    // Some of the files on show may have been changed by another program
    // (ItemViewDisk.cpp): the text view follows its file, a picture or a
    // thumbnail changed is shown afresh with its size, and one moved or
    // deleted is said so.
    void followDisk(const QStringList &changed);

    // The list the linked text file was selected in; none when no file is linked.
    FileLister *linkedList() const { return m_linkedList; }
    // The list whose selected picture the preview shows or is decoding.
    FileLister *pictureList() const { return m_pictureList; }

Q_SIGNALS:
    void shownFilesChanged();

private:
    // What a row shows, to show it again when its files change.
    void noteRow(std::function<void()> showAgain);
    void noteShown(const QStringList &files, bool text);

    // A row that cannot be opened (a folder that cannot be read, a name the
    // system cannot give back) shows why in the preview; false for any other.
    bool showUnopenable(FileLister *list, const QString &path);
    // A row that cannot be opened or a design folder (its thumbnail); false
    // for any other row.
    bool showFolderRow(FileLister *list, const QFileInfo &item, bool designName);
    bool showPictureItem(FileLister *list, const QString &path, const QString &prefix);
    void loadTextFile(const QString &path, bool readOnly, bool linkForEdits);
    // A file of the user or the uninstalled list, linked when editing is on.
    void loadEditableTextFile(FileLister *list, const QString &path);

    PreviewSide &m_preview;
    TextSide &m_text;
    PreviewCanvas *m_canvas;
    QLabel *m_sizeLabel;
    QPointer<FileLister> m_linkedList;
    QPointer<FileLister> m_pictureList;
    std::function<void()> m_showAgain;
    QStringList m_shownFiles;
    QList<FileIdentity> m_seen;
    bool m_shownIsText = false;
};
