#pragma once

#include "history/rules/HistorySettings.h"

#include <QString>

class ChangeRecorder;

// The history settings in "Kestrelbox History" of the preferences folder, and
// putting them to use.
namespace HistorySettingsFile {

QString defaultPath();
// Missing, unreadable or garbled files give the defaults.
HistorySettings load(const QString &path = defaultPath());
// Written atomically; false (with error) when it could not be written.
bool save(const HistorySettings &settings, const QString &path = defaultPath(), QString *error = nullptr);
// The recordings of recorder from now on keep to settings.
void apply(const HistorySettings &settings, ChangeRecorder &recorder);

} // namespace HistorySettingsFile
