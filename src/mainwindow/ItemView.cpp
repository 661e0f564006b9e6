#include "mainwindow/ItemView.h"

#include "designs/FileLister.h"
#include "designs/rules/Classification.h"
#include "mainwindow/DesignLists.h"
#include "mainwindow/PreviewCanvas.h"
#include "mainwindow/PreviewSide.h"
#include "mainwindow/TextSide.h"
#include "platform/FolderAccess.h"
#include "platform/Pictures.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/TextView.h"

#include <QFileInfo>
#include <QLabel>

ItemView::ItemView(
    PreviewSide &preview, TextSide &text, PreviewCanvas *canvas, QLabel *sizeLabel, QObject *parent)
    : QObject(parent)
    , m_preview(preview)
    , m_text(text)
    , m_canvas(canvas)
    , m_sizeLabel(sizeLabel)
{ }

void ItemView::showPreviewSide()
{
    m_canvas->setVisible(true);
    m_text.view()->setVisible(false);
}

void ItemView::showTextSide()
{
    m_canvas->setVisible(false);
    m_text.view()->setVisible(true);
}

void ItemView::showSplash()
{
    setPreview(Pictures::kstlsplash());
    showPreviewSide();
    m_canvas->repaint();
}

void ItemView::setPreview(const Picture &picture, const QString &message)
{
    m_preview.show(picture, message);
}

bool ItemView::showPictureItem(FileLister *list, const QString &path, const QString &prefix)
{
    m_pictureList = list;
    const bool shown = m_preview.showPictureItem(path, prefix);
    if (shown)
        noteShown({ path }, false);
    return shown;
}

bool ItemView::showUnopenable(FileLister *list, const QString &path)
{
    QString reason = list->selectedRowProblem();
    if (reason.isEmpty() && QFileInfo(path).isDir())
        reason = FolderAccess::readProblem(path);
    if (reason.isEmpty())
        return false;
    m_text.writeBack(true);
    showPreviewSide();
    m_preview.setSizeText(QString());
    setPreview(nullptr, reason);
    return true;
}

void ItemView::loadTextFile(const QString &path, bool readOnly, bool linkForEdits)
{
    m_canvas->setVisible(false);
    m_preview.setSizeText(QString());
    m_text.load(path, readOnly, linkForEdits);
    noteShown({ path }, true);
    m_preview.setSizeText(PreviewSide::linkNote(path).trimmed());
    m_text.view()->setVisible(true);
}

void ItemView::loadEditableTextFile(FileLister *list, const QString &path)
{
    // With editing off the file is never linked, so nothing can be written.
    const bool allowEdit = prefsDict().allowEdit();
    loadTextFile(path, !allowEdit, allowEdit);
    m_linkedList = m_text.currentTextFile().isEmpty() ? nullptr : list;
}

bool ItemView::showFolderRow(FileLister *list, const QFileInfo &item, bool designName)
{
    if (showUnopenable(list, item.filePath()))
        return true;
    if (!m_preview.showDesignThumbnail(designName, item))
        return false;
    noteShown({ item.filePath() + QStringLiteral("/thumbnail.tiff"),
                  item.filePath() + QStringLiteral("/thumbnail.png") },
        false);
    return true;
}

void ItemView::showInstalledRow(FileLister *list)
{
    noteRow([this, list] { showInstalledRow(list); });
    const int row = list->selectedRow();
    if (row < 0)
        return;
    showPreviewSide();
    const QFileInfo item(DesignLists::selectedPath(list));
    const bool designName = Classification::hasDesignName(list->cellText(row, 0));
    if (showFolderRow(list, item, designName))
        return;
    m_sizeLabel->setVisible(true);
    if (!designName && showPictureItem(list, item.filePath(), tr("Image Size: ")))
        return;
    if (item.exists() && item.isDir()) {
        setPreview(nullptr);
        return;
    }
    if (item.exists()) {
        m_text.writeBack(true);
        loadTextFile(item.filePath(), true, false);
    }
}

void ItemView::showUserRow(FileLister *list)
{
    noteRow([this, list] { showUserRow(list); });
    const int row = list->selectedRow();
    if (row < 0) {
        setPreview(Pictures::kstlsplash());
        m_sizeLabel->setVisible(true);
        return;
    }
    showPreviewSide();
    const QFileInfo item(DesignLists::selectedPath(list));
    const bool designName = Classification::hasDesignName(list->cellText(row, 0));
    if (showFolderRow(list, item, designName))
        return;
    m_text.writeBack(true);
    m_text.view()->setVisible(false);
    m_sizeLabel->setVisible(true);
    if (!designName && showPictureItem(list, item.filePath(), tr("Actual Image Size: ")))
        return;
    if (item.exists() && !item.isDir())
        loadEditableTextFile(list, item.filePath());
}

void ItemView::showUninstalledRow(FileLister *list)
{
    noteRow([this, list] { showUninstalledRow(list); });
    const int row = list->selectedRow();
    showPreviewSide();
    const QString rowText = row >= 0 ? list->cellText(row, 0) : QString();
    const QFileInfo item(DesignLists::selectedPath(list));
    const bool designName = Classification::hasDesignName(rowText);
    if (row >= 0 && showUnopenable(list, item.filePath()))
        return;
    if (!designName && row >= 0 && item.isDir()) {
        setPreview(Pictures::folderLRG());
        m_preview.setSizeText(QString());
        return;
    }
    m_text.writeBack(true);
    m_text.view()->setVisible(false);
    m_sizeLabel->setVisible(true);
    if (row < 0)
        return;
    if (!designName && showPictureItem(list, item.filePath(), tr("Actual Image Size: ")))
        return;
    if (designName
        && showPictureItem(list, item.filePath() + QStringLiteral("/thumbnail.png"), tr("Image Size: ")))
        return;
    if (item.exists() && !item.isDir())
        loadEditableTextFile(list, item.filePath());
    else if (!item.exists())
        setPreview(nullptr); // a link to itself, say: nothing of the row before stays either
}
