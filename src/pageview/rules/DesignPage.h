#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// What the Page view may show of a design, decided without the browser
// engine: the design a selected item belongs to, which page of it is shown,
// and which of the engine's requests are answered, with what.
namespace DesignPage {

// The URL scheme the page's files are served under; the host names the design.
inline constexpr char scheme[] = "kestrelbox-design";
// The page shown for a design without a preview.html of its own.
inline constexpr char specimenName[] = "kestrelbox-specimen.html";
// The largest file the page reads of a design.
inline constexpr qint64 maxFileBytes = 32 * 1024 * 1024;

// The design folder path is or lies in: the nearest folder named
// "<name>.svxDesign" (letter case ignored) at or above it; empty when none.
QString designFolderOf(const QString &path);

// The page of the design to show: "preview.html" when the design holds one
// as a regular file, otherwise the specimen page.
QString pageName(const QString &designFolder);

// Whether the engine may make a request for url while the design served
// under host is shown: only its own scheme and host, data: addresses, and
// no path that climbs out of the design.
bool allowsRequest(const QUrl &url, const QString &host);

// The path inside the design an address of its own names ("images/a.png");
// empty when it names none (another scheme or host, a climb out of the
// design, an empty path).
QString relativePathOf(const QUrl &url, const QString &host);

// The address of a file of the design shown under host.
QUrl addressOf(const QString &relativePath, const QString &host);

// The file relativePath of the design names once links are followed, when
// it lies inside the design; empty (with error) otherwise.
QString servedPath(const QString &designFolder, const QString &relativePath, QString *error);

struct Answer {
    QByteArray bytes;
    QByteArray mimeType;
    QString error; // empty when bytes hold the file
    bool ok() const { return error.isEmpty(); }
};

// The file relativePath of the design at designFolder, read through the
// program's rules: a regular file once links are followed (a FIFO, device or
// socket is never opened), inside the design once links are followed, at
// most maxBytes long.
Answer read(const QString &designFolder, const QString &relativePath, qint64 maxBytes = maxFileBytes);

// The MIME type the engine is told for a file name, from its extension.
QByteArray mimeTypeOf(const QString &fileName);

// The specimen page for the design at designFolder: the page the program
// carries (a resource, ":/kestrelbox/specimen.html", of whatever serves it),
// named after the design and showing its first picture; empty without it.
QByteArray specimen(const QString &designFolder);

// The first picture of the design's images folder in name order (for the
// specimen page), relative to the design; empty when there is none.
QString firstPicture(const QString &designFolder);

} // namespace DesignPage
