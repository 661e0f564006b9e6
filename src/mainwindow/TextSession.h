#pragma once

#include "mainwindow/TextFileLink.h"

#include <QCoreApplication>
#include <QString>

class TextView;

// What the text view shows and where its edits go. Edits of a linked file are
// written back when the view loses the focus (the file stays linked, so later
// edits are written too), and when the selection changes or the window closes
// (the link is then dropped). A write never replaces a file that another
// program changed without asking, and a failed write is reported with the
// edited text kept on the clipboard.
class TextSession
{
    Q_DECLARE_TR_FUNCTIONS(TextSession)

public:
    // Files larger than this are shown read-only, in part.
    static constexpr qint64 sizeLimit = 32 * 1024 * 1024;
    // Lines longer than this are broken for display and shown read-only: the
    // text view lays such a line out far more slowly than the same text in
    // short lines.
    static constexpr int longestEditableLine = 64 * 1024;

    explicit TextSession(TextView *view);

    // Shows the file; linkForEdits lets edits be written back to it.
    void load(const QString &path, bool readOnly, bool linkForEdits);
    // Writes pending edits, then drops the link when detach is set.
    void writeBack(bool detach);

    QString currentTextFile() const { return m_link.path(); }
    bool textEdited() const { return m_textEdited; }
    // Whether the file shown can be edited at all (it may still be shown
    // read-only because of the list it came from).
    bool isEditableText() const { return m_editableText; }
    // Whether edits of the view can go back to a file.
    bool isLinked() const { return m_link.isEditable(); }
    void textChanged();

private:
    void writeEdits();
    void keepOnClipboard(const QString &text);

    TextView *m_view;
    TextFileLink m_link;
    bool m_textEdited = false;
    bool m_editableText = false;
    bool m_loading = false;
    bool m_writing = false;
};
