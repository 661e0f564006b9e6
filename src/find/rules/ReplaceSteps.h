#pragma once

#include <QString>
#include <QStringMatcher>

#include <optional>

// Replace All taken a stretch of the text at a time, so that a long text can
// be changed in steps while its window goes on: the matches are those of
// replaceAll() (case-blind, left to right, without overlap) in the text as it
// was when the steps began. Each edit replaces the stretch from one match to
// the last match that starts within the span asked for, and says where that
// stretch is in the text as the edits before it have left it. Applying every
// edit in turn gives exactly what replaceAll() gives.
class ReplaceSteps
{
public:
    struct Edit {
        qsizetype position = 0; // in the text as the edits before left it
        qsizetype length = 0; // of the text replaced
        QString text; // what replaces it
    };

    // The text is kept as it is (a shared copy); an empty find text finds nothing.
    ReplaceSteps(const QString &text, const QString &find, const QString &replacement);

    // The next edit, its matches starting less than span characters after
    // its first (one match when span is at most the find text's length), or
    // none when every match is replaced.
    std::optional<Edit> next(qsizetype span);
    // How many matches the edits given so far replace.
    qsizetype count() const { return m_count; }
    // Whether every match is in an edit given.
    bool done() const { return m_done; }
    // The whole text as every edit given so far leaves it (replaceAll()'s
    // result once done), put together as the edits are given, so that no one
    // needs to read a long edited text back from where the edits went.
    QString result() const;

private:
    QString m_text;
    QString m_find;
    QString m_replacement;
    QStringMatcher m_matcher;
    qsizetype m_next = -1; // where the next match starts; -1: none
    qsizetype m_shift = 0; // how much longer the edits so far made the text
    qsizetype m_count = 0;
    bool m_done = false;
    QString m_result; // the text up to m_resultEnd of m_text, edited
    qsizetype m_resultEnd = 0;
};
