#include "ScriptFixtures.h"

#include "TestFiles.h"
#include "platform/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <filesystem>

namespace ScriptFixtures {

namespace {

// Quotes a path for the Exec key of a desktop entry: in double quotes, with a
// backslash before each double quote, backquote, dollar sign and backslash;
// then every backslash doubled by the key file's own escaping.
QString execQuoted(const QString &path)
{
    // Example: the path x$y becomes "x\$y" after this pass and "x\\$y" after the doubling.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // The doubling runs over the whole result, including the backslashes the first pass added.
    return quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
}

} // namespace

QString script(const QString &name)
{
    return Paths::scriptsFolder() + QLatin1Char('/') + name;
}

bool inThrowawayHome()
{
    // Both variables must be set; either one alone does not count.
    return qEnvironmentVariableIsSet("XDG_DATA_HOME") && qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
}

void addAwkwardNames()
{
    // Each row's name is expected to come through a script unchanged: quotes, whitespace, leading
    // dashes that read as options, non-ASCII, a newline, percent escapes, and shell and GVariant
    // syntax.
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("plain.txt");
    QTest::newRow("spaces and a tab") << QStringLiteral("two  spaces and a\ttab.txt");
    QTest::newRow("single quote") << QStringLiteral("it's.txt");
    QTest::newRow("double quotes") << QStringLiteral("say \"cheese\".txt");
    QTest::newRow("leading dash") << QStringLiteral("-rf");
    QTest::newRow("double dash") << QStringLiteral("--help");
    QTest::newRow("non-ASCII") << QStringLiteral("Grüße 東京 ☃.txt");
    QTest::newRow("newline") << QStringLiteral("first\nsecond.txt");
    QTest::newRow("percent") << QStringLiteral("100% %41%2F%0A.txt");
    QTest::newRow("shell syntax") << QStringLiteral("$(touch pwned) `id`; a|b & *?[x] \\ ~.txt");
    QTest::newRow("GVariant syntax") << QStringLiteral("'], ['file:x'], ('\".txt");
}

QStringList entries(const QString &folder)
{
    // QDir::System adds broken symbolic links, which AllEntries alone leaves out.
    QStringList names
        = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Sorting makes the result independent of the order the file system lists entries in.
    names.sort();
    return names;
}

QMap<QString, QByteArray> tree(const QString &path)
{
    QMap<QString, QByteArray> items;
    const auto describe = [](const QString &item) -> QByteArray {
        const QFileInfo info(item);
        // Links are tested first because isDir follows them; read_symlink returns the target as
        // stored, not resolved.
        if (info.isSymLink())
            return "link "
                + QByteArray::fromStdString(
                    std::filesystem::read_symlink(QFile::encodeName(item).toStdString()).string());
        if (info.isDir())
            return "folder";
        QByteArray description = "file ";
        // An executable file is described as "executable " plus its bytes, instead of "file ".
        if (info.isExecutable())
            description = "executable ";
        return description + TestFiles::read(item);
    };
    // The root appears under ".", so a file or link at path still gives a one-entry map.
    items.insert(QStringLiteral("."), describe(path));
    const QFileInfo info(path);
    // A link to a folder is not entered; QDirIterator without FollowSymlinks does not enter linked
    // subfolders either.
    if (info.isDir() && !info.isSymLink()) {
        QDirIterator iterator(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (iterator.hasNext()) {
            const QString item = iterator.next();
            items.insert(QDir(path).relativeFilePath(item), describe(item));
        }
    }
    return items;
}

bool makeLink(const QString &target, const QString &link)
{
    std::error_code error;
    // encodeName gives the file-system bytes, so non-ASCII names come through; the error_code
    // overload reports failure instead of throwing.
    std::filesystem::create_symlink(
        QFile::encodeName(target).toStdString(), QFile::encodeName(link).toStdString(), error);
    return !error;
}

bool isProcessAlive(qint64 pid)
{
    // No readable stat file means no such process.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The name field is in parentheses and may itself hold ')', so the last ')' is used; the state
    // letter sits two characters after it, and a zombie ("Z") counts as not alive.
    const qsizetype afterName = line.lastIndexOf(')');
    return afterName >= 0 && line.mid(afterName + 2, 1) != "Z";
}

QString installRecorder(const QString &standIn, const QString &folder)
{
    // The file name holds a space, single quotes, double quotes and a literal $HOME, all of which
    // execQuoted has to escape.
    const QString application = folder + QStringLiteral("/Stand-in Apps/record 'arguments' \"$HOME\"");
    // Owner-only read, write and execute; QFile::copy fails when the target name already exists in
    // folder.
    if (!QDir().mkpath(QFileInfo(application).absolutePath()) || !QFile::copy(standIn, application)
        || !QFile::setPermissions(application, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    return application;
}

QString desktopEntryFor(const QString &application, const QString &fileName)
{
    // The entry lands under XDG_DATA_HOME/applications, inside the throwaway home only when
    // inThrowawayHome() holds; %f passes one file path to the program.
    const QString entry = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/") + fileName;
    if (!writeDesktopEntry(entry, execQuoted(application) + QStringLiteral(" %f"),
            QStringLiteral("MimeType=inode/directory;text/plain;\n")))
        return {};
    return entry;
}

bool writeDesktopEntry(const QString &path, const QString &exec, const QString &extraLines)
{
    // Exec and the extra lines are written as UTF-8 after the fixed Type and Name keys; extraLines
    // must end with its own newline.
    return TestFiles::write(path,
        "[Desktop Entry]\nType=Application\nName=Stand-in\nExec=" + exec.toUtf8() + "\n"
            + extraLines.toUtf8());
}

std::optional<QStringList> recordedArguments(const QString &recordPath)
{
    QFile record(recordPath);
    if (!record.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList arguments;
    // Each argument ends with a NUL, so the last part after splitting is dropped: "a\0b\0" gives
    // [a, b], an empty file gives no arguments, and an unterminated last argument is also dropped.
    const QList<QByteArray> parts = record.readAll().split('\0');
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        arguments.append(QFile::decodeName(parts.at(i)));
    return arguments;
}

ScopedEnvironment::ScopedEnvironment(const char *name, const QString &value)
    : m_name(name)
    , m_wasSet(qEnvironmentVariableIsSet(name))
    , m_old(qgetenv(name))
{
    qputenv(name, QFile::encodeName(value));
}

ScopedEnvironment::~ScopedEnvironment()
{
    // m_name is the caller's pointer, kept without a copy, so that string must outlive this
    // object.
    if (m_wasSet)
        qputenv(m_name, m_old);
    else
        qunsetenv(m_name);
}

} // namespace ScriptFixtures
