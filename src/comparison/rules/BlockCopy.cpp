#include "comparison/rules/BlockCopy.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

namespace {

// A line's bytes and the bytes that end it (none for a last line without one).
struct RawLine {
    QByteArray text;
    QByteArray end;
};

bool isAsciiCompatible(const QByteArray &bytes)
{
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes);
    return !encoding || *encoding == QStringConverter::Utf8;
}

QByteArray utf8Mark()
{
    return QByteArrayLiteral("\xef\xbb\xbf");
}

// The lines of ASCII-compatible bytes past their byte-order mark, as lines()
// counts them.
QList<RawLine> rawLines(const QByteArray &bytes)
{
    const qsizetype start = bytes.startsWith(utf8Mark()) ? 3 : 0;
    QList<RawLine> found;
    qsizetype from = start;
    for (qsizetype at = start; at < bytes.size(); ++at) {
        if (bytes[at] != '\n' && bytes[at] != '\r')
            continue;
        const qsizetype endLength
            = bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n' ? 2 : 1;
        found << RawLine { bytes.mid(from, at - from), bytes.mid(at, endLength) };
        at += endLength - 1;
        from = at + 1;
    }
    if (from < bytes.size())
        found << RawLine { bytes.mid(from), {} };
    // A text of one empty line is no line at all.
    if (found.size() == 1 && found[0].text.isEmpty())
        found.clear();
    return found;
}

QString lineEnd(const QString &text)
{
    const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (at < 0)
        return QStringLiteral("\n");
    return text.mid(at, 2) == QStringLiteral("\r\n") ? QStringLiteral("\r\n") : text.mid(at, 1);
}

QString decoded(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    QString text = decoder.decode(bytes);
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    return text;
}

} // namespace

namespace BlockCopy {

QStringList lines(const QByteArray &bytes)
{
    QString text = decoded(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QByteArray copyBlock(const QByteArray &theirs, const QByteArray &mine, const LineDiff::Block &block)
{
    const QStringList theirLines = lines(theirs);
    if (!isAsciiCompatible(mine)) {
        // UTF-16 or UTF-32: the text is written again whole, in its encoding.
        const QString text = decoded(mine);
        const QString end = lineEnd(text);
        const QStringList joined = LineDiff::applyBlock(theirLines, lines(mine), block);
        const bool finalEnd = text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'));
        QStringEncoder encoder(*QStringConverter::encodingForData(mine), QStringConverter::Flag::WriteBom);
        return encoder.encode(joined.join(end) + (finalEnd && !joined.isEmpty() ? end : QString()));
    }
    const QList<RawLine> mineLines = rawLines(mine);
    QByteArray end = QByteArrayLiteral("\n");
    for (const RawLine &line : mineLines) {
        if (!line.end.isEmpty()) {
            end = line.end;
            break;
        }
    }
    // Their lines in this file's encoding: as they are when theirs is
    // ASCII-compatible too, else written as UTF-8.
    QList<QByteArray> copied;
    if (isAsciiCompatible(theirs)) {
        const QList<RawLine> raw = rawLines(theirs);
        for (int line = block.leftStart; line < block.leftStart + block.leftCount && line < raw.size();
             ++line)
            copied << raw[line].text;
    } else {
        for (int line = block.leftStart; line < block.leftStart + block.leftCount && line < theirLines.size();
             ++line)
            copied << theirLines[line].toUtf8();
    }

    QList<RawLine> result = mineLines.mid(0, block.rightStart);
    for (const QByteArray &line : std::as_const(copied))
        result << RawLine { line, end };
    result << mineLines.mid(block.rightStart + block.rightCount);
    // Every line but the last ends; the last ends as this file's last did.
    const bool finalEnd = mineLines.isEmpty()
        ? !rawLines(theirs).isEmpty() && !rawLines(theirs).last().end.isEmpty()
        : !mineLines.last().end.isEmpty();
    QByteArray bytes = mine.startsWith(utf8Mark()) ? utf8Mark() : QByteArray();
    for (qsizetype line = 0; line < result.size(); ++line) {
        bytes += result[line].text;
        if (line + 1 < result.size())
            bytes += result[line].end.isEmpty() ? end : result[line].end;
        else if (finalEnd)
            bytes += result[line].end.isEmpty() ? end : result[line].end;
    }
    return bytes;
}

} // namespace BlockCopy
