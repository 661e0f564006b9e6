#pragma once

#include <QByteArray>
#include <QString>

// What a file was when the program last read or wrote it, to tell later
// whether someone else has changed it since. Size, modification time (to the
// nanosecond), inode and device are compared; an editor that saves by
// replacing the file gives it a new inode, so that is caught even within one
// timestamp tick. The hash is of the bytes read or written, for the rare
// rewrite in place within the same tick (see TextFileLink).
struct FileIdentity {
    bool exists = false;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    quint64 inode = 0;
    quint64 device = 0;
    // Recorded while the modification time was still "now", so a rewrite of
    // the same size within the same tick would not show in the fields above.
    bool recentWhenRecorded = false;
    QByteArray hash;

    // The file as it is now (following symbolic links); hash left empty.
    static FileIdentity of(const QString &path);
    static QByteArray hashOf(const QByteArray &bytes);
    // Hash of the file's current bytes, read in pieces; empty if unreadable.
    static QByteArray hashOfFile(const QString &path);

    // Same file, same size, same modification time; the hash is not compared.
    bool sameStamp(const FileIdentity &other) const;
};
