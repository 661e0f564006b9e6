#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// What the tests of the helper scripts (reveal, trash, duplicate, open with)
// share: names that break careless scripts, pictures of folder trees, links,
// stand-in applications and their records, and the environment for one scope.
namespace ScriptFixtures {

// The path of one of the program's installed helper scripts.
QString script(const QString &name);

// True when the test runs in the throwaway home tests/isolated.sh gives it,
// so that nothing reaches the real user's trash or application list.
bool inThrowawayHome();

// A data column "name" with rows of names that break scripts which quote
// carelessly, build command lines or paste paths into other languages (the
// GVariant text of a D-Bus call).
void addAwkwardNames();

// Every entry of a folder, hidden ones and dangling links included, sorted.
QStringList entries(const QString &folder);

// An item as a map from relative path to what is there: a folder, a link and
// its target as written, or a file (or executable) and its bytes. Links are
// never followed.
QMap<QString, QByteArray> tree(const QString &path);

// A symbolic link at link holding target as written.
bool makeLink(const QString &target, const QString &link);

bool isProcessAlive(qint64 pid);

// The stand-in application (standIn, the program that records its
// arguments) copied into folder under a name that itself needs quoting;
// empty on failure.
QString installRecorder(const QString &standIn, const QString &folder);
// A desktop entry for application in the user's application folder, for
// folders and text files; its path, or empty on failure.
QString desktopEntryFor(const QString &application, const QString &fileName);
bool writeDesktopEntry(const QString &path, const QString &exec, const QString &extraLines = {});
// The arguments the stand-in application recorded, or nothing when it did not run.
std::optional<QStringList> recordedArguments(const QString &recordPath);

// Sets an environment variable for one scope; the scripts inherit it.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const QString &value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_old;
};

} // namespace ScriptFixtures
