#pragma once

#include "prefs/rules/PrefsDictionary.h"

#include <QByteArray>

// The preferences file "Kestrelbox Preferences": eight counted strings (one
// length byte, then that many bytes taken as they are) and one byte for
// allowEdit. Key names are not stored; a value's position gives its meaning.

// The longest value the file can keep, in bytes (the file system's encoding
// of the path): a longer one cannot be counted in one byte.
inline constexpr qsizetype maxPreferenceBytes = 255;

// Whether the preferences file can keep the path, so that it is still there
// at the next start.
bool fitsInPreferences(const QString &path);

// Replaces prefsDict() with the file's values, or with the defaults when there
// is no file or it cannot be read. Never reports an error.
void getPreferences();

// Writes prefsDict() to the file, replacing it atomically and creating the
// preferences folder when needed. A failure is silent and leaves the previous
// file as it was.
void savePreferences();

// Reads the file's bytes without trusting them: a value that is not all there
// reads as empty, as does everything after it, and a missing flag as false.
PrefsDictionary decodePreferences(const QByteArray &bytes);

// The file's bytes for prefs. A value longer than maxPreferenceBytes cannot be counted
// in one byte and is written as empty rather than cut into another path.
QByteArray encodePreferences(const PrefsDictionary &prefs);
