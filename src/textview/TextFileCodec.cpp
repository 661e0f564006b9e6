#include "textview/TextFileCodec.h"

#include "platform/rules/AtomicFile.h"
#include "platform/rules/RegularFile.h"
#include "platform/rules/Sentence.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QStringEncoder>

#include <sys/stat.h>

namespace {

struct Bom {
    TextEncoding encoding;
    QByteArrayView bytes;
};

const Bom boms[] = {
    { TextEncoding::Utf8WithBom, "\xEF\xBB\xBF" },
    { TextEncoding::Utf16LE, "\xFF\xFE" },
    { TextEncoding::Utf16BE, "\xFE\xFF" },
};

QByteArrayView bomFor(TextEncoding encoding)
{
    for (const Bom &bom : boms) {
        if (bom.encoding == encoding)
            return bom.bytes;
    }
    return {};
}

QStringConverter::Encoding converterFor(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return QStringConverter::Utf16LE;
    case TextEncoding::Utf16BE:
        return QStringConverter::Utf16BE;
    case TextEncoding::Utf8:
    case TextEncoding::Utf8WithBom:
        break;
    }
    return QStringConverter::Utf8;
}

TextEncoding detectEncoding(const QByteArray &bytes)
{
    for (const Bom &bom : boms) {
        if (bytes.startsWith(bom.bytes))
            return bom.encoding;
    }
    return TextEncoding::Utf8;
}

struct Decoded {
    QString text;
    bool valid = false;
};

// Decodes what follows the byte-order mark; a second mark is kept as text.
Decoded decode(const QByteArray &bytes, TextEncoding encoding)
{
    QStringDecoder decoder(converterFor(encoding), QStringConverter::Flag::ConvertInitialBom);
    Decoded decoded;
    decoded.text = decoder.decode(QByteArrayView(bytes).sliced(bomFor(encoding).size()));
    // Qt's UTF-16 decoder lets unpaired surrogates through.
    decoded.valid = !decoder.hasError() && decoded.text.isValidUtf16();
    return decoded;
}

struct LineEnds {
    QString text; // with '\n' only
    int kinds = 0;
    LineEnd style = LineEnd::None;
};

// Turns CR LF and CR into LF, as the view will, noting which kinds occur.
LineEnds normaliseLineEnds(const QString &text)
{
    LineEnds result;
    bool seenLf = false, seenCrLf = false, seenCr = false;
    const qsizetype firstCr = text.indexOf(u'\r');
    if (firstCr < 0) {
        result.text = text;
        seenLf = text.contains(u'\n');
    } else {
        result.text.reserve(text.size());
        result.text.append(QStringView(text).first(firstCr));
        seenLf = QStringView(text).first(firstCr).contains(u'\n');
        for (qsizetype i = firstCr; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == u'\r') {
                if (i + 1 < text.size() && text.at(i + 1) == u'\n') {
                    seenCrLf = true;
                    ++i;
                } else {
                    seenCr = true;
                }
                result.text.append(u'\n');
            } else {
                seenLf = seenLf || c == u'\n';
                result.text.append(c);
            }
        }
    }
    result.kinds = int(seenLf) + int(seenCrLf) + int(seenCr);
    if (result.kinds == 1)
        result.style = seenCrLf ? LineEnd::CRLF : seenCr ? LineEnd::CR : LineEnd::LF;
    return result;
}

