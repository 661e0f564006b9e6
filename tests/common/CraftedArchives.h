#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

// Archives made in the test with libarchive's writer, hostile ones included,
// and a byte-level listing of a tree to compare what was unpacked.
namespace CraftedArchives {

enum class Format { Zip, Tar, TarGz, Tgz, TarBz2, TarXz };

// The file name ending of each format (".zip", ".tar.gz", ...).
QString extension(Format format);

enum class Kind { File, Folder, Link, HardLink, CharDevice, BlockDevice, Fifo, Socket };

struct Item {
    QByteArray path;
    Kind kind = Kind::File;
    QByteArray data; // for files
    QByteArray target; // for links and hard links
    int mode = 0644;
    qint64 zeros = 0; // a file of this many zero bytes instead of data
    qint64 mtime = 1700000000;
    // A file that declares more than it holds: in a tar, a sparse file of
    // this size whose data lies at its start; in a zip (then written byte by
    // byte, files only), an entry whose data, stored or deflated, is data
    // but whose size says this.
    qint64 declaredSize = -1;
    bool deflated = false;
};

// A file, a folder and a link, briefly.
Item fileItem(const QByteArray &path, const QByteArray &data, int mode = 0644);
Item folderItem(const QByteArray &path, int mode = 0755);
Item linkItem(const QByteArray &path, const QByteArray &target);

// A small design "<prefix><name>.svxDesign" of a few files, a folder and a
// link inside.
QList<Item> design(const QByteArray &name, const QByteArray &prefix = {});

// Writes items, in their order, to an archive at path; false on failure. A
// socket can only be written to a zip (made as a file, its mode then changed).
bool write(const QString &path, Format format, const QList<Item> &items);

// One line per item under root (raw names, sorted): path, kind, permissions,
// modification time in seconds, and the content's hash or the link's target.
// Two trees alike byte for byte give the same lines.
QStringList listing(const QByteArray &root);

// Every entry directly in folder, hidden ones included (raw names, sorted).
QList<QByteArray> entries(const QByteArray &folder);

// A throwaway folder that is removed whole, names that are no text included
// (which QTemporaryDir leaves behind).
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

} // namespace CraftedArchives
