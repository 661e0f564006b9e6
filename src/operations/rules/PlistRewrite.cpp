#include "operations/rules/PlistRewrite.h"

#include <QCoreApplication>
#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PlistRewrite", text);
}

struct Encoding {
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    QByteArray bom;
};

// Byte order marks first, then the "<?xml" of a file without one; anything
// else is read as UTF-8 and must decode without errors.
Encoding detectEncoding(const QByteArray &content)
{
    if (content.startsWith("\xEF\xBB\xBF"))
        return { QStringConverter::Utf8, content.left(3) };
    if (content.startsWith("\xFF\xFE"))
        return { QStringConverter::Utf16LE, content.left(2) };
    if (content.startsWith("\xFE\xFF"))
        return { QStringConverter::Utf16BE, content.left(2) };
    if (content.size() >= 2 && content.at(0) == '<' && content.at(1) == '\0')
        return { QStringConverter::Utf16LE, {} };
    if (content.size() >= 2 && content.at(0) == '\0' && content.at(1) == '<')
        return { QStringConverter::Utf16BE, {} };
    return {};
}

std::optional<QString> decode(const QByteArray &body, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QByteArray encode(const QString &text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    return out;
}

// The character an entity reference stands for, or nothing for one this rule
// does not know (left alone, and never part of a match).
std::optional<QString> entityValue(QStringView name)
{
    if (name == QLatin1String("amp"))
        return QStringLiteral("&");
    if (name == QLatin1String("lt"))
        return QStringLiteral("<");
    if (name == QLatin1String("gt"))
        return QStringLiteral(">");
    if (name == QLatin1String("quot"))
        return QStringLiteral("\"");
    if (name == QLatin1String("apos"))
        return QStringLiteral("'");
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint code = name.startsWith(QLatin1String("#x")) ? name.mid(2).toUInt(&ok, 16)
                                                               : name.mid(1).toUInt(&ok, 10);
        if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
            const char32_t value = code;
            return QString::fromUcs4(&value, 1);
        }
    }
    return std::nullopt;
}

// Replaces the occurrences inside one run of character data [start, end) of
// text, appending the result to out. Matching runs on the decoded characters
// (so "A&amp;B" matches "A&B"); untouched characters keep their source form.
int replaceInCharacterData(
    QStringView data, const QString &oldText, const QString &newTextEscaped, QString &out)
{
    QString decoded;
    QList<qsizetype> sourceStart; // per decoded unit, where its source begins
    QList<qsizetype> sourceEnd;
    for (qsizetype i = 0; i < data.size();) {
        if (data.at(i) == QLatin1Char('&')) {
            const qsizetype semicolon = data.indexOf(QLatin1Char(';'), i + 1);
            if (semicolon > i && semicolon - i <= 12) {
                if (const auto value = entityValue(data.mid(i + 1, semicolon - i - 1))) {
                    for (const QChar unit : *value) {
                        decoded += unit;
                        sourceStart.append(i);
                        sourceEnd.append(semicolon + 1);
                    }
                    i = semicolon + 1;
                    continue;
                }
            }
            // An unknown reference: a character that matches nothing.
            decoded += QChar(0xFFFF);
            sourceStart.append(i);
            sourceEnd.append(i + 1);
            ++i;
            continue;
        }
        decoded += data.at(i);
        sourceStart.append(i);
        sourceEnd.append(i + 1);
        ++i;
    }

    int count = 0;
    qsizetype copiedTo = 0; // in source units
    qsizetype from = 0; // in decoded units
    while (true) {
        const qsizetype found = decoded.indexOf(oldText, from, Qt::CaseInsensitive);
        if (found < 0)
            break;
        const qsizetype last = found + oldText.size() - 1;
        // A match that splits one character reference cannot be replaced.
        const bool splitsStart = found > 0 && sourceStart.at(found - 1) == sourceStart.at(found);
        const bool splitsEnd = last + 1 < decoded.size() && sourceStart.at(last + 1) == sourceStart.at(last);
        if (splitsStart || splitsEnd) {
            from = found + 1;
            continue;
        }
        out += data.mid(copiedTo, sourceStart.at(found) - copiedTo);
        out += newTextEscaped;
        copiedTo = sourceEnd.at(last);
        from = last + 1;
        ++count;
    }
    out += data.mid(copiedTo);
    return count;
}

// Walks the document: markup (tags, comments, processing instructions, the
// document type, CDATA sections) is copied as it stands, character data is
// rewritten. Returns -1 when the markup is not closed.
int replaceOutsideMarkup(const QString &text, const QString &oldText, const QString &newText, QString &out)
{
    // An old-style text property list has no markup and no escapes.
    const bool xml = text.contains(QLatin1Char('<'));
    const QString newEscaped = xml ? escaped(newText) : newText;
    int count = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('<'), i);
        const qsizetype dataEnd = open < 0 ? text.size() : open;
        count += replaceInCharacterData(QStringView(text).mid(i, dataEnd - i), oldText, newEscaped, out);
        if (open < 0)
            break;
        const QStringView rest = QStringView(text).mid(open);
        QLatin1String terminator(">");
        if (rest.startsWith(QLatin1String("<!--")))
            terminator = QLatin1String("-->");
        else if (rest.startsWith(QLatin1String("<![CDATA[")))
            terminator = QLatin1String("]]>");
        else if (rest.startsWith(QLatin1String("<?")))
            terminator = QLatin1String("?>");
        qsizetype close = text.indexOf(terminator, open + 1);
        if (rest.startsWith(QLatin1String("<!DOCTYPE"))) {
            // An internal subset holds its own brackets and tags.
            const qsizetype bracket = text.indexOf(QLatin1Char('['), open);
            if (bracket >= 0 && bracket < close) {
                const qsizetype subsetEnd = text.indexOf(QLatin1String("]"), bracket);
                close = subsetEnd < 0 ? -1 : text.indexOf(QLatin1Char('>'), subsetEnd);
            }
        }
        if (close < 0)
            return -1;
        const qsizetype markupEnd = close + terminator.size();
        out += QStringView(text).mid(open, markupEnd - open);
        i = markupEnd;
    }
    return count;
}

