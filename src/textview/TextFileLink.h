#pragma once

#include "textview/LoadedText.h"

#include <QCoreApplication>
#include <QString>

class DesignHistory;

// The link between the text view and the file it shows: where the file is,
// the form to write it back in, and what it was when last read or written, so
// that edits never silently overwrite a change made by another program.
// Each write is a command of the designs' history, when there is one.
class TextFileLink
{
    Q_DECLARE_TR_FUNCTIONS(TextFileLink)

public:
    explicit TextFileLink(DesignHistory *history = nullptr)
        : m_history(history)
    { }

    enum class DiskState {
        Unchanged,
        Changed, // rewritten or replaced by someone else
        Missing, // deleted or moved away
    };

    enum class WriteResult {
        Written,
        AlreadyOnDisk, // the bytes equal those read or last written: nothing written
        NotWritable, // not linked, or the file is read-only in the view
        ChangedOnDisk, // refused: another program changed or removed the file
        Failed, // error says why; the file is as it was
    };

    enum class Overwrite { No, Yes };

    void link(const QString &path, const LoadedText &loaded);
    void unlink();
    bool isLinked() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    bool isEditable() const { return isLinked() && m_format.editable; }
    const FileIdentity &identity() const { return m_format.identity; }

    // Usually one stat. The file is read and hashed only when its stamp has
    // changed (a touch alone is no change) or was fresh when recorded, where
    // a same-size rewrite within the same timestamp tick would not show.
    DiskState diskState();
    bool changedOnDisk() { return diskState() != DiskState::Unchanged; }

    // Writes the view's text in the file's own form. A file changed or removed
    // by someone else is written only with Overwrite::Yes.
    WriteResult write(const QString &viewText, QString *error = nullptr, Overwrite overwrite = Overwrite::No);

    // The view's text as the file's bytes (its encoding, byte-order mark and
    // line ends); ok is false when the encoding cannot hold the text.
    QByteArray encode(const QString &viewText, bool *ok) const;

    // The command the next write carries out, as the history names it
    // ("Text Edit" when none is given).
    void nameNextWrite(const QString &command) { m_nextCommand = command; }

private:
    // Writes bytes over the file, from its design's folder when it is in one.
    bool save(const QByteArray &bytes, QString *error) const;

    DesignHistory *m_history = nullptr;
    QString m_path;
    QString m_nextCommand;
    LoadedText m_format; // without the text
};
