#include "textview/TextSession.h"

#include "platform/Dialogs.h"
#include "platform/RescueFile.h"
#include "platform/rules/AtomicFile.h"
#include "textview/TextFileCodec.h"
#include "textview/TextView.h"
#include "textview/rules/EditPermission.h"

#include <QDir>
#include <QFileInfo>

#include <future>
#include <system_error>

namespace {

// Breaks lines longer than limit so the view lays them out quickly; the file
// is read-only then, so the breaks are never written.
QString breakLongLines(const QString &text, int limit, bool *broken)
{
    *broken = false;
    // Most files have no such line: that is found out a line at a time.
    qsizetype start = 0;
    for (qsizetype end = text.indexOf(u'\n'); end >= 0; end = text.indexOf(u'\n', start)) {
        if (end - start > limit)
            break;
        start = end + 1;
    }
    if (text.indexOf(u'\n', start) < 0 && text.size() - start <= limit)
        return text;
    QString result;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text.at(i) != QLatin1Char('\n'))
            continue;
        if (i - lineStart > limit && !*broken) {
            *broken = true;
            result.reserve(text.size() + text.size() / limit + 1);
            result.append(QStringView(text).left(lineStart));
        }
        if (*broken) {
            for (qsizetype piece = lineStart; piece < i; piece += limit) {
                result.append(QStringView(text).mid(piece, std::min<qsizetype>(limit, i - piece)));
                if (piece + limit < i)
                    result.append(QLatin1Char('\n'));
            }
            if (i < text.size())
                result.append(QLatin1Char('\n'));
        }
        lineStart = i + 1;
    }
    return *broken ? result : text;
}

