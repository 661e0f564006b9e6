#include "CraftedArchives.h"

#include "Crc32.h"

#include "TestFiles.h"

#include <QCryptographicHash>
#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>

#include <algorithm>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace CraftedArchives {

QString extension(Format format)
{
    switch (format) {
    case Format::Zip:
        return QStringLiteral(".zip");
    case Format::Tar:
        return QStringLiteral(".tar");
    case Format::TarGz:
        return QStringLiteral(".tar.gz");
    case Format::Tgz:
        return QStringLiteral(".tgz");
    case Format::TarBz2:
        return QStringLiteral(".tar.bz2");
    case Format::TarXz:
        return QStringLiteral(".tar.xz");
    }
    return {};
}

Item fileItem(const QByteArray &path, const QByteArray &data, int mode)
{
    Item item;
    item.path = path;
    item.data = data;
    item.mode = mode;
    return item;
}

Item folderItem(const QByteArray &path, int mode)
{
    Item item;
    item.path = path;
    item.kind = Kind::Folder;
    item.mode = mode;
    return item;
}

Item linkItem(const QByteArray &path, const QByteArray &target)
{
    Item item;
    item.path = path;
    item.kind = Kind::Link;
    item.target = target;
    item.mode = 0777;
    return item;
}

QList<Item> design(const QByteArray &name, const QByteArray &prefix)
{
    const QByteArray root = prefix + name + ".svxDesign";
    return {
        folderItem(root + "/"),
        fileItem(root + "/Info.plist",
            "<plist><dict><key>title</key><string>" + name + "</string></dict></plist>\n"),
        fileItem(root + "/main.css", "body { color: #334455; }\n"),
        folderItem(root + "/images/", 0750),
        fileItem(root + "/images/dot.gif", QByteArray("GIF89a\x01\x00\x01\x00", 10), 0600),
        linkItem(root + "/images/again.gif", "dot.gif"),
    };
}

namespace {

struct WriterCloser {
    void operator()(archive *a) const { archive_write_free(a); }
};

mode_t typeOf(Kind kind)
{
    switch (kind) {
    case Kind::File:
    case Kind::HardLink:
        return AE_IFREG;
    case Kind::Folder:
        return AE_IFDIR;
    case Kind::Link:
        return AE_IFLNK;
    case Kind::CharDevice:
        return AE_IFCHR;
    case Kind::BlockDevice:
        return AE_IFBLK;
    case Kind::Fifo:
        return AE_IFIFO;
    case Kind::Socket:
        return AE_IFSOCK;
    }
    return AE_IFREG;
}

// Zip writers store no sockets; one is made as a file whose mode, kept in the
// central directory's external attributes, is then changed to a socket's.
bool markSockets(const QString &path, const QList<QByteArray> &names)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    int marked = 0;
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0 && at + 46 <= bytes.size();
         at = bytes.indexOf("PK\x01\x02", at + 4)) {
        const auto u16 = [&](qsizetype offset) {
            return int(uchar(bytes.at(at + offset))) | int(uchar(bytes.at(at + offset + 1))) << 8;
        };
        const QByteArray name = bytes.mid(at + 46, u16(28));
        if (!names.contains(name))
            continue;
        const quint32 external = quint32(0140644) << 16;
        bytes[at + 5] = 3; // made on Unix
        for (int i = 0; i < 4; ++i)
            bytes[at + 38 + i] = char((external >> (8 * i)) & 0xff);
        ++marked;
    }
    return marked == names.size() && file.seek(0) && file.write(bytes) == bytes.size();
}

void put16(QByteArray &out, quint32 value)
{
    out += char(value & 0xff);
    out += char((value >> 8) & 0xff);
}

void put32(QByteArray &out, quint32 value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// A zip written byte by byte, so that an entry can declare a size other
// than its data's: files only, each stored or deflated as the item says.
bool writeHandMadeZip(const QString &path, const QList<Item> &items)
{
    QByteArray archive;
    QByteArray directory;
    for (const Item &item : items) {
        if (item.kind != Kind::File)
            return false;
        // qCompress gives a length, then a zlib stream: its deflate data lies
        // between a two-byte head and a four-byte checksum.
        const QByteArray data = item.deflated ? qCompress(item.data).mid(6).chopped(4) : item.data;
        const quint32 declared = quint32(item.declaredSize >= 0 ? item.declaredSize : item.data.size());
        const quint32 offset = quint32(archive.size());
        const auto common = [&](QByteArray &out) {
            put16(out, 20); // version needed
            put16(out, 0); // flags
            put16(out, item.deflated ? 8 : 0);
            put16(out, 0); // time
            put16(out, 0x5821); // date
            put32(out, crc32Of(item.data));
            put32(out, quint32(data.size()));
            put32(out, declared);
            put16(out, quint32(item.path.size()));
            put16(out, 0); // extra
        };
        put32(archive, 0x04034b50);
        common(archive);
        archive += item.path + data;
        put32(directory, 0x02014b50);
        put16(directory, 0x031e); // made on Unix
        common(directory);
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, quint32(0100000 | item.mode) << 16);
        put32(directory, offset);
        directory += item.path;
    }
    const quint32 directoryAt = quint32(archive.size());
    archive += directory;
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
    put16(archive, quint32(items.size()));
    put16(archive, quint32(items.size()));
    put32(archive, quint32(directory.size()));
    put32(archive, directoryAt);
    put16(archive, 0);
    return TestFiles::write(path, archive);
}

} // namespace

