#include "app/App.h"

#include "app/aboutWindow.h"
#include "designs/HostLocation.h"
#include "history/DesignHistory.h"
#include "history/HistorySettingsFile.h"
#include "history/rules/StoreLocation.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/Window1.h"
#include "platform/AfterFirstPaint.h"
#include "platform/ApplicationsFolder.h"
#include "platform/Paths.h"
#include "platform/Pictures.h"
#include "prefs/EditorApps.h"
#include "prefs/PreferencesFile.h"
#include "update/MakersSite.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

App::App(QObject *parent)
    : QObject(parent)
    , m_history(std::make_unique<DesignHistory>(StoreLocation::historyFolder()))
{
    // Making the menu bar loads Qt's picture format plugins (for the style's
    // own icons); the pictures the window shows are decoded on another thread
    // from then on, while the menus and the window are built, so that the two
    // threads do not take turns at loading the plugins.
    m_menuBar = new MenuBar1;
    Pictures::preload(Window1::picturesShownAtStart());
    connect(m_menuBar->HelpUsersGuide, &QAction::triggered, this, &App::_HelpUsersGuide_Action);
    connect(m_menuBar->FileAboutKestrelbox, &QAction::triggered, this, &App::_FileAboutKestrelbox_Action);
    connect(m_menuBar->FilePreferences, &QAction::triggered, this, &App::_FilePreferences_Action);
    // Quit closes the windows; closing the main window ends the program.
    connect(
        m_menuBar->FileQuit, &QAction::triggered, qApp, &QApplication::closeAllWindows, Qt::QueuedConnection);
}

App::~App()
{
    delete m_prefsWindow;
    delete m_aboutWindow;
    if (m_mainWindow)
        delete m_mainWindow; // owns the menu bar
    else
        delete m_menuBar;
}

void App::Event_Open()
{
    Globals::aFolder = Paths::applicationsFolder();
    getPreferences();
    HistorySettingsFile::apply(HistorySettingsFile::load(), m_history->recorder());
    getSVLocation();
    getStoredApps();

    m_mainWindow = new Window1(m_menuBar, *m_history);
    m_mainWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    // The desktop's default editors are looked up once the window is on screen.
    afterFirstPaint(m_mainWindow, &getDefaultApps);
    m_mainWindow->show();
    // The lists are filled once the window is shown.
    if (!m_startPaths.isEmpty())
        m_mainWindow->showStartPaths(m_startPaths);
}

void App::Event_Close()
{
    if (m_closed)
        return;
    m_closed = true;
    savePreferences();
    Q_EMIT preferencesSaved();
}

void App::endInOrder()
{
    if (m_mainWindow && m_mainWindow->isVisible())
        m_mainWindow->endInOrder(); // closing records the placement and quits
    else
        QCoreApplication::quit();
    Event_Close();
}

void App::_HelpUsersGuide_Action()
{
    QDesktopServices::openUrl(QUrl(MakersSite::siteUrl() + QStringLiteral("/KestrelboxGuide")));
}

void App::_FileAboutKestrelbox_Action()
{
    if (!m_aboutWindow)
        m_aboutWindow = new aboutWindow;
    m_aboutWindow->show();
    m_aboutWindow->raise();
    m_aboutWindow->activateWindow();
}

void App::_FilePreferences_Action()
{
    // Each opening after a close builds the window afresh from the editors in use.
    if (!m_prefsWindow) {
        m_prefsWindow = new prefsWindow(m_mainWindow);
        m_prefsWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_prefsWindow->show();
    m_prefsWindow->raise();
    m_prefsWindow->activateWindow();
}
