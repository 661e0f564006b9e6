#pragma once

#include <QString>
#include <QStringMatcher>

#include <optional>

// Replace All taken one match at a time, so that a long text can be changed a
// slice at a time while its window goes on: the matches are those of
// replaceAll() (case-blind, left to right, without overlap) in the text as it
// was when the steps began, and each edit says where it goes in the text as
// the edits before it have left it. Applying every edit in turn gives exactly
// what replaceAll() gives.
class ReplaceSteps
{
public:
    struct Edit {
        qsizetype position = 0; // in the text as the edits before left it
        qsizetype length = 0; // of the text replaced
    };

    // The text is kept as it is (a shared copy); an empty find text finds nothing.
    ReplaceSteps(const QString &text, const QString &find, const QString &replacement);

    // The next edit, or none when every match is replaced.
    std::optional<Edit> next();
    const QString &replacement() const { return m_replacement; }
    // How many edits next() has given.
    qsizetype count() const { return m_count; }
    bool done() const { return m_done; }

private:
    QString m_text;
    QString m_find;
    QString m_replacement;
    QStringMatcher m_matcher;
    qsizetype m_from = 0;
    qsizetype m_count = 0;
    bool m_done = false;
};
