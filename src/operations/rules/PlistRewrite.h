#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Rewrites the text of a design's Info.plist after a copy or a rename: every
// occurrence of one text, letter case ignored, becomes another. Only the
// character data between tags changes, never markup, so a design named
// "dict" or "String" cannot break the XML; the new text is escaped for XML;
// the file keeps its own encoding (UTF-8 or UTF-16) and every byte outside the
// replaced occurrences.
namespace PlistRewrite {

enum class Status {
    Changed, // bytes holds the new content
    NoOccurrence, // nothing to replace; the file stays as it is
    Refused, // the content is left unchanged; reason says why
};

struct Result {
    Status status = Status::Refused;
    QByteArray bytes;
    QString reason;
    int replacements = 0;
};

Result replaceText(const QByteArray &content, const QString &oldText, const QString &newText);

// The text of the <string> that follows <key>key</key> at the top of an XML
// property list; nothing when there is none, or the file is not one.
std::optional<QString> stringOf(const QByteArray &content, const QString &key);
// The same <string> given value (escaped for XML): every other byte stays,
// in the file's own encoding. NoOccurrence when there is no such string.
Result setStringOf(const QByteArray &content, const QString &key, const QString &value);

} // namespace PlistRewrite
