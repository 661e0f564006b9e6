#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

#include "app/aboutWindow.h"
#include "mainwindow/Window1.h"
#include "prefs/prefsWindow.h"

class DesignHistory;
class MenuBar1;

// Drives launch and exit: loads the preferences, finds the host application,
// resolves the editor applications, shows the main window, and writes the
// preferences back when the program ends. Owns the designs' history, which
// the windows record into; ending the App waits for its recordings.
class App : public QObject
{
    Q_OBJECT

public:
    explicit App(QObject *parent = nullptr);
    ~App() override;

    MenuBar1 *menuBar() const { return m_menuBar; }
    Window1 *mainWindow() const { return m_mainWindow; }
    DesignHistory &history() const { return *m_history; }

    // The paths to show once the main window is open (absolute file system
    // bytes, the last that can be shown wins); none by default.
    void setStartPaths(const QList<QByteArray> &paths) { m_startPaths = paths; }

    // Called once the event loop runs, and once when the program is about to end.
    void Event_Open();
    void Event_Close();
    // An ending asked for by the system (a termination signal, the session
    // manager): unsaved text written or rescued, placement and preferences
    // written, the event loop ended with exit code 0. Asks nothing.
    void endInOrder();

    void _HelpUsersGuide_Action();
    void _FileAboutKestrelbox_Action();
    void _FilePreferences_Action();

    // The preferences window while it is open.
    prefsWindow *preferencesWindow() const { return m_prefsWindow; }

Q_SIGNALS:
    // Emitted after the preferences file has been written at exit.
    void preferencesSaved();

private:
    // Made first and gone last: every window records into it.
    std::unique_ptr<DesignHistory> m_history;
    MenuBar1 *m_menuBar = nullptr; // owned by the main window once it is shown
    QPointer<Window1> m_mainWindow;
    QPointer<aboutWindow> m_aboutWindow;
    QPointer<prefsWindow> m_prefsWindow;
    QList<QByteArray> m_startPaths;
    bool m_closed = false;
};
