#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <vector>

#include <dirent.h>

// What a design list shows of a folder: its listable items in name order.
// The folder is read in one pass, taking only the type each directory entry
// already carries, so that no item is opened. Names with a leading dot are
// left out, and so are the names listed in the folder's ".hidden" file, as
// desktop file managers do where the file system has no invisible flag.
// Links are taken as themselves, except that a link named as a design that
// leads to a folder is listed as the design folder it stands for. The folder
// is read by its bytes, so a name that is not valid in the file system's
// encoding is listed too (shown with replacement characters).
//
// Plain code with no shared state: a reading may run on any thread.
namespace FolderListing {

struct Item {
    QString name;
    // The name's natural-order key (NaturalOrder::sortKey).
    QString key;
    bool isFolder = false;
    bool isLink = false;
    // The name on disk is not valid in the file system's encoding, so the
    // path made from the name shown does not reach the item.
    bool nameUnreachable = false;
};

// One reading of a folder, done in steps: a caller can read a few entries,
// and hand the rest of the reading over (to another thread, say) when the
// folder turns out to be large.
class Reading
{
public:
    // prefix is the folder's path ending in "/". A folder that cannot be
    // opened reads as empty.
    explicit Reading(const QString &prefix);
    ~Reading();
    Reading(const Reading &) = delete;
    Reading &operator=(const Reading &) = delete;

    // Reads up to entries more directory entries (those left out count too).
    // True once the folder has been read to its end.
    bool readMore(std::size_t entries);
    bool atEnd() const { return m_folder == nullptr; }

    // The items read so far, hidden ones left out, in name order; the reading
    // holds none afterwards.
    std::vector<Item> takeSorted();

private:
    QString m_prefix;
    QByteArray m_nativePrefix;
    DIR *m_folder = nullptr;
    bool m_hasHiddenList = false;
    std::vector<Item> m_items;
};

// The whole folder at once.
std::vector<Item> list(const QString &prefix);

} // namespace FolderListing
