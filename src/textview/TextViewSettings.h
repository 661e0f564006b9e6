#pragma once

#include <QString>

// The text view's toggles of the View menu, kept between runs in a small file
// of their own beside the preferences (never in the preferences file, whose
// form other versions read).
struct TextViewSettings {
    bool syntaxColouring = true;
    bool lineNumbers = true;
    bool spellChecking = true;
    // The Page view beside the window's content.
    bool showPage = false;

    // "Kestrelbox Text View" in the preferences folder.
    static QString defaultPath();
    // Missing, unreadable or garbled files give the defaults; unknown lines
    // are ignored.
    static TextViewSettings load(const QString &path = defaultPath());
    // Written atomically; false (with error) when it could not be written.
    bool save(const QString &path = defaultPath(), QString *error = nullptr) const;

    friend bool operator==(const TextViewSettings &, const TextViewSettings &) = default;
};
