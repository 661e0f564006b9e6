#include "ListerFolders.h"

#include <QProcess>

#include "TestFiles.h"
#include "designs/FileLister.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTreeWidgetItem>

bool ListerFolders::clear()
{
    return m_root.isValid() && TestFiles::removeNativeTree(QFile::encodeName(root()))
        && QDir().mkpath(root());
}

void ListerFolders::makeFile(const QString &relative) const
{
    QVERIFY(TestFiles::write(path(relative), "x\n"));
}

void ListerFolders::makeFolder(const QString &relative) const
{
    QVERIFY(QDir().mkpath(path(relative)));
}

void ListerFolders::makeItems(const QString &folder, int count) const
{
    makeFolder(folder);
    for (int i = count; i >= 1; --i)
        makeFile(folder + QStringLiteral("/item %1.txt").arg(i));
}

QStringList ListerFolders::itemRows(int depth, const QString &folder, int count)
{
    QStringList rows;
    for (int i = 1; i <= count; ++i)
        rows << QStringLiteral("%1 %2/item %3.txt").arg(depth).arg(folder).arg(i);
    return rows;
}

QStringList ListerFolders::rowsOf(const FileLister &list) const
{
    QStringList rows;
    for (int row = 0; row < list.rowCount(); ++row) {
        QString relative = list.cellText(row, 1);
        if (relative.startsWith(root() + QLatin1Char('/')))
            relative = relative.mid(root().size() + 1);
        rows << list.cellText(row, 0) + QLatin1Char('|') + relative;
    }
    return rows;
}

QStringList ListerFolders::treeOf(const FileLister &list) const
{
    QStringList rows;
    for (int row = 0; row < list.rowCount(); ++row) {
        int depth = 0;
        for (const QTreeWidgetItem *item = list.itemAtRow(row)->parent(); item; item = item->parent())
            ++depth;
        rows << QString::number(depth) + QLatin1Char(' ') + list.cellText(row, 1).mid(root().size() + 1);
    }
    return rows;
}

void ListerFolders::settle(FileLister &list)
{
    QTRY_VERIFY_WITH_TIMEOUT(!list.isListing(), 30000);
}

bool ListerFolders::burstInto(const QString &folder, int count)
{
    QProcess shell;
    shell.setWorkingDirectory(folder);
    shell.start(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"),
            QStringLiteral("i=1; while [ $i -le %1 ]; do : > \"burst $i.txt\"; i=$((i+1)); done")
                .arg(count) });
    return shell.waitForFinished(60000) && shell.exitStatus() == QProcess::NormalExit
        && shell.exitCode() == 0;
}
