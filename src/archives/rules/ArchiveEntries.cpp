#include "archives/rules/ArchiveEntries.h"

#include "platform/rules/ItemNames.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace ArchiveEntries {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ArchiveEntries", text);
}

bool isDesignComponent(const QByteArray &component)
{
    return ItemNames::isDesignName(QString::fromUtf8(component));
}

} // namespace

Caps capsFor(qint64 freeBytes, qint64 archiveBytes)
{
    Caps caps;
    caps.spaceBytes = std::max<qint64>(0, freeBytes - freeBytes / 20);
    const qint64 archive = std::max<qint64>(0, archiveBytes);
    // No overflow: a ratio cap past what any volume holds is no cap at all.
    const qint64 byRatio = archive > std::numeric_limits<qint64>::max() / maximumRatio
        ? std::numeric_limits<qint64>::max()
        : archive * maximumRatio;
    caps.ratioBytes = std::max(byRatio, ratioFloorBytes);
    return caps;
}

Name splitName(const QByteArray &path, int maxNameBytes)
{
    Name name;
    if (path.isEmpty()) {
        name.refusal = Refusal::NoName;
        return name;
    }
    if (path.startsWith('/')) {
        name.refusal = Refusal::Absolute;
        return name;
    }
    for (const QByteArray &component : path.split('/')) {
        if (component.isEmpty() || component == ".")
            continue;
        if (component == "..") {
            name.refusal = Refusal::ParentStep;
            return name;
        }
        if (component.size() > maxNameBytes) {
            name.refusal = Refusal::NameTooLong;
            return name;
        }
        name.components << component;
    }
    if (name.components.isEmpty())
        name.refusal = Refusal::NoName;
    return name;
}

bool isMacMetadata(const QList<QByteArray> &components)
{
    if (components.isEmpty())
        return false;
    if (components.contains(QByteArrayLiteral("__MACOSX")))
        return true;
    return components.constLast().startsWith("._");
}

int designDepth(const QList<QByteArray> &components)
{
    if (!components.isEmpty() && isDesignComponent(components.at(0)))
        return 1;
    if (components.size() >= 2 && isDesignComponent(components.at(1)))
        return 2;
    return 0;
}

bool linkStaysInside(const QList<QByteArray> &linkComponents, int rootDepth, const QByteArray &target)
{
    if (target.isEmpty() || target.startsWith('/') || linkComponents.size() <= rootDepth)
        return false;
    // Folders between the root and the link's own folder.
    qsizetype room = linkComponents.size() - 1 - rootDepth;
    bool pastNames = false;
    for (const QByteArray &component : target.split('/')) {
        if (component.isEmpty() || component == ".")
            continue;
        if (component == "..") {
            if (pastNames || room == 0)
                return false;
            --room;
        } else {
            pastNames = true;
        }
    }
    return true;
}

EntryChecker::EntryChecker(const Caps &caps, int maxNameBytes)
    : m_caps(caps)
    , m_maxNameBytes(maxNameBytes)
{ }

