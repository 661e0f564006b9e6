#include "prefs/PreferencesFile.h"

#include "platform/Paths.h"
#include "platform/rules/AtomicFile.h"
#include "platform/rules/RegularFile.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace {

// Eight longest values and the flag: nothing beyond can be read as a value.
constexpr qint64 maxFileSize = prefTextKeyCount * (1 + maxPreferenceBytes) + 1;

QString preferencesFilePath()
{
    return Paths::preferencesFolder() + QStringLiteral("/Kestrelbox Preferences");
}

PrefKey textKey(int index)
{
    return static_cast<PrefKey>(index);
}

} // namespace

bool fitsInPreferences(const QString &path)
{
    PrefsDictionary encoded;
    encoded.setText(PrefKey::gSVLocation, path);
    return encoded.bytes(PrefKey::gSVLocation).size() <= maxPreferenceBytes;
}

PrefsDictionary decodePreferences(const QByteArray &bytes)
{
    PrefsDictionary prefs;
    qsizetype position = 0;
    for (int index = 0; index < prefTextKeyCount; ++index) {
        QByteArray value;
        if (position < bytes.size()) {
            const qsizetype length = static_cast<unsigned char>(bytes.at(position++));
            if (length <= bytes.size() - position) {
                value = bytes.mid(position, length);
                position += length;
            } else {
                // The file ends inside this value: nothing after it is there either.
                position = bytes.size();
            }
        }
        prefs.setBytes(textKey(index), value);
    }
    prefs.setAllowEdit(position < bytes.size() && bytes.at(position) != 0);
    return prefs;
}

QByteArray encodePreferences(const PrefsDictionary &prefs)
{
    QByteArray bytes;
    for (int index = 0; index < prefTextKeyCount; ++index) {
        QByteArray value = prefs.bytes(textKey(index));
        if (value.size() > maxPreferenceBytes)
            value.clear();
        bytes.append(static_cast<char>(value.size()));
        bytes.append(value);
    }
    bytes.append(prefs.allowEdit() ? char(1) : char(0));
    return bytes;
}

void getPreferences()
{
    prefsDict() = PrefsDictionary();
    // A FIFO, socket or device at the file's name reads as no file: reading
    // one could wait for ever.
    const std::unique_ptr<QFile> file = RegularFile::open(preferencesFilePath());
    if (!file)
        return;
    const QByteArray bytes = file->read(maxFileSize);
    if (file->error() != QFileDevice::NoError)
        return;
    prefsDict() = decodePreferences(bytes);
}

void savePreferences()
{
    if (!QDir().mkpath(Paths::preferencesFolder()))
        return;
    // A FIFO, socket or device at the name (or behind a link there) was put
    // there by someone on purpose: it is left alone, and nothing is written.
    const RegularFile::Kind existing = RegularFile::kindOf(preferencesFilePath());
    if (existing != RegularFile::Kind::Regular && existing != RegularFile::Kind::Missing)
        return;
    const QByteArray bytes = encodePreferences(prefsDict());
    writeFileAtomically(preferencesFilePath(), bytes);
}
