#include "StandInFileManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QThread>

#include <cstdio>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.FileManager1");
const QString objectPath = QStringLiteral("/org/freedesktop/FileManager1");

// ShowItems(as uris, s startup_id), answered after the delay.
class SlowFileManager : public QDBusVirtualObject
{
public:
    SlowFileManager(int delaySeconds, QString record)
        : m_delay(delaySeconds)
        , m_record(std::move(record))
    { }

    QString introspect(const QString &) const override
    {
        return QStringLiteral("<interface name=\"org.freedesktop.FileManager1\">"
                              "<method name=\"ShowItems\"><arg type=\"as\" direction=\"in\"/>"
                              "<arg type=\"s\" direction=\"in\"/></method></interface>");
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.member() != QLatin1String("ShowItems"))
            return false;
        QThread::sleep(m_delay);
        connection.send(message.createReply());
        QFile record(m_record);
        if (record.open(QIODevice::Append))
            record.write(message.arguments().value(0).toStringList().join(u'\n').toUtf8() + '\n');
        return true;
    }

private:
    int m_delay;
    QString m_record;
};

} // namespace

int StandInFileManager::serve(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 4)
        return 2;
    SlowFileManager manager(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(objectPath, &manager) || !bus.registerService(serviceName)) {
        std::fprintf(stderr, "the stand-in file manager could not register on the bus\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return application.exec();
}

StandInFileManager::~StandInFileManager()
{
    for (QProcess *process : { &m_service, &m_bus }) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
}

bool StandInFileManager::start(int delaySeconds, const QString &record)
{
    m_bus.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
    if (!m_bus.waitForReadyRead(10000)) {
        std::fprintf(stderr, "no private session bus: %s\n", qPrintable(m_bus.errorString()));
        return false;
    }
    const QByteArray address = m_bus.readLine().trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_service.start(QCoreApplication::applicationFilePath(),
        { QString::fromLatin1(serviceArgument), QString::number(delaySeconds), record });
    if (!m_service.waitForReadyRead(10000) || m_service.readLine().trimmed() != "ready") {
        std::fprintf(stderr, "the stand-in file manager did not start\n");
        return false;
    }
    return true;
}
