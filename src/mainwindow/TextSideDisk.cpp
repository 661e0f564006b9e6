// How the text view follows its file when another program changes it.
#include "mainwindow/TextSide.h"

#include "find/TextViewFinder.h"
#include "textview/TextSession.h"
#include "textview/TextView.h"

#include <QFileInfo>
#include <QScrollBar>

void TextSide::followDisk()
{
    if (m_loaded.path.isEmpty())
        return;
    const bool linked = m_session->isLinked() && m_session->currentTextFile() == m_loaded.path;
    const FileIdentity now = FileIdentity::of(m_loaded.path);
    if (!now.exists) {
        if (!m_loaded.gone) {
            m_loaded.gone = true;
            if (linked) {
                m_session->markGone();
            } else {
                m_view->setNotice(tr("“%1” was moved or deleted by another program.")
                                      .arg(QFileInfo(m_loaded.path).fileName()));
            }
        }
        return;
    }
    bool changed = false;
    if (linked) {
        // The program's own writes are recorded by the link: they are no change.
        changed = m_session->diskState() != TextFileLink::DiskState::Unchanged;
        if (changed && m_session->hasUnsavedEdits()) {
            // The question about the other version comes now, not at the next write.
            m_finder->finishReplacing();
            m_session->writeBack(false);
            return;
        }
    } else {
        changed = !now.sameStamp(m_loaded.seen);
    }
    if (!changed && !m_loaded.gone)
        return;
    if (!changed && linked && m_session->hasUnsavedEdits()) {
        // Back as it was: the edits can be written again.
        m_loaded.gone = false;
        m_session->writeBack(false);
        return;
    }
    const int line = m_view->currentLine();
    const int scrolled = m_view->verticalScrollBar()->value();
    const bool hadFocus = m_view->hasFocus();
    load(m_loaded.path, m_loaded.readOnly, m_loaded.linkForEdits);
    m_view->goToLine(line);
    m_view->verticalScrollBar()->setValue(scrolled);
    if (hadFocus)
        m_view->setFocus();
}
