#include "platform/rules/FolderWalk.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FolderWalk {

Fd &Fd::operator=(Fd &&other) noexcept
{
    if (this != &other) {
        reset(other.m_fd);
        other.m_fd = -1;
    }
    return *this;
}

void Fd::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

int openFolder(int parentFd, const char *name)
{
    return ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool readEntries(int folderFd, std::vector<QByteArray> &names)
{
    const int copy = ::dup(folderFd);
    if (copy < 0)
        return false;
    DIR *dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return false;
    }
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
            names.emplace_back(name);
        errno = 0;
    }
    const bool ok = errno == 0;
    ::closedir(dir);
    return ok;
}

namespace {

struct Level {
    dev_t device = 0;
    ino_t inode = 0;
    QByteArray name;
    std::vector<QByteArray> entries;
    size_t next = 0;
    bool ok = true;
};

// Opens the folder name of parentFd (made writable first, as a folder copied
// read-only must be before it can be emptied) and lists it.
bool enter(int parentFd, const QByteArray &name, Fd &folder, Level &level)
{
    // A folder that cannot be made writable may still be removable (it may
    // be empty, or already writable); if not, opening or emptying it fails.
    [[maybe_unused]] const int madeWritable = ::fchmodat(parentFd, name.constData(), 0700, 0);
    folder.reset(openFolder(parentFd, name.constData()));
    struct stat info {
    };
    if (!folder.isValid() || ::fstat(folder.get(), &info) != 0)
        return false;
    level.device = info.st_dev;
    level.inode = info.st_ino;
    level.name = name;
    return readEntries(folder.get(), level.entries);
}

} // namespace

bool removeEntry(int parentFd, const char *name)
{
    struct stat info {
    };
    if (::fstatat(parentFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode))
        return ::unlinkat(parentFd, name, 0) == 0;

    std::vector<Level> stack(1);
    Fd here;
    if (!enter(parentFd, name, here, stack.back()))
        return false;
    while (true) {
        Level &level = stack.back();
        if (level.next < level.entries.size()) {
            const QByteArray child = std::move(level.entries[level.next++]);
            if (::fstatat(here.get(), child.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                level.ok = level.ok && errno == ENOENT;
                continue;
            }
            if (!S_ISDIR(info.st_mode)) {
                level.ok = ::unlinkat(here.get(), child.constData(), 0) == 0 && level.ok;
                continue;
            }
            Level inner;
            Fd down;
            if (!enter(here.get(), child, down, inner)) {
                level.ok = false;
                continue;
            }
            stack.push_back(std::move(inner));
            here = std::move(down);
            continue;
        }
        // This folder is empty as far as it could be emptied: climb back and
        // remove it, but only from the folder it was entered from.
        const Level done = std::move(stack.back());
        stack.pop_back();
        if (stack.empty()) {
            here.reset();
            return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 && done.ok;
        }
        Fd up(::openat(here.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!up.isValid() || ::fstat(up.get(), &info) != 0 || info.st_dev != stack.back().device
            || info.st_ino != stack.back().inode)
            return false; // moved meanwhile: removing further could hit something else
        here = std::move(up);
        Level &parent = stack.back();
        parent.ok = ::unlinkat(here.get(), done.name.constData(), AT_REMOVEDIR) == 0 && done.ok && parent.ok;
    }
}

} // namespace FolderWalk
