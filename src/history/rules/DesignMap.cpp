#include "history/rules/DesignMap.h"

#include "platform/rules/AtomicFile.h"

#include <QFile>
#include <QUuid>

DesignMap::DesignMap(const QString &file)
    : m_file(file)
{
    QFile in(file);
    if (in.open(QIODevice::ReadOnly))
        m_entries = parse(in.readAll(), &m_damaged);
}

const DesignMap::Entry *DesignMap::byPath(const QByteArray &path) const
{
    for (const Entry &entry : m_entries) {
        if (entry.path == path)
            return &entry;
    }
    return nullptr;
}

const DesignMap::Entry *DesignMap::byId(const QByteArray &id) const
{
    for (const Entry &entry : m_entries) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

const DesignMap::Entry &DesignMap::ensure(const QByteArray &path, const QByteArray &originId)
{
    if (const Entry *found = byPath(path))
        return *found;
    m_entries.append({ QUuid::createUuid().toByteArray(QUuid::WithoutBraces), path, originId });
    return m_entries.last();
}

void DesignMap::move(const QByteArray &from, const QByteArray &to)
{
    if (from == to || !byPath(from))
        return;
    for (Entry &entry : m_entries) {
        if (entry.path == to)
            entry.path.clear();
    }
    for (Entry &entry : m_entries) {
        if (entry.path == from)
            entry.path = to;
    }
}

void DesignMap::restore(const Entry &entry)
{
    if (entry.id.isEmpty() || byId(entry.id) || (!entry.path.isEmpty() && byPath(entry.path)))
        return;
    m_entries.append(entry);
}

bool DesignMap::save(QString *error) const
{
    return writeFileAtomically(m_file, format(m_entries), error);
}

QByteArray DesignMap::format(const QList<Entry> &entries)
{
    QByteArray bytes;
    for (const Entry &entry : entries) {
        bytes += entry.id + '\t' + entry.path.toPercentEncoding("/") + '\t' + entry.originId + '\n';
    }
    return bytes;
}

QList<DesignMap::Entry> DesignMap::parse(const QByteArray &bytes, bool *damaged)
{
    QList<Entry> entries;
    for (const QByteArray &line : bytes.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 3 || fields[0].isEmpty()) {
            if (damaged && !line.isEmpty())
                *damaged = true;
            continue;
        }
        entries.append({ fields[0], QByteArray::fromPercentEncoding(fields[1]), fields[2] });
    }
    return entries;
}
