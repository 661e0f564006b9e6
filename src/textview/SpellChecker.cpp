/*
 * Picks the words of prose that are worth spell checking. It scans runs of letters, letting an
 * apostrophe join letters on both sides. A run is dropped when it is glued to a digit, '_' or '-'
 * on either side (or '@' after it), when it has a lowercase-to-uppercase change inside, or when it
 * is shorter than three characters.
 */
#include "textview/SpellChecker.h"

SpellChecker::~SpellChecker() = default;

QList<WordRange> wordsToCheck(QStringView text)
{
    QList<WordRange> words;
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size) {
        if (!text[i].isLetter()) {
            ++i;
            continue;
        }
        // Words glued to digits, underscores or other words' parts (a_b,
        // foo2, e.g. a class name) are code, not prose.
        const bool gluedBefore
            = i > 0 && (text[i - 1].isDigit() || text[i - 1] == u'_' || text[i - 1] == u'-');
        qsizetype end = i;
        bool mixed = false;
        while (end < size) {
            const QChar c = text[end];
            if (c.isLetter()) {
                // Example: in "fooBar", 'B' follows 'o', so the word is mixed; "HTML" has no
                // lowercase before an uppercase and is not.
                if (end > i && c.isUpper() && text[end - 1].isLower())
                    mixed = true;
                ++end;
            } else if ((c == u'\'' || c == QChar(0x2019)) && end + 1 < size && text[end + 1].isLetter()) {
                ++end;
            } else {
                break;
            }
        }
        const bool gluedAfter = end < size
            && (text[end].isDigit() || text[end] == u'_' || text[end] == u'-' || text[end] == u'@');
        if (!gluedBefore && !gluedAfter && !mixed && end - i >= 3)
            words.append({ int(i), int(end - i) });
        // A rejected run is skipped whole. In "foo2bar", "foo" is glued after and "bar" glued
        // before, so neither is checked.
        i = end;
    }
    return words;
}
