#pragma once

#include "history/StoreResult.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <ctime>
#include <memory>
#include <optional>

class PinnedFile;

// The history of the designs: one bare git repository per design, outside
// every design (see StoreLocation), and a list tying each to the design's
// current folder (see DesignMap). A version is a commit of the design's
// files; an unchanged file costs nothing, since the store keeps each content
// once. Objects are written before the reference that names them, and the
// reference is replaced atomically, so a program killed while recording
// leaves the versions before it whole. Every method may be called from any
// thread; recordings of one store follow each other, within this program
// and across programs.
class HistoryStore
{
public:
    enum class ChangeKind { Added, Changed, Removed, Renamed };
    struct FileChange {
        ChangeKind kind = ChangeKind::Changed;
        QByteArray path; // inside the design, as the file system's bytes
        QByteArray oldPath; // for a rename, the name it had
    };
    struct Version {
        QByteArray id;
        QDateTime when;
        QString who; // the command that made this state, or "another program"
        QList<FileChange> changes; // against the version before it
    };
    struct Content {
        QByteArray bytes; // a link's target for a link
        bool isLink = false;
        bool isExecutable = false;
    };
    using Result = StoreResult;

    static constexpr qint64 defaultSizeLimit = qint64(500) << 20;

    // folder holds the repositories and the list of designs (made when first needed).
    explicit HistoryStore(const QString &folder);

    QString folder() const { return m_folder; }
    // Once the store passes it, the oldest versions of the design just
    // recorded go first.
    void setSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }
    qint64 sizeLimit() const { return m_sizeLimit; }

    // Records design's files as they are now, when they differ from its last
    // version, as made by who.
    Result record(const QString &design, const QString &who) const;
    // A command of who changed design: the files it replaced were pinned
    // just before. Records the state before the change, as made by
    // beforeWho, when it differs from the last version (the last version
    // with the pinned files as they were), then the state as it is now, as
    // made by who. made, when given, is a file (inside the design) the
    // command made where there was none, and alsoMade other files it made.
    // With a last version and pinned files, the state after is the one
    // before with those files as they are now. beforeVersion is the version
    // of the state before.
    Result recordChange(const QString &design, const QList<std::shared_ptr<const PinnedFile>> &pinned,
        const QString &beforeWho, const QString &who, const QByteArray &made,
        const QList<QByteArray> &alsoMade, QByteArray *beforeVersion = nullptr) const;
    // copy was just made from source: its history starts, naming source as
    // its origin, with its files as they are. copiedBy (by default, now) is
    // a time by which the copy was finished: its files unchanged since then
    // share what source's history holds of them instead of being read again.
    Result recordCopy(const QString &source, const QString &copy, const QString &who,
        std::optional<timespec> copiedBy = std::nullopt) const;
    // The time now, as the file system's times count it.
    static timespec now();
    // The design at from is now at to, and keeps its history.
    Result moved(const QString &from, const QString &to) const;

    // The versions of design, newest first; of file (inside the design) only
    // those that changed it when file is given.
    QList<Version> versions(const QString &design, const QByteArray &file = {}) const;
    std::optional<Content> content(
        const QString &design, const QByteArray &version, const QByteArray &file) const;
    // The folders with nothing in them that design had in version.
    QList<QByteArray> emptyFolders(const QString &design, const QByteArray &version) const;
    // The id of design's newest version; empty when it has none.
    QByteArray newestVersion(const QString &design) const;
    // The files of design in version.
    QList<QByteArray> files(const QString &design, const QByteArray &version) const;
    // The files (links included) that differ between two versions of design;
    // an empty version stands for no files at all.
    QList<QByteArray> changedBetween(
        const QString &design, const QByteArray &from, const QByteArray &to) const;
    // Of paths (inside the design), those whose state on disk is not the
    // one version holds: other content, a link for a file or the other way
    // round, there where it was not or gone where it was.
    QList<QByteArray> changedOnDisk(
        const QString &design, const QByteArray &version, const QList<QByteArray> &paths) const;
    // The files (and links) in the design on disk now, inside the design.
    static QList<QByteArray> filesOnDisk(const QString &design);
    // The design design was duplicated from, where it is now; empty when none is known.
    QString origin(const QString &design) const;
    // The repository of design, empty when it has none.
    QString repositoryOf(const QString &design) const;

    // Writes file back as it was in version (links as links), atomically.
    Result restoreFile(const QString &design, const QByteArray &version, const QByteArray &file) const;
    // Every file of version comes back as it was; the files added since
    // then are given in added (paths inside the design) for the caller to
    // move to the trash. The design's last version must be its current state.
    Result restoreDesign(const QString &design, const QByteArray &version, QList<QByteArray> *added) const;

    // The bytes the store takes on disk.
    qint64 size() const;

private:
    QString m_folder;
    qint64 m_sizeLimit = defaultSizeLimit;
};
