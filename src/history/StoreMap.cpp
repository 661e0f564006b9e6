#include "history/StoreMap.h"

#include "platform/rules/AtomicFile.h"

#include <QDir>
#include <QFile>

namespace StoreMap {

namespace {

QString noteFile(const QString &folder, const QByteArray &id)
{
    return repositoryFolder(folder, id) + QStringLiteral("/kestrelbox-design");
}

QByteArray readSmall(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(64 * 1024) : QByteArray();
}

} // namespace

QString mapFile(const QString &folder)
{
    return folder + QStringLiteral("/designs");
}

QString repositoryFolder(const QString &folder, const QByteArray &id)
{
    return folder + QLatin1Char('/') + QString::fromLatin1(id) + QStringLiteral(".git");
}

QString damagedFile(const QString &folder)
{
    return folder + QStringLiteral("/designs.damaged");
}

DesignMap openForChange(const QString &folder, bool *rebuilt)
{
    *rebuilt = false;
    DesignMap map(mapFile(folder));
    if (!map.damaged())
        return map;
    const QString damaged = damagedFile(folder);
    QFile::remove(damaged);
    if (!QFile::copy(mapFile(folder), damaged))
        return map;
    const QStringList repositories = QDir(folder).entryList(
        { QStringLiteral("*.git") }, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &repository : repositories) {
        const QByteArray id = repository.chopped(4).toLatin1();
        // A note is one line of the list, for this history.
        const QList<DesignMap::Entry> noted = DesignMap::parse(readSmall(noteFile(folder, id)));
        if (noted.size() == 1 && noted.constFirst().id == id)
            map.restore(noted.constFirst());
    }
    QString error;
    *rebuilt = map.save(&error);
    return map;
}

void note(const QString &folder, const DesignMap::Entry &entry)
{
    const QByteArray text = DesignMap::format({ entry });
    const QString file = noteFile(folder, entry.id);
    if (readSmall(file) == text || !QDir().mkpath(repositoryFolder(folder, entry.id)))
        return;
    writeFileAtomically(file, text);
}

} // namespace StoreMap
