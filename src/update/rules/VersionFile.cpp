/*
 * Reads the published version file and decides whether it should cause an update notice.
 * firstTwoLines splits off the first two lines of the raw body, and cleanName makes the first one
 * fit for display. VersionFile::parse pairs that name with the trimmed second line.
 * versionNoticeFor compares the version with the running one through VersionCompare::isNewer, and
 * builds the translated sentence only when the published version is newer.
 */
#include "update/rules/VersionFile.h"

#include "update/rules/VersionCompare.h"

#include <QCoreApplication>
#include <QList>

namespace {

// Always returns exactly two entries, padding with empty arrays; e.g. "Name\r\n3.1\nrest" gives
// "Name" and "3.1", and a body of just "Name" gives "Name" and an empty second line.
QList<QByteArray> firstTwoLines(const QByteArray &body)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    // The <= lets a body that ends in a line break yield the empty line after it, and lets an
    // empty body yield one empty line before the padding below.
    while (lines.size() < 2 && start <= body.size()) {
        qsizetype end = start;
        while (end < body.size() && body.at(end) != '\n' && body.at(end) != '\r')
            ++end;
        lines.append(body.mid(start, end - start));
        // A CR followed directly by LF is one break, so a CR LF file does not gain an empty line
        // between the name and the version.
        if (end < body.size() && body.at(end) == '\r' && end + 1 < body.size() && body.at(end + 1) == '\n')
            ++end;
        start = end + 1;
    }
    while (lines.size() < 2)
        lines.append(QByteArray());
    return lines;
}

// The name is shown to the user: control characters (line and paragraph
// breaks, bidirectional overrides) go, runs of blanks become one, and a long
// name is cut at a character boundary.
QString cleanName(const QByteArray &line)
{
    const QString decoded = QString::fromUtf8(line);
    QString name;
    for (const QChar c : decoded) {
        if (c.isSpace()) {
            name.append(QLatin1Char(' '));
            continue;
        }
        const QChar::Category category = c.category();
        if (category != QChar::Other_Control && category != QChar::Other_Format)
            name.append(c);
    }
    name = name.simplified();
    if (name.size() > VersionFile::maxProductNameLength) {
        qsizetype cut = VersionFile::maxProductNameLength;
        // Cutting right after a high surrogate would split a pair; e.g. when index 59 holds a high
        // surrogate, only the 59 units before it are kept, then trimmed and given the ellipsis.
        if (name.at(cut - 1).isHighSurrogate())
            --cut;
        name = name.left(cut).trimmed() + QChar(0x2026);
    }
    return name;
}

} // namespace

VersionFile VersionFile::parse(const QByteArray &body)
{
    const QList<QByteArray> lines = firstTwoLines(body);
    // Latin-1 decoding accepts any byte, so a version line with non-ASCII bytes simply fails the
    // dotted-version check later rather than being lost here.
    return { cleanName(lines.at(0)), QString::fromLatin1(lines.at(1)).trimmed() };
}

std::optional<VersionNotice> versionNoticeFor(const QByteArray &body, const QString &ownVersion)
{
    const VersionFile file = VersionFile::parse(body);
    // A missing, malformed, equal or older version all give no notice.
    if (!VersionCompare::isNewer(ownVersion, file.version))
        return std::nullopt;
    // A first line that cleans down to nothing, such as one made only of blanks or control
    // characters, falls back to the program's own name.
    const QString name = file.productName.isEmpty() ? QStringLiteral("Kestrelbox") : file.productName;
    const QString text = QCoreApplication::translate(
        "VersionCheck", "There is a newer version of %1 available. Would you like to download it now?")
                             .arg(name);
    return VersionNotice { name, file.version, text };
}
