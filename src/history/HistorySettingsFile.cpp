#include "history/HistorySettingsFile.h"

#include "history/ChangeRecorder.h"
#include "platform/Paths.h"
#include "platform/rules/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace HistorySettingsFile {

QString defaultPath()
{
    return Paths::preferencesFolder() + QStringLiteral("/Kestrelbox History");
}

HistorySettings load(const QString &path)
{
    QFile file(path);
    // A settings file is small; anything else there is not ours to read.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    return HistorySettings::fromText(file.read(64 * 1024));
}

bool save(const HistorySettings &settings, const QString &path, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeFileAtomically(path, settings.text(), error);
}

void apply(const HistorySettings &settings, ChangeRecorder &recorder)
{
    recorder.setEnabled(settings.keep);
    recorder.setSizeLimit(settings.limitBytes());
}

} // namespace HistorySettingsFile