// Every tab becomes six spaces, in one pass: QString::replace moves the rest
// of a big text once per tab.
QString expandTabs(const QString &text)
{
    const qsizetype tabs = text.count(QLatin1Char('\t'));
    if (tabs == 0)
        return text;
    QString expanded;
    expanded.reserve(text.size() + tabs * 5);
    qsizetype start = 0;
    for (qsizetype tab = text.indexOf(QLatin1Char('\t')); tab >= 0;
         tab = text.indexOf(QLatin1Char('\t'), start)) {
        expanded.append(QStringView(text).mid(start, tab - start));
        expanded.append(QLatin1String("      "));
        start = tab + 1;
    }
    expanded.append(QStringView(text).mid(start));
    return expanded;
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

TextSession::TextSession(TextView *view, DesignHistory *history)
    : m_view(view)
    , m_link(history)
{ }

void TextSession::load(const QString &path, bool readOnly, bool linkForEdits)
{
    // Whether the file can be edited (its bytes decoded, checked, encoded
    // again and compared, then hashed) is found out on another thread while
    // its text goes into the view, which takes longer.
    const TextFileCodec::Read read = TextFileCodec::read(path, sizeLimit);
    const auto examine = [read] {
        return TextFileCodec::examine(read);
    };
    std::future<LoadedText> examined;
    try {
        examined = std::async(std::launch::async, examine);
    } catch (const std::system_error &) {
        examined = std::async(std::launch::deferred, examine); // no thread to be had
    }
    bool broken = false;
    const QString text
        = breakLongLines(expandTabs(TextFileCodec::viewText(read)), longestEditableLine, &broken);
    m_loading = true;
    m_view->setText(text);
    m_loading = false;

    LoadedText loaded = examined.get();
    QString notice = loaded.readOnlyReason;
    if (loaded.editable && linkForEdits) {
        // A link out of the design, a read-only file or folder: never written.
        const QString whyNot = EditPermission::whyReadOnly(path);
        if (!whyNot.isEmpty()) {
            loaded.editable = false;
            notice = whyNot;
        }
    }
    if (broken && loaded.editable) {
        loaded.editable = false;
        notice = tr("This file has very long lines. It is shown read-only, with the long lines broken for "
                    "reading.");
    }
    m_editableText = loaded.editable;
    m_view->setReadOnly(readOnly || !loaded.editable);
    m_view->setNotice(notice);
    if (linkForEdits && loaded.editable)
        m_link.link(path, loaded);
    else
        m_link.unlink();
    m_textEdited = false;
    m_keptOtherVersion = false;
    m_replaceChosen = false;
    m_notSaved.clear();
}

void TextSession::textChanged()
{
    if (!m_loading)
        m_textEdited = true;
}

bool TextSession::writeBack(bool detach)
{
    if (m_writing)
        return !hasUnsavedEdits(); // a dialog of this write took the focus
    m_writing = true;
    if (hasUnsavedEdits())
        writeEdits(Questions::Ask);
    else
        m_textEdited = false; // typing into an unlinked view goes nowhere
    const bool written = !hasUnsavedEdits();
    if (detach && written)
        forget();
    m_writing = false;
    return written;
}

bool TextSession::release()
{
    if (writeBack(true))
        return true;
    if (m_writing)
        return false;
    m_writing = true;
    bool released = false;
    for (;;) {
        AlertRequest question;
        question.icon = AlertIcon::Caution;
        question.message = m_notSaved;
        question.explanation = tr("Save your edited text in another file, or discard your changes?");
        question.actionCaption = tr("Save As…");
        question.alternateCaption = tr("Discard Changes");
        question.showCancel = true;
        const AlertButton answer = dialogs().alert(question);
        if (answer == AlertButton::Action && !saveElsewhere())
            continue; // cancelled or failed: the question stands
        released = answer != AlertButton::Cancel;
        break;
    }
    if (released)
        forget();
    m_writing = false;
    return released;
}

QString TextSession::writeOrRescue(QString *error)
{
    if (!hasUnsavedEdits())
        return {};
    const bool writing = m_writing;
    m_writing = true;
    writeEdits(Questions::Never);
    m_writing = writing;
    return hasUnsavedEdits() ? rescue(error) : QString();
}

QString TextSession::rescue(QString *error)
{
    if (!hasUnsavedEdits())
        return {};
    bool encoded = false;
    QByteArray bytes = editedBytes(&encoded);
    if (!encoded)
        bytes = m_view->text().toUtf8(); // kept as UTF-8 rather than lost
    const QString kept = RescueFile::keep(fileName(m_link.path()), bytes, error);
    if (!kept.isEmpty())
        forget();
    return kept;
}

QByteArray TextSession::editedBytes(bool *ok) const
{
    return m_link.encode(m_view->text(), ok);
}

std::optional<QByteArray> TextSession::shownBytes() const
{
    bool encoded = false;
    QByteArray bytes = editedBytes(&encoded);
    if (!encoded)
        return std::nullopt;
    return bytes;
}

void TextSession::writeEdits(Questions questions)
{
    if (m_keptOtherVersion)
        return; // stays pending, as the user chose
    const QString name = fileName(m_link.path());
    const QString text = m_view->text();
    QString error;
    TextFileLink::WriteResult result = m_link.write(
        text, &error, m_replaceChosen ? TextFileLink::Overwrite::Yes : TextFileLink::Overwrite::No);
    const auto missing = [this] {
        return m_link.diskState() == TextFileLink::DiskState::Missing;
    };
    if (result == TextFileLink::WriteResult::ChangedOnDisk && !missing()) {
        if (questions == Questions::Never) {
            markNotSaved(
                tr("“%1” was changed by another program, so your changes to it are not saved.").arg(name));
            return;
        }
        AlertRequest question;
        question.icon = AlertIcon::Caution;
        question.message = tr("“%1” was changed by another program after Kestrelbox showed it.").arg(name);
        question.explanation = tr("Replace it with the text you edited here? If you keep the other version, "
                                  "your edited text stays here, marked as not saved, until you save it "
                                  "elsewhere or discard it.");
        question.actionCaption = tr("Replace");
        question.alternateCaption = tr("Keep Other Version");
        question.showCancel = false;
        if (dialogs().alert(question) != AlertButton::Action) {
            m_keptOtherVersion = true;
            markNotSaved(tr("“%1” was changed by another program and you kept that version, so your changes "
                            "are not saved.")
                             .arg(name));
            return;
        }
        m_replaceChosen = true; // asked once: a retry after a failure replaces too
        result = m_link.write(text, &error, TextFileLink::Overwrite::Yes);
    }
    switch (result) {
    case TextFileLink::WriteResult::Written:
    case TextFileLink::WriteResult::AlreadyOnDisk:
    case TextFileLink::WriteResult::NotWritable:
        markSaved();
        return;
    case TextFileLink::WriteResult::ChangedOnDisk:
        // Only a file that is gone gets here: writing would silently make a
        // file of the old name again.
        markNotSaved(tr("“%1” was moved or deleted by another program, so your changes to it are not saved.")
                         .arg(name));
        return;
    case TextFileLink::WriteResult::Failed:
        markNotSaved(error); // names the file and the system's reason
        return;
    }
}

void TextSession::markGone()
{
    const QString name = fileName(m_link.path());
    if (hasUnsavedEdits()) {
        markNotSaved(tr("“%1” was moved or deleted by another program, so your changes to it are not saved.")
                         .arg(name));
    } else {
        m_view->setNotice(tr("“%1” was moved or deleted by another program.").arg(name));
    }
}

void TextSession::markNotSaved(const QString &reason)
{
    m_notSaved = reason;
    m_view->setNotice(reason);
}

void TextSession::markSaved()
{
    m_textEdited = false;
    m_replaceChosen = false; // a later change by another program is asked about again
    if (!m_notSaved.isEmpty())
        m_view->setNotice(QString());
    m_notSaved.clear();
}

void TextSession::forget()
{
    markSaved();
    m_keptOtherVersion = false;
    m_replaceChosen = false;
    m_link.unlink();
}

bool TextSession::saveElsewhere()
{
    SaveFileRequest request;
    request.title = tr("Save As");
    request.prompt = tr("Save your edited text as:");
    request.suggestedName = fileName(m_link.path());
    const QString folder = QFileInfo(m_link.path()).absolutePath();
    request.startFolder = QFileInfo(folder).isDir() ? folder : QDir::homePath();
    const QString target = dialogs().saveFile(request);
    if (target.isEmpty())
        return false;
    bool encoded = false;
    const QByteArray bytes = editedBytes(&encoded);
    QString error;
    if (!encoded) {
        error = tr("the text holds a character its encoding cannot store");
    } else if (writeFileAtomically(target, bytes, &error)) {
        return true;
    }
    dialogs().message(tr("“%1” could not be saved: %2").arg(QDir::toNativeSeparators(target), error));
    return false;
}