EntryChecker::Verdict EntryChecker::admit(const Entry &entry)
{
    Verdict verdict;
    m_current = 0;
    if (++m_entries > m_caps.maxEntries) {
        verdict.refusal = Refusal::TooManyEntries;
        return verdict;
    }
    Name name = splitName(entry.path, m_maxNameBytes);
    if (name.refusal != Refusal::None) {
        verdict.refusal = name.refusal;
        return verdict;
    }
    verdict.components = name.components;
    const QByteArray key = name.components.join('/');
    if (m_seen.contains(key)) {
        verdict.refusal = Refusal::Duplicate;
        return verdict;
    }
    m_seen.insert(key);
    if (entry.hardLink) {
        verdict.refusal = Refusal::HardLink;
        return verdict;
    }
    switch (entry.kind) {
    case Kind::File:
    case Kind::Folder:
    case Kind::Link:
        break;
    case Kind::CharDevice:
    case Kind::BlockDevice:
        verdict.refusal = Refusal::Device;
        return verdict;
    case Kind::Fifo:
        verdict.refusal = Refusal::Fifo;
        return verdict;
    case Kind::Socket:
        verdict.refusal = Refusal::Socket;
        return verdict;
    case Kind::Unknown:
        verdict.refusal = Refusal::UnknownKind;
        return verdict;
    }
    verdict.designDepth = designDepth(name.components);
    if (entry.kind == Kind::Link
        && !linkStaysInside(name.components, verdict.designDepth, entry.linkTarget)) {
        verdict.refusal = Refusal::LinkLeadsOut;
        return verdict;
    }
    if (entry.declaredSize > m_caps.spaceBytes) {
        verdict.refusal = Refusal::EntryTooBig;
        return verdict;
    }
    if (entry.declaredSize > 0 && m_total + entry.declaredSize > m_caps.spaceBytes) {
        verdict.refusal = Refusal::TotalTooBig;
        return verdict;
    }
    if (entry.declaredSize > 0 && m_total + entry.declaredSize > m_caps.ratioBytes) {
        verdict.refusal = Refusal::RatioTooBig;
        return verdict;
    }
    if (isMacMetadata(name.components)) {
        verdict.skipped = true;
        return verdict;
    }
    // A design is a folder: named by a folder entry, or holding entries.
    const int depth = verdict.designDepth;
    if (depth > 0 && (name.components.size() > depth || entry.kind == Kind::Folder)) {
        const QByteArray design = name.components.mid(0, depth).join('/');
        if (!m_designSet.contains(design)) {
            m_designSet.insert(design);
            m_designs << design;
        }
    }
    return verdict;
}

Refusal EntryChecker::addBytes(qint64 bytes)
{
    m_current += bytes;
    m_total += bytes;
    if (m_current > m_caps.spaceBytes)
        return Refusal::EntryTooBig;
    if (m_total > m_caps.spaceBytes)
        return Refusal::TotalTooBig;
    if (m_total > m_caps.ratioBytes)
        return Refusal::RatioTooBig;
    return Refusal::None;
}

QString describe(Refusal refusal, const QString &path)
{
    switch (refusal) {
    case Refusal::None:
        return {};
    case Refusal::NoName:
        return tr("An entry has no name that can be read.");
    case Refusal::Absolute:
        return tr("The entry “%1” names a place outside the archive (an absolute path).").arg(path);
    case Refusal::ParentStep:
        return tr("The entry “%1” climbs out of its folder (a “..” in its name).").arg(path);
    case Refusal::NameTooLong:
        return tr("The entry “%1” has a name too long for this volume.").arg(path);
    case Refusal::LinkLeadsOut:
        return tr("The link “%1” leads outside its design.").arg(path);
    case Refusal::HardLink:
        return tr("The entry “%1” is a hard link.").arg(path);
    case Refusal::Device:
        return tr("The entry “%1” is a device.").arg(path);
    case Refusal::Fifo:
        return tr("The entry “%1” is a named pipe.").arg(path);
    case Refusal::Socket:
        return tr("The entry “%1” is a socket.").arg(path);
    case Refusal::UnknownKind:
        return tr("The entry “%1” is of a kind that cannot be installed.").arg(path);
    case Refusal::Duplicate:
        return tr("The archive holds “%1” more than once.").arg(path);
    case Refusal::TooManyEntries:
        return tr("The archive holds more than 100,000 entries.");
    case Refusal::EntryTooBig:
        return tr("The entry “%1” is larger than the free space allows.").arg(path);
    case Refusal::TotalTooBig:
        return tr("The archive unpacks to more than the free space allows.");
    case Refusal::RatioTooBig:
        return tr("The archive unpacks to far more than its own size, as a compression bomb does.");
    case Refusal::Sparse:
        return tr(
            "The entry “%1” is a sparse file (its size is declared, not held), which Kestrelbox does not "
            "install.")
            .arg(path);
    case Refusal::SizeMismatch:
        return tr("The entry “%1” does not hold the size it declares.").arg(path);
    }
    return {};
}

} // namespace ArchiveEntries
