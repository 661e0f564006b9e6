#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The list that ties each design's history to the design: a stable id per
// design (the name of its history), the folder the design is at now, and the
// id of the design it was duplicated from. Paths are kept as the file
// system's bytes, so a name that is not valid text is kept as it is.
class DesignMap
{
public:
    struct Entry {
        QByteArray id;
        QByteArray path;
        QByteArray originId; // empty when the design was not duplicated here
    };

    // The list kept in file (read at once; a missing or unreadable file is
    // an empty list).
    explicit DesignMap(const QString &file);

    const Entry *byPath(const QByteArray &path) const;
    const Entry *byId(const QByteArray &id) const;
    // The entry of path, made with a new id when there is none yet.
    const Entry &ensure(const QByteArray &path, const QByteArray &originId = {});
    // The design at from is now at to; nothing happens when from has no history.
    // A history already kept for to is set aside (it stays readable by id).
    void move(const QByteArray &from, const QByteArray &to);

    const QList<Entry> &entries() const { return m_entries; }
    // Whether the file held lines that mean nothing (damaged, not just empty).
    bool damaged() const { return m_damaged; }
    // Puts back an entry found elsewhere (a history's own note), unless its
    // history or its design is listed already.
    void restore(const Entry &entry);

    // Writes the list back atomically; false with error when it cannot.
    bool save(QString *error) const;

    static QByteArray format(const QList<Entry> &entries);
    // The entries of bytes; damaged (when given) is set when some line
    // means nothing.
    static QList<Entry> parse(const QByteArray &bytes, bool *damaged = nullptr);

private:
    QString m_file;
    QList<Entry> m_entries;
    bool m_damaged = false;
};
