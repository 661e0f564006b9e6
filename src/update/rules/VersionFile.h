#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The published version file: line 1 the product name, line 2 the version,
// anything after ignored. Lines may end in LF, CR or CR LF.
struct VersionFile {
    QString productName; // plain text, cleaned and cut to maxProductNameLength
    QString version; // as written, blanks trimmed

    static constexpr int maxProductNameLength = 60;

    static VersionFile parse(const QByteArray &body);
};

// The notice to show when the file announces a version newer than own, or
// nothing (also for a version that is not dotted numbers).
struct VersionNotice {
    QString productName;
    QString version;
    QString text; // the sentence the notice window shows
};

std::optional<VersionNotice> versionNoticeFor(const QByteArray &body, const QString &ownVersion);
