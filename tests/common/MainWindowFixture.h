#pragma once

#include "ScriptedDialogs.h"
#include "app/App.h"
#include "mainwindow/Window1.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>

#include <memory>

class ChangeRecorder;
class DesignHistory;
class FileLister;

// The program's main window over design folders a test has made, with its
// questions answered by the test's scripted dialogs: open it in init() after
// making the folders, close it in cleanup().
class MainWindowFixture
{
public:
    // What open() waits for: the window active (it has the keyboard focus,
    // which most cases need), or only shown on the screen.
    enum class Wait { Active, Exposed };

    // Starts the program as it starts for the user and waits for its main
    // window. What start-up showed is kept in shownAtStart() and
    // unansweredAtStart(), and forgotten by the dialogs, so that a case counts
    // only what its own actions show. False when the window did not open.
    // startPaths are the paths the program is started with (absolute file
    // system bytes), shown once the window is.
    bool open(ScriptedDialogs &dialogs, Wait wait = Wait::Active, const QList<QByteArray> &startPaths = {});
    // The same as a first start: the dialogs forget what they showed, and the
    // preferences are the defaults, with none stored.
    bool openAfresh(ScriptedDialogs &dialogs, Wait wait = Wait::Active);
    void close();

    Window1 *window() const { return m_window; }
    // The history the program keeps while the window is open.
    DesignHistory &history() const;
    ChangeRecorder &recorder() const;
    Window1 *operator->() const { return m_window; }
    // The window's content, and its controls and lists by object name.
    QWidget *content() const;
    QWidget *control(const QString &name) const;
    FileLister *list(const QString &name) const;

    const QList<ScriptedDialogs::Shown> &shownAtStart() const { return m_shownAtStart; }
    const QList<ScriptedDialogs::Kind> &unansweredAtStart() const { return m_unansweredAtStart; }
    // The messages of the alerts and file choosers start-up showed. With
    // Sandvox where it is expected nothing asks for it: a message that an
    // editor application is missing is all start-up may show.
    QStringList questionsAtStart() const;

    // Whether selecting gives the list the keyboard focus first, as a click
    // does (it becomes the current list), or leaves the focus where it is.
    enum class Focus { Take, Leave };

    // Selects the row whose path ends in relative ("Design.svxDesign/file"),
    // opening the folder rows on the way. False when no row shows it or the
    // list did not keep the selection.
    static bool select(FileLister *list, const QString &relative, Focus focus = Focus::Take);
    // The same for the row of an absolute path.
    static bool selectPath(FileLister *list, const QString &path, Focus focus = Focus::Take);
    // The row whose path ends in relative, or -1.
    static int rowOf(const FileLister *list, const QString &relative);
    // The row of an absolute path, or -1.
    static int rowOfPath(const FileLister *list, const QString &path);
    // The row whose shown name is name, or -1; and every row's shown name.
    static int rowNamed(const FileLister *list, const QString &name);
    static QStringList rowNames(const FileLister *list);

    // Gives the list the keyboard focus as a click does, with the window
    // active; true when it has the focus and is the current list.
    bool focusList(FileLister *list);
    // Shows the designs of folder in the uninstalled list as the user does:
    // the Designs command, its folder chooser answered with folder. True when
    // the list is shown.
    bool openUninstalled(const QString &folder);
    // Types text at the start of the text view, as the user would.
    void type(const QString &text);
    // Resizes the window so that its content gets this size; true once it has.
    bool resizeContent(QSize size);
    // Copies (Duplicate, the save commands) run on while the window answers:
    // waits until none is under way, their ends handled. False when one
    // is still running after a minute.
    bool waitForCopies();
    // The toolbar buttons a user can click, by item name, in toolbar order.
    QStringList enabledToolbarButtons() const;

    // Where the installed designs are looked for, inside the Sandvox the
    // program finds in the applications folder.
    static QString installedDesigns();
    // A file of the user design "Mine.svxDesign".
    static QString userFile(const QString &name);

    // The first shown top-level window of kind T (a window a command opens
    // on its own), or nullptr; waitForWindow waits up to 10 s for one.
    template<class T> static T *shownWindow()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<T *>(widget); window && window->isVisible())
                return window;
        }
        return nullptr;
    }
    template<class T> static T *waitForWindow()
    {
        if (!QTest::qWaitFor([] { return shownWindow<T>() != nullptr; }, 10000))
            return nullptr;
        return shownWindow<T>();
    }

private:
    std::unique_ptr<App> m_app;
    QPointer<Window1> m_window;
    ScriptedDialogs *m_dialogs = nullptr;
    QList<ScriptedDialogs::Shown> m_shownAtStart;
    QList<ScriptedDialogs::Kind> m_unansweredAtStart;
};
