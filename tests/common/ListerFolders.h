#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class FileLister;

// A folder of a test's own for a design list to show, with what the list
// tests build in it and read back from a list.
class ListerFolders
{
public:
    // Empties the folder, names that are not valid text included; false when
    // it cannot be emptied.
    bool clear();

    QString root() const { return m_root.path(); }
    QString path(const QString &relative) const { return root() + QLatin1Char('/') + relative; }
    void makeFile(const QString &relative) const;
    void makeFolder(const QString &relative) const;
    // Files "item 1.txt" to "item <count>.txt" in folder, made in reverse order.
    void makeItems(const QString &folder, int count) const;
    // The rows treeOf() gives for those files, in natural order.
    static QStringList itemRows(int depth, const QString &folder, int count);
    // Makes count empty files "burst <n>.txt" in folder from another process,
    // as an unpacker would: one shell, no program of the machine's. False
    // when the shell failed.
    static bool burstInto(const QString &folder, int count);

    // Every row's name and path, as "name|relative path".
    QStringList rowsOf(const FileLister &list) const;
    // Every row as its depth and relative path: "1 Blue.svxDesign/main.css".
    QStringList treeOf(const FileLister &list) const;
    // Waits until no rows are still to come; a listing started last and
    // waited for also lets any earlier result that was dropped arrive.
    static void settle(FileLister &list);

private:
    QTemporaryDir m_root;
};
