#pragma once

#include <QByteArray>
#include <QString>

#include <array>

// The program's settings: eight paths and one flag, in the order the
// preferences file stores them.
enum class PrefKey {
    gSVLocation,
    gPreviewLocation,
    gDefaultImageAppPath,
    gTextEditorPath,
    gCssEditorPath,
    gPlistEditorPath,
    gHtmlEditorPath,
    gJavaEditorPath,
};

inline constexpr int prefTextKeyCount = 8;

class PrefsDictionary
{
public:
    // Values are kept as the bytes the file holds, so a value read and never
    // changed is written back exactly; text() and setText() convert with the
    // file system's own encoding of names.
    QString text(PrefKey key) const;
    void setText(PrefKey key, const QString &value);
    QByteArray bytes(PrefKey key) const { return m_values[index(key)]; }
    void setBytes(PrefKey key, const QByteArray &value) { m_values[index(key)] = value; }

    bool allowEdit() const { return m_allowEdit; }
    void setAllowEdit(bool allow) { m_allowEdit = allow; }

    bool operator==(const PrefsDictionary &other) const = default;

    static QString keyName(PrefKey key);

private:
    static int index(PrefKey key) { return static_cast<int>(key); }

    std::array<QByteArray, prefTextKeyCount> m_values;
    bool m_allowEdit = true;
};

// The preferences in use for this run (defaults until getPreferences() runs).
PrefsDictionary &prefsDict();
