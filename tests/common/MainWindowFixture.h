#pragma once

#include "app/App.h"
#include "mainwindow/Window1.h"

#include <QPointer>
#include <QString>

#include <memory>

class FileLister;
class ScriptedDialogs;

// The program's main window over design folders a test has made, with its
// questions answered by the test's scripted dialogs: open it in init() after
// making the folders, close it in cleanup().
class MainWindowFixture
{
public:
    // Starts the program and waits until the main window is active; the
    // dialogs shown at start-up are forgotten. False when it did not open.
    bool open(ScriptedDialogs &dialogs);
    void close();

    Window1 *window() const { return m_window; }
    Window1 *operator->() const { return m_window; }

    // Selects the row whose path ends in relative ("Design.svxDesign/file"),
    // opening the folder rows on the way, with the list focused. False when
    // no row shows it.
    static bool select(FileLister *list, const QString &relative);
    // The row whose path ends in relative, or -1.
    static int rowOf(const FileLister *list, const QString &relative);
    // Types text at the start of the text view, as the user would.
    void type(const QString &text);

    // A file of the user design "Mine.svxDesign".
    static QString userFile(const QString &name);

private:
    std::unique_ptr<App> m_app;
    QPointer<Window1> m_window;
};
