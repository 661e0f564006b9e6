#include "textview/TextFileLink.h"

#include "history/ChangeScope.h"
#include "platform/rules/BeneathFile.h"
#include "platform/rules/Sentence.h"
#include "textview/TextFileCodec.h"
#include "textview/rules/EditPermission.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

void TextFileLink::link(const QString &path, const LoadedText &loaded)
{
    m_path = path;
    m_format = loaded;
    m_format.text.clear();
}

void TextFileLink::unlink()
{
    m_path.clear();
    m_format = LoadedText();
}

TextFileLink::DiskState TextFileLink::diskState()
{
    if (!isLinked())
        return DiskState::Unchanged;
    const FileIdentity now = FileIdentity::of(m_path);
    if (!now.exists)
        return DiskState::Missing;
    FileIdentity &recorded = m_format.identity;
    const bool sameStamp = now.sameStamp(recorded);
    if (sameStamp && !recorded.recentWhenRecorded)
        return DiskState::Unchanged;
    // A new stamp with the same bytes (touched, or saved unchanged by an
    // editor) is no change; a fresh stamp may hide a rewrite in the same tick.
    if (recorded.hash.isEmpty())
        return sameStamp ? DiskState::Unchanged : DiskState::Changed;
    if (FileIdentity::hashOfFile(m_path) != recorded.hash)
        return DiskState::Changed;
    // Any later rewrite gets a later modification time, so from here on the
    // stamp alone tells.
    const QByteArray hash = recorded.hash;
    recorded = now;
    recorded.hash = hash;
    return DiskState::Unchanged;
}

TextFileLink::WriteResult TextFileLink::write(const QString &viewText, QString *error, Overwrite overwrite)
{
    if (!isEditable())
        return WriteResult::NotWritable;
    bool encoded = false;
    const QByteArray bytes = TextFileCodec::encode(viewText, m_format, &encoded);
    if (!encoded) {
        if (error) {
            *error = tr("%1 could not be saved: the text holds a character its encoding cannot store.")
                         .arg(QDir::toNativeSeparators(m_path));
        }
        return WriteResult::Failed;
    }
    const DiskState state = diskState();
    const QByteArray hash = FileIdentity::hashOf(bytes);
    if (state == DiskState::Unchanged && hash == m_format.identity.hash)
        return WriteResult::AlreadyOnDisk;
    if (state != DiskState::Unchanged && overwrite == Overwrite::No)
        return WriteResult::ChangedOnDisk;
    if (state == DiskState::Missing)
        return WriteResult::ChangedOnDisk; // never made again under its old name
    // Checked again at every write: the link may have been turned since.
    if (!EditPermission::staysInDesign(m_path)) {
        if (error) {
            *error = tr("it is a link to “%1”, outside the design, and Kestrelbox does not write there.")
                         .arg(QDir::toNativeSeparators(EditPermission::linkTarget(m_path)));
        }
        return WriteResult::Failed;
    }
    const QString command
        = m_nextCommand.isEmpty() ? tr("Text Edit") : std::exchange(m_nextCommand, QString());
    // A write-back is the text view's own: its undo is the view's.
    std::optional<ChangeScope> scope;
    if (m_history) {
        scope.emplace(*m_history, command, ChangeScope::Undo::NotOffered);
        scope->keep(m_path);
    }
    if (!save(bytes, error))
        return WriteResult::Failed;
    if (scope)
        scope->commit(m_path, m_path);
    m_format.identity = FileIdentity::of(m_path);
    m_format.identity.hash = hash;
    return WriteResult::Written;
}

bool TextFileLink::save(const QByteArray &bytes, QString *error) const
{
    const QString design = EditPermission::designFolderOf(m_path);
    if (design.isEmpty())
        return TextFileCodec::save(m_path, bytes, error);
    // In a design, the file is replaced from the design's folder: a name
    // turned into a link leading out since the check above is refused, and
    // nothing is written outside.
    const QString root = QFileInfo(design).canonicalFilePath();
    const QString target = QFileInfo(m_path).canonicalFilePath();
    QString reason;
    if (!root.isEmpty() && target.startsWith(root + QLatin1Char('/'))
        && BeneathFile::replace(
            QFile::encodeName(root), QFile::encodeName(target.mid(root.size() + 1)), bytes, &reason))
        return true;
    if (error) {
        *error = tr("%1 could not be saved: %2")
                     .arg(QDir::toNativeSeparators(m_path),
                         asSentence(reason.isEmpty() ? tr("it is no longer inside the design") : reason));
    }
    return false;
}

QByteArray TextFileLink::encode(const QString &viewText, bool *ok) const
{
    return TextFileCodec::encode(viewText, m_format, ok);
}
