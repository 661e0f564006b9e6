#pragma once

#include <QByteArray>
#include <QString>

// Designs and stores for the tests of the designs' history.
namespace HistoryFixtures {

// size bytes that do not compress, the same for the same seed.
QByteArray noise(qint64 size, quint32 seed);

// A design "<folder>/<name>" holding files files of fileSize bytes of noise
// each, spread over a few folders, besides its Info.plist.
QString makeBulkyDesign(const QString &folder, const QString &name, int files, qint64 fileSize, quint32 seed);

// The history folder of the test's own state folder (isolated.sh gives each
// test one).
QString storeFolder();

// A test of the history on the real window starts afresh, before it opens
// the window: the store emptied and the operation designs made anew
// (SampleDesigns::makeOperationDesigns).
bool startAfresh();

} // namespace HistoryFixtures