struct Decoded {
    Encoding encoding;
    QString text;
};

// The content as text, when writing the text back gives the same bytes.
std::optional<Decoded> decodeWhole(const QByteArray &content)
{
    if (content.startsWith("bplist"))
        return std::nullopt;
    const Encoding encoding = detectEncoding(content);
    const QByteArray body = content.mid(encoding.bom.size());
    const std::optional<QString> text = decode(body, encoding.encoding);
    if (!text || encode(*text, encoding.encoding) != body)
        return std::nullopt;
    return Decoded { encoding, *text };
}

// Where the character data of the <string> after <key>key</key> lies:
// its start and its end; nothing when there is none.
std::optional<std::pair<qsizetype, qsizetype>> stringAfterKey(const QString &text, const QString &key)
{
    const QString keyTag = QStringLiteral("<key>") + escaped(key) + QStringLiteral("</key>");
    const qsizetype keyAt = text.indexOf(keyTag);
    if (keyAt < 0)
        return std::nullopt;
    qsizetype at = keyAt + keyTag.size();
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    const QLatin1String open("<string>");
    if (!QStringView(text).mid(at).startsWith(open))
        return std::nullopt;
    const qsizetype start = at + open.size();
    const qsizetype end = text.indexOf(QLatin1String("</string>"), start);
    if (end < 0 || text.mid(start, end - start).contains(QLatin1Char('<')))
        return std::nullopt;
    return std::pair { start, end };
}

} // namespace

namespace PlistRewrite {

std::optional<QString> stringOf(const QByteArray &content, const QString &key)
{
    const std::optional<Decoded> decoded = decodeWhole(content);
    if (!decoded)
        return std::nullopt;
    const auto where = stringAfterKey(decoded->text, key);
    if (!where)
        return std::nullopt;
    const QString raw = decoded->text.mid(where->first, where->second - where->first);
    QString value;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const qsizetype semicolon = raw.at(i) == QLatin1Char('&') ? raw.indexOf(QLatin1Char(';'), i) : -1;
        if (semicolon > i) {
            if (const auto entity = entityValue(QStringView(raw).mid(i + 1, semicolon - i - 1))) {
                value += *entity;
                i = semicolon;
                continue;
            }
        }
        value += raw.at(i);
    }
    return value;
}

Result setStringOf(const QByteArray &content, const QString &key, const QString &value)
{
    Result result;
    const std::optional<Decoded> decoded = decodeWhole(content);
    if (!decoded) {
        result.reason = tr("its text is not in an encoding Kestrelbox can change safely");
        return result;
    }
    const auto where = stringAfterKey(decoded->text, key);
    if (!where) {
        result.status = Status::NoOccurrence;
        return result;
    }
    const QString text = decoded->text.left(where->first) + escaped(value) + decoded->text.mid(where->second);
    result.status = Status::Changed;
    result.replacements = 1;
    result.bytes = decoded->encoding.bom + encode(text, decoded->encoding.encoding);
    return result;
}

Result replaceText(const QByteArray &content, const QString &oldText, const QString &newText)
{
    Result result;
    if (content.startsWith("bplist")) {
        result.reason = tr("it is a binary property list, which Kestrelbox does not change; "
                           "the design's name in it still reads as before");
        return result;
    }
    if (oldText.isEmpty() || newText.isEmpty()) {
        result.reason = tr("the name to replace or the new name is empty");
        return result;
    }
    const Encoding encoding = detectEncoding(content);
    const QByteArray body = content.mid(encoding.bom.size());
    const std::optional<QString> text = decode(body, encoding.encoding);
    // Written back in its own encoding, the text must give the same bytes, or
    // a rewrite would change more than the name.
    if (!text || encode(*text, encoding.encoding) != body) {
        result.reason = tr("its text is not in an encoding Kestrelbox can change safely");
        return result;
    }
    QString out;
    out.reserve(text->size() + text->size() / 8);
    const int count = replaceOutsideMarkup(*text, oldText, newText, out);
    if (count < 0) {
        result.reason = tr("it is not a complete XML file");
        return result;
    }
    result.replacements = count;
    if (count == 0) {
        result.status = Status::NoOccurrence;
        return result;
    }
    result.status = Status::Changed;
    result.bytes = encoding.bom + encode(out, encoding.encoding);
    return result;
}

} // namespace PlistRewrite
