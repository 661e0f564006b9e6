#include "mainwindow/TextSession.h"

#include "mainwindow/TextFileCodec.h"
#include "mainwindow/TextView.h"
#include "platform/Dialogs.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

// Breaks lines longer than limit so the view lays them out quickly; the file
// is read-only then, so the breaks are never written.
QString breakLongLines(const QString &text, int limit, bool *broken)
{
    *broken = false;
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

TextSession::TextSession(TextView *view)
    : m_view(view)
{ }

void TextSession::load(const QString &path, bool readOnly, bool linkForEdits)
{
    LoadedText loaded = TextFileCodec::load(path, sizeLimit);
    QString text = expandTabs(loaded.text);
    bool broken = false;
    text = breakLongLines(text, longestEditableLine, &broken);
    QString notice = loaded.readOnlyReason;
    if (broken && loaded.editable) {
        loaded.editable = false;
        notice = tr("This file has very long lines. It is shown read-only, with the long lines broken for "
                    "reading.");
    }

    m_loading = true;
    m_view->setPlainText(text);
    m_loading = false;
    m_editableText = loaded.editable;
    m_view->setReadOnly(readOnly || !loaded.editable);
    m_view->setNotice(notice);
    if (linkForEdits && loaded.editable)
        m_link.link(path, loaded);
    else
        m_link.unlink();
    m_textEdited = false;
}

void TextSession::textChanged()
{
    if (!m_loading)
        m_textEdited = true;
}

void TextSession::writeBack(bool detach)
{
    if (m_writing)
        return; // a dialog of this write took the focus
    m_writing = true;
    if (m_link.isLinked() && m_textEdited)
        writeEdits();
    m_textEdited = false;
    if (detach)
        m_link.unlink();
    m_writing = false;
}

void TextSession::writeEdits()
{
    const QString text = m_view->toPlainText();
    QString error;
    TextFileLink::WriteResult result = m_link.write(text, &error);
    if (result == TextFileLink::WriteResult::ChangedOnDisk) {
        AlertRequest question;
        question.icon = AlertIcon::Caution;
        question.message = tr("“%1” was changed by another program after Kestrelbox showed it.")
                               .arg(fileName(m_link.path()));
        question.explanation = tr("Replace it with the text you edited here? If you keep the other version, "
                                  "your edited text is put on the clipboard.");
        question.actionCaption = tr("Replace");
        question.alternateCaption = tr("Keep Other Version");
        question.showCancel = false;
        if (dialogs().alert(question) != AlertButton::Action) {
            keepOnClipboard(text);
            return;
        }
        result = m_link.write(text, &error, TextFileLink::Overwrite::Yes);
    }
    if (result == TextFileLink::WriteResult::Failed) {
        keepOnClipboard(text);
        dialogs().message(tr("Your changes to “%1” were not saved. %2\n\nThe file was left as it was; "
                             "your edited text has been put on the clipboard.")
                              .arg(fileName(m_link.path()), error));
    }
}

void TextSession::keepOnClipboard(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}