bool write(const QString &path, Format format, const QList<Item> &items)
{
    if (format == Format::Zip
        && std::any_of(items.begin(), items.end(), [](const Item &item) { return item.declaredSize >= 0; }))
        return writeHandMadeZip(path, items);
    QList<QByteArray> sockets;
    std::unique_ptr<archive, WriterCloser> a(archive_write_new());
    if (format == Format::Zip) {
        archive_write_set_format_zip(a.get());
    } else {
        archive_write_set_format_pax_restricted(a.get());
        if (format == Format::TarGz || format == Format::Tgz)
            archive_write_add_filter_gzip(a.get());
        else if (format == Format::TarBz2)
            archive_write_add_filter_bzip2(a.get());
        else if (format == Format::TarXz)
            archive_write_add_filter_xz(a.get());
    }
    if (archive_write_open_filename(a.get(), path.toLocal8Bit().constData()) != ARCHIVE_OK)
        return false;
    for (const Item &item : items) {
        archive_entry *entry = archive_entry_new();
        archive_entry_copy_pathname(entry, item.path.constData());
        archive_entry_set_filetype(entry, typeOf(item.kind));
        if (item.kind == Kind::Socket) {
            if (format != Format::Zip) {
                archive_entry_free(entry);
                return false;
            }
            archive_entry_set_filetype(entry, AE_IFREG);
            sockets << item.path;
        }
        archive_entry_set_perm(entry, mode_t(item.mode));
        archive_entry_set_mtime(entry, item.mtime, 0);
        const qint64 size = item.kind == Kind::File ? (item.zeros > 0 ? item.zeros : item.data.size()) : 0;
        archive_entry_set_size(entry, item.declaredSize >= 0 ? item.declaredSize : size);
        if (item.declaredSize >= 0)
            archive_entry_sparse_add_entry(entry, 0, item.data.size());
        if (item.kind == Kind::Link)
            archive_entry_copy_symlink(entry, item.target.constData());
        if (item.kind == Kind::HardLink)
            archive_entry_copy_hardlink(entry, item.target.constData());
        if (item.kind == Kind::CharDevice || item.kind == Kind::BlockDevice)
            archive_entry_set_rdev(entry, makedev(1, 3));
        const int status = archive_write_header(a.get(), entry);
        archive_entry_free(entry);
        if (status < ARCHIVE_WARN)
            return false;
        if (item.kind != Kind::File)
            continue;
        if (item.zeros > 0) {
            const QByteArray block(1 << 20, '\0');
            for (qint64 left = item.zeros; left > 0;) {
                const qint64 piece = std::min<qint64>(left, block.size());
                if (archive_write_data(a.get(), block.constData(), size_t(piece)) != piece)
                    return false;
                left -= piece;
            }
        } else if (!item.data.isEmpty()
            && archive_write_data(a.get(), item.data.constData(), size_t(item.data.size()))
                != item.data.size()) {
            return false;
        }
    }
    if (archive_write_close(a.get()) != ARCHIVE_OK)
        return false;
    return sockets.isEmpty() || markSockets(path, sockets);
}

QList<QByteArray> entries(const QByteArray &folder)
{
    QList<QByteArray> names;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

void listInto(const QByteArray &root, const QByteArray &relative, QStringList &lines)
{
    const QByteArray folder = relative.isEmpty() ? root : root + '/' + relative;
    for (const QByteArray &name : entries(folder)) {
        const QByteArray path = relative.isEmpty() ? name : relative + '/' + name;
        const QByteArray full = root + '/' + path;
        struct stat info {
        };
        if (::lstat(full.constData(), &info) != 0) {
            lines << QString::fromLatin1(path.toHex()) + QStringLiteral(" unreadable");
            continue;
        }
        QByteArray kind, content;
        if (S_ISLNK(info.st_mode)) {
            kind = "link";
            QByteArray target(4096, '\0');
            target.truncate(std::max<ssize_t>(0, ::readlink(full.constData(), target.data(), 4096)));
            content = target.toHex();
        } else if (S_ISDIR(info.st_mode)) {
            kind = "folder";
        } else if (S_ISREG(info.st_mode)) {
            kind = "file";
            QCryptographicHash hash(QCryptographicHash::Sha1);
            FILE *stream = ::fopen(full.constData(), "rb");
            if (stream) {
                char buffer[65536];
                size_t read;
                while ((read = ::fread(buffer, 1, sizeof buffer, stream)) > 0)
                    hash.addData(QByteArrayView(buffer, qsizetype(read)));
                ::fclose(stream);
            }
            content = hash.result().toHex();
        } else {
            kind = "other";
        }
        const QString time = S_ISLNK(info.st_mode) ? QString() : QString::number(qint64(info.st_mtime));
        // Names in hex, so that names that are no text compare byte for byte.
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(QString::fromUtf8(path), QString::fromLatin1(path.toHex()),
                         QString::fromLatin1(kind), QString::number(info.st_mode & 07777, 8), time)
                + QLatin1Char(' ') + QString::fromLatin1(content);
        if (S_ISDIR(info.st_mode))
            listInto(root, path, lines);
    }
}

} // namespace

ScratchFolder::ScratchFolder() = default;

ScratchFolder::~ScratchFolder()
{
    if (m_dir.isValid())
        TestFiles::removeNativeTree(QFile::encodeName(m_dir.path()));
}

QStringList listing(const QByteArray &root)
{
    QStringList lines;
    listInto(root, {}, lines);
    return lines;
}

} // namespace CraftedArchives
