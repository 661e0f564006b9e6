// How the right side of the window follows the files it shows when another
// program changes them.
#include "mainwindow/ItemView.h"

#include "designs/FileLister.h"
#include "mainwindow/PreviewSide.h"
#include "mainwindow/TextSide.h"

#include <QFileInfo>

void ItemView::noteRow(std::function<void()> showAgain)
{
    // Whatever the row shows is noted as it is shown; a row showing no file
    // leaves nothing to follow.
    m_showAgain = std::move(showAgain);
    noteShown({}, false);
}

void ItemView::noteShown(const QStringList &files, bool text)
{
    m_seen.clear();
    for (const QString &file : files)
        m_seen.append(FileIdentity::of(file));
    const bool same = files == m_shownFiles && text == m_shownIsText;
    m_shownFiles = files;
    m_shownIsText = text;
    if (!same)
        Q_EMIT shownFilesChanged();
}

void ItemView::followDisk(const QStringList &changed)
{
    const bool concerned = std::any_of(m_shownFiles.begin(), m_shownFiles.end(),
        [&changed](const QString &file) { return changed.contains(file); });
    if (!concerned)
        return;
    if (m_shownIsText) {
        m_text.followDisk();
        return;
    }
    bool differs = false;
    bool anyThere = false;
    for (qsizetype i = 0; i < m_shownFiles.size(); ++i) {
        const FileIdentity now = FileIdentity::of(m_shownFiles.at(i));
        anyThere = anyThere || now.exists;
        differs
            = differs || now.exists != m_seen.at(i).exists || (now.exists && !now.sameStamp(m_seen.at(i)));
    }
    if (!differs)
        return; // the program's own change, shown already
    if (!anyThere && m_shownFiles.size() == 1) {
        const QString name = QFileInfo(m_shownFiles.constFirst()).fileName();
        m_preview.setSizeText(QString());
        setPreview(nullptr, tr("“%1” was moved or deleted by another program.").arg(name));
        noteShown(m_shownFiles, false);
        return;
    }
    if (m_showAgain)
        m_showAgain();
}
