#pragma once

#include <QByteArray>

#include <vector>

// Small pieces shared by the code that walks folder trees through
// descriptors, so that no path is ever resolved twice and no walk depends on
// the length of a path or on the depth of the call stack.
namespace FolderWalk {

// Closes a descriptor when it goes out of scope.
class Fd
{
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    { }
    ~Fd() { reset(); }
    Fd(Fd &&other) noexcept
        : m_fd(other.m_fd)
    {
        other.m_fd = -1;
    }
    Fd &operator=(Fd &&other) noexcept;
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    void reset(int fd = -1);

private:
    int m_fd;
};

// Opens a folder entry of parentFd for reading its entries; a link is not
// followed.
int openFolder(int parentFd, const char *name);

// Entry names of an open folder, "." and ".." left out. The descriptor stays
// open and owned by the caller.
bool readEntries(int folderFd, std::vector<QByteArray> &names);

// Deletes the entry name of parentFd and, for a folder, everything in it,
// links not followed. Holds two descriptors whatever the depth: it climbs
// back through ".." and stops when that is not the folder it came from.
bool removeEntry(int parentFd, const char *name);

} // namespace FolderWalk
