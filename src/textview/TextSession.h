#pragma once

#include "textview/TextFileLink.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

class TextView;

// What the text view shows and where its edits go. Edits of a linked file are
// written back when the view loses the focus (the file stays linked, so later
// edits are written too), and when the selection changes or the window closes
// (the link is then dropped). A write never replaces a file that another
// program changed without asking, never recreates a file that was moved or
// deleted, and never leaves the file's design. Edits that could not be
// written stay pending in the view, marked as not saved, until they are
// written, saved elsewhere or discarded by the user's choice.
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

    // Writes back are recorded in history, when given.
    TextSession(TextView *view, DesignHistory *history);

    // Shows the file; linkForEdits lets edits be written back to it.
    void load(const QString &path, bool readOnly, bool linkForEdits);
    // Writes pending edits, then drops the link when detach is set. False when
    // the edits could not be written: they stay pending and the link stays.
    bool writeBack(bool detach);
    // Before the view shows something else or the program ends: writes the
    // edits, and when that fails asks whether to save them elsewhere or
    // discard them. True when nothing is pending any more (the link is then
    // dropped); false when the user cancelled.
    bool release();
    // Without asking, for an ending forced by the system or by an error:
    // writes the edits when that needs no question, and otherwise keeps them
    // in a rescue file. Returns the rescue file's path (empty when none was
    // needed, or when keeping failed: error then says why).
    QString writeOrRescue(QString *error = nullptr);
    // Keeps linked edits in a rescue file whether or not they could be written.
    QString rescue(QString *error = nullptr);

    // Edits of a linked file not yet on disk.
    bool hasUnsavedEdits() const { return m_link.isLinked() && m_textEdited; }
    // Edits that a write could not put on disk (shown as not saved).
    bool hasPendingEdits() const { return hasUnsavedEdits() && !m_notSaved.isEmpty(); }
    // Why the edits are not saved; empty when nothing is pending.
    QString notSavedReason() const { return hasPendingEdits() ? m_notSaved : QString(); }

    QString currentTextFile() const { return m_link.path(); }
    bool textEdited() const { return m_textEdited; }
    // Whether the file shown can be edited at all (it may still be shown
    // read-only because of the list it came from).
    bool isEditableText() const { return m_editableText; }
    // Whether edits of the view can go back to a file.
    bool isLinked() const { return m_link.isEditable(); }
    void textChanged();
    // The next write-back carries out command (for the history).
    void nameNextWrite(const QString &command) { m_link.nameNextWrite(command); }
    // The bytes the linked file would hold with the view's text, in its own
    // encoding and line ends; none when the text cannot be encoded so.
    std::optional<QByteArray> shownBytes() const;
    // How the linked file stands against what was last read or written.
    TextFileLink::DiskState diskState() { return m_link.diskState(); }
    // The linked file was moved or deleted by another program: pending edits
    // stay, marked as not saved; the view says so either way.
    void markGone();

private:
    enum class Questions { Ask, Never };

    void writeEdits(Questions questions);
    void markNotSaved(const QString &reason);
    void markSaved();
    void forget();
    // The save dialog; false when cancelled or the write failed (reported).
    bool saveElsewhere();
    QByteArray editedBytes(bool *ok) const;

    TextView *m_view;
    TextFileLink m_link;
    bool m_textEdited = false;
    bool m_editableText = false;
    bool m_loading = false;
    bool m_writing = false;
    // The user kept another program's version: the edits go there no more.
    bool m_keptOtherVersion = false;
    // The user chose to replace another program's version.
    bool m_replaceChosen = false;
    QString m_notSaved;
};