QString withLineEnds(const QString &viewText, LineEnd lineEnd)
{
    const QStringView end = lineEnd == LineEnd::CRLF ? u"\r\n" : lineEnd == LineEnd::CR ? u"\r" : u"\n";
    // The view never gives back CR, but a caller's text may hold any line end.
    const bool hasCr = viewText.contains(u'\r');
    if (end == u"\n" && !hasCr)
        return viewText;
    QString result;
    result.reserve(viewText.size() + (lineEnd == LineEnd::CRLF ? viewText.count(u'\n') : 0));
    qsizetype start = 0;
    for (qsizetype i = 0; i < viewText.size(); ++i) {
        const QChar c = viewText.at(i);
        if (c != u'\n' && c != u'\r')
            continue;
        result.append(QStringView(viewText).sliced(start, i - start));
        result.append(end);
        if (c == u'\r' && i + 1 < viewText.size() && viewText.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    result.append(QStringView(viewText).sliced(start));
    return result;
}

QString characterDescription(QChar c)
{
    switch (c.unicode()) {
    case 0x2029:
        return TextFileCodec::tr("a paragraph separator (U+2029)");
    default:
        return TextFileCodec::tr("a reserved character (U+%1)")
            .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
}

QString notTextReason()
{
    return TextFileCodec::tr("This file is not valid UTF-8 or UTF-16 text, so it is shown read-only.");
}

// What the view shows of a file it cannot edit: the text as far as it decodes.
LoadedText readOnly(const QString &text, TextEncoding encoding, const QString &reason)
{
    LoadedText loaded;
    loaded.text = normaliseLineEnds(text).text;
    loaded.encoding = encoding;
    loaded.readOnlyReason = reason;
    return loaded;
}

} // namespace

bool TextFileCodec::viewChanges(QChar c)
{
    switch (c.unicode()) {
    case 0x2029: // the view's own line end
    case 0xFDD0: // the view's frame marks
    case 0xFDD1:
        return true;
    default:
        return false;
    }
}

LoadedText TextFileCodec::fromBytes(const QByteArray &bytes)
{
    const TextEncoding encoding = detectEncoding(bytes);
    const Decoded decoded = decode(bytes, encoding);
    if (!decoded.valid)
        return readOnly(decoded.text, encoding, notTextReason());
    if (decoded.text.contains(QChar(0)))
        return readOnly(
            decoded.text, encoding, tr("This file holds bytes that are not text, so it is shown read-only."));

    LineEnds lines = normaliseLineEnds(decoded.text);
    if (lines.kinds > 1)
        return readOnly(decoded.text, encoding, tr("This file mixes line ends, so it is shown read-only."));
    for (const QChar c : std::as_const(lines.text)) {
        if (viewChanges(c)) {
            return readOnly(decoded.text, encoding,
                tr("This file holds %1, which the text view would change, so it is shown read-only.")
                    .arg(characterDescription(c)));
        }
    }

    LoadedText loaded;
    loaded.text = std::move(lines.text);
    loaded.encoding = encoding;
    loaded.lineEnd = lines.style;
    loaded.editable = true;
    // Catches what the decoder lets through, such as a truncated last sequence.
    bool ok = false;
    if (encode(loaded.text, loaded, &ok) != bytes || !ok) {
        loaded.editable = false;
        loaded.readOnlyReason = notTextReason();
    }
    return loaded;
}

TextFileCodec::Read TextFileCodec::read(const QString &path, qint64 sizeLimit)
{
    Read read;
    read.sizeLimit = qMax<qint64>(sizeLimit, 0);
    // Taken before reading: a change made during the read shows up as a change
    // later rather than going unnoticed.
    read.identity = FileIdentity::of(path);

    // Opened only as a regular file, never blocking on a FIFO.
    const auto file = RegularFile::open(path, &read.failure);
    if (!file && !QFileInfo::exists(path))
        read.failure = tr("it does not exist");
    // One byte more than the limit tells an oversized file without reading it all.
    read.bytes = file ? file->read(read.sizeLimit + 1) : QByteArray();
    if (file && file->error() != QFileDevice::NoError)
        read.failure = file->errorString();
    if (!read.failure.isEmpty()) {
        read.bytes.clear();
    } else if (read.bytes.size() > read.sizeLimit) {
        read.bytes.truncate(read.sizeLimit);
        read.truncated = true;
    }
    return read;
}

QString TextFileCodec::viewText(const Read &read)
{
    if (!read.failure.isEmpty())
        return {};
    return normaliseLineEnds(decode(read.bytes, detectEncoding(read.bytes)).text).text;
}

LoadedText TextFileCodec::examine(const Read &read)
{
    LoadedText loaded;
    if (!read.failure.isEmpty()) {
        loaded.readOnlyReason = tr("This file could not be read (%1).").arg(read.failure);
    } else if (read.truncated) {
        const QLocale locale;
        const qint64 fullSize = qMax(read.identity.size, qint64(read.bytes.size()) + 1);
        loaded.encoding = detectEncoding(read.bytes);
        loaded.readOnlyReason
            = tr("This file is too large to edit here (%1), so only its first %2 are shown, read-only.")
                  .arg(locale.formattedDataSize(fullSize, 1, QLocale::DataSizeTraditionalFormat),
                      locale.formattedDataSize(read.sizeLimit, 1, QLocale::DataSizeTraditionalFormat));
    } else {
        loaded = fromBytes(read.bytes);
        loaded.text.clear();
    }
    loaded.identity = read.identity;
    if (read.failure.isEmpty() && !read.truncated)
        loaded.identity.hash = FileIdentity::hashOf(read.bytes);
    return loaded;
}

LoadedText TextFileCodec::load(const QString &path, qint64 sizeLimit)
{
    const Read bytes = read(path, sizeLimit);
    LoadedText loaded = examine(bytes);
    loaded.text = viewText(bytes);
    return loaded;
}

QByteArray TextFileCodec::encode(const QString &viewText, const LoadedText &format, bool *ok)
{
    QStringEncoder encoder(converterFor(format.encoding), QStringConverter::Flag::Stateless);
    QByteArray bytes = bomFor(format.encoding).toByteArray();
    bytes += encoder.encode(withLineEnds(viewText, format.lineEnd));
    if (ok)
        *ok = !encoder.hasError();
    return bytes;
}

bool TextFileCodec::save(const QString &path, const QByteArray &bytes, QString *error)
{
    // QSaveFile writes through a symbolic link. Its own copy of the
    // permissions goes through QFileInfo, which reports what the current user
    // may do (root may write a 0444 file, so it came back 0644): the mode bits
    // are set on the new file before it replaces the old one.
    struct stat status {
    };
    const bool existed = ::stat(QFile::encodeName(path).constData(), &status) == 0;
    QString reason;
    if (writeFileAtomically(path, bytes, &reason, existed ? int(status.st_mode & 0777) : -1))
        return true;
    if (error)
        *error = tr("%1 could not be saved: %2").arg(QDir::toNativeSeparators(path), asSentence(reason));
    return false;
}
