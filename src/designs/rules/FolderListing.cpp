/*
 * Reads a folder in steps with opendir and readdir, keeping each entry's decoded name,
 * natural-order key, and folder and link flags. Dot-named entries are skipped, except that a
 * regular .hidden file is noted. takeSorted then drops the names that .hidden lists and sorts by
 * key, and list does both steps for a whole folder.
 */
#include "designs/rules/FolderListing.h"

#include "designs/rules/Classification.h"
#include "designs/rules/NaturalOrder.h"
#include "platform/rules/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSet>

#include <algorithm>

#include <sys/stat.h>

namespace FolderListing {

namespace {

const QString hiddenListName = QStringLiteral(".hidden");
constexpr qint64 hiddenListLimit = 1 << 20;

QSet<QString> hiddenNames(const QString &listPath)
{
    QSet<QString> names;
    const auto file = RegularFile::open(listPath);
    if (!file)
        return names;
    // Only the first 1<<20 bytes are read, and lines are split on newline only, so a carriage
    // return stays in a name.
    const QList<QByteArray> lines = file->read(hiddenListLimit).split('\n');
    for (const QByteArray &line : lines) {
        if (!line.isEmpty())
            names.insert(QFile::decodeName(line));
    }
    return names;
}

// Whether the item at the native path is a folder once links are followed.
bool isFolderAt(const QByteArray &nativePath)
{
    struct stat info {
    };
    return ::stat(nativePath.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

Reading::Reading(const QString &prefix)
    : m_prefix(prefix)
    , m_nativePrefix(RegularFile::nativePath(prefix))
    , m_folder(::opendir(m_nativePrefix.constData()))
{ }

Reading::~Reading()
{
    if (m_folder)
        ::closedir(m_folder);
}

bool Reading::readMore(std::size_t entries)
{
    // Skipped dot entries count toward entries, so a call can add fewer items than asked.
    for (std::size_t read = 0; m_folder && read < entries; ++read) {
        const dirent *entry = ::readdir(m_folder);
        if (!entry) {
            ::closedir(m_folder);
            m_folder = nullptr;
            break;
        }
        const QByteArray raw(entry->d_name);
        if (raw.startsWith('.')) {
            m_hasHiddenList = m_hasHiddenList
                || (raw == hiddenListName.toLatin1() && RegularFile::isRegular(m_prefix + hiddenListName));
            continue;
        }
        QString name = QFile::decodeName(raw);
        // A name that does not encode back to its bytes is still listed, but it is flagged as
        // unreachable.
        const bool nameUnreachable = QFile::encodeName(name) != raw;
        unsigned char type = entry->d_type;
        // Where readdir gives no type, lstat decides without following links; if lstat fails, the
        // type stays unknown, so the item is listed as neither folder nor link.
        if (type == DT_UNKNOWN) {
            struct stat info {
            };
            if (::lstat((m_nativePrefix + raw).constData(), &info) == 0)
                type = S_ISLNK(info.st_mode) ? DT_LNK : S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
        }
        const bool isLink = type == DT_LNK;
        bool isFolder = type == DT_DIR;
        // A link named like a design takes its target's kind, so a linked design folder lists as a
        // folder.
        if (isLink && Classification::hasDesignName(name))
            isFolder = isFolderAt(m_nativePrefix + raw);
#ifdef Q_OS_MACOS
        // The file system's invisible flag; elsewhere only the leading dot,
        // left out above, hides an item.
        if (!nameUnreachable && QFileInfo(m_prefix + name).isHidden())
            continue;
#endif
        QString key = NaturalOrder::sortKey(name);
        m_items.push_back({ std::move(name), std::move(key), isFolder, isLink, nameUnreachable });
    }
    return atEnd();
}

std::vector<Item> Reading::takeSorted()
{
    std::vector<Item> items = std::move(m_items);
    m_items.clear();
    if (m_hasHiddenList) {
        const QSet<QString> hidden = hiddenNames(m_prefix + hiddenListName);
        std::erase_if(items, [&hidden](const Item &item) { return hidden.contains(item.name); });
    }
    std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        const int order = NaturalOrder::compareKeys(a.key, b.key);
        // Equal keys fall back to the name, so the order is the same every time.
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return items;
}

std::vector<Item> list(const QString &prefix)
{
    Reading reading(prefix);
    while (!reading.readMore(4096)) { }
    return reading.takeSorted();
}

} // namespace FolderListing
