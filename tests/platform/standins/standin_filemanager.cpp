// A stand-in desktop file manager for tests: owns org.freedesktop.FileManager1
// on the session bus and appends every URI it is asked to show, one per line,
// to the file named by STANDIN_RECORD. A correctly encoded URI holds no line
// break, so a raw one in a URI shows up in the test as a wrong entry.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QFile>
#include <QStringList>

#include <cstdio>

class FileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    explicit FileManager(QString recordPath)
        : m_recordPath(std::move(recordPath))
    { }

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startupId) { record(uris, startupId); }
    void ShowFolders(const QStringList &uris, const QString &startupId) { record(uris, startupId); }
    void ShowItemProperties(const QStringList &uris, const QString &startupId) { record(uris, startupId); }

private:
    void record(const QStringList &uris, const QString &)
    {
        QFile file(m_recordPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        for (const QString &uri : uris)
            file.write(uri.toUtf8() + '\n');
    }

    QString m_recordPath;
};

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QString recordPath = qEnvironmentVariable("STANDIN_RECORD");
    if (recordPath.isEmpty()) {
        std::fputs("standin_filemanager: STANDIN_RECORD is not set\n", stderr);
        return 2;
    }
    FileManager fileManager(recordPath);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(
            QStringLiteral("/org/freedesktop/FileManager1"), &fileManager, QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("org.freedesktop.FileManager1"))) {
        std::fprintf(stderr, "standin_filemanager: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    return application.exec();
}

#include "standin_filemanager.moc"
