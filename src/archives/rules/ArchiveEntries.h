#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>

// What an archive may hold for a design to be installed from it. Each entry
// of the archive passes through an EntryChecker before anything of it is
// written; the checker refuses whatever could write outside the folder the
// archive is unpacked into, or fill the volume, and says which designs the
// archive holds.
namespace ArchiveEntries {

enum class Kind { File, Folder, Link, CharDevice, BlockDevice, Fifo, Socket, Unknown };

enum class Refusal {
    None,
    NoName, // an empty name, or one the archive could not give
    Absolute,
    ParentStep, // a ".." component
    NameTooLong, // a component longer than the volume accepts
    LinkLeadsOut,
    HardLink,
    Device,
    Fifo,
    Socket,
    UnknownKind,
    Duplicate,
    TooManyEntries,
    EntryTooBig, // one entry over the cap set from the free space
    TotalTooBig, // the unpacked total over that cap
    RatioTooBig, // the unpacked total too large for the archive's size
    Sparse, // a file with holes: its size is declared, not held
    SizeMismatch, // an entry holds other than the size it declares
};

// The limits an archive is unpacked within.
struct Caps {
    qint64 maxEntries = 100000;
    qint64 spaceBytes = 0; // the total, and any one entry, at most this
    qint64 ratioBytes = 0; // the total at most this, set from the archive's size
};

// An unpacked total may reach this many times the archive's size...
constexpr qint64 maximumRatio = 200;
// ...and, whatever the archive's size, this much.
constexpr qint64 ratioFloorBytes = qint64(64) << 20;

// The caps for an archive of archiveBytes unpacked on a volume with
// freeBytes available: a twentieth of the free space stays free.
Caps capsFor(qint64 freeBytes, qint64 archiveBytes);

// An entry's path split into its components. "." and empty components are
// dropped (a trailing "/" marks a folder); an absolute path, a ".." component
// and a component longer than maxNameBytes are refused.
struct Name {
    QList<QByteArray> components;
    Refusal refusal = Refusal::None;
};
Name splitName(const QByteArray &path, int maxNameBytes = 255);

// Whether the entry is the Mac's file system metadata, never installed: a
// "__MACOSX" folder or what it holds, or a "._" resource file.
bool isMacMetadata(const QList<QByteArray> &components);

// How many leading components name the design folder that holds the entry:
// 1 when the first component is a design folder, 2 when the design sits one
// level down, 0 when the entry belongs to no design.
int designDepth(const QList<QByteArray> &components);

// Whether a link at linkComponents whose target is target stays inside the
// folder named by its first rootDepth components (the archive's top for 0).
// The target must be relative: any number of ".." first, never more than
// lead back to the root, and no ".." after a name. Every link being held to
// this, resolving any target never leaves the root, whatever links it passes.
bool linkStaysInside(const QList<QByteArray> &linkComponents, int rootDepth, const QByteArray &target);

// One entry as the archive describes it.
struct Entry {
    QByteArray path;
    Kind kind = Kind::File;
    QByteArray linkTarget; // for links
    bool hardLink = false;
    qint64 declaredSize = -1; // unknown: negative
};

// The checks of one archive, entry after entry.
class EntryChecker
{
public:
    explicit EntryChecker(const Caps &caps, int maxNameBytes = 255);

    struct Verdict {
        Refusal refusal = Refusal::None;
        bool skipped = false; // metadata, never written
        QList<QByteArray> components;
        int designDepth = 0;
    };
    // Checks the next entry; a refusal ends the archive. A declared size
    // counts against the same limits as the bytes written, before any is.
    Verdict admit(const Entry &entry);
    // Counts bytes written for the entry last admitted.
    Refusal addBytes(qint64 bytes);

    // The design folders the entries admitted so far make, as relative
    // paths, in the order the archive first names them.
    QList<QByteArray> designs() const { return m_designs; }
    qint64 totalBytes() const { return m_total; }

private:
    Caps m_caps;
    int m_maxNameBytes;
    qint64 m_entries = 0;
    qint64 m_total = 0;
    qint64 m_current = 0;
    QSet<QByteArray> m_seen;
    QSet<QByteArray> m_designSet;
    QList<QByteArray> m_designs;
};

// Why an archive is refused, for the user; path is the entry's.
QString describe(Refusal refusal, const QString &path);

} // namespace ArchiveEntries
