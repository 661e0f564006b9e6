#pragma once

#include "platform/rules/FolderWalk.h"

#include <QByteArray>

#include <memory>

// A file of a design as it is just before a command replaces it, kept open:
// the program's writes put a new file in place of the old one, so the old
// content can still be read, later and away from the window, through the
// open file. Only regular files are kept; a link is never followed.
class PinnedFile
{
public:
    // file is the full path, path the same file inside its design (both as
    // the file system's bytes). None when file is not a regular file or is
    // larger than largest.
    static std::shared_ptr<const PinnedFile> pin(
        const QByteArray &file, const QByteArray &path, qint64 largest);

    QByteArray path() const { return m_path; }
    bool isExecutable() const { return m_executable; }
    // The content as it was when pinned; false when it cannot be read.
    bool read(QByteArray *bytes) const;

private:
    PinnedFile() = default;

    FolderWalk::Fd m_fd;
    QByteArray m_path;
    qint64 m_size = 0;
    bool m_executable = false;
};
