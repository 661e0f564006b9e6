#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// Writes a design to a .zip for sharing. The entries come in a stable order
// (ExportEntries), the design's folder first; names are stored as they are
// on disk, flagged as UTF-8 when they are; permissions and modification times
// are kept; links inside the design are stored as links. A link that leads
// outside the design, and a device, pipe or socket, refuse the export with a
// message. The program's own files stay out. The archive is written to a
// hidden file beside the chosen one and renamed over it when complete, so the
// chosen name only ever holds a whole archive.
namespace ArchiveExport {

struct Result {
    bool ok = false;
    bool cancelled = false;
    QString error; // for the user, when neither ok nor cancelled
};

// Hears how many bytes of the design's files are written, of how many; false
// cancels.
using Progress = std::function<bool(qint64 bytesDone, qint64 bytesTotal)>;

Result exportDesign(const QString &design, const QString &zipFile, const Progress &progress = {});

} // namespace ArchiveExport
