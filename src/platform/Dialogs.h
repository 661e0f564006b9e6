#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Every modal question the program asks goes through this interface, so that
// logic asks for an answer and gets a value back. The program installs the Qt
// implementation; tests install ScriptedDialogs and answer from a script.

enum class AlertIcon { Note, Caution, Stop };
enum class AlertButton { Action, Alternate, Cancel };

struct AlertRequest {
    AlertIcon icon = AlertIcon::Caution;
    QString message;
    QString explanation;
    QString actionCaption; // the default button
    QString alternateCaption; // empty: no alternate button
    bool showCancel = true; // the platform's own Cancel button
};

// A question whose three buttons are named by role: the default button
// (Return), the cancel button (Escape) and an alternate one. The answer is
// the role of the button that closed it; closing the window by its close box
// gives whenClosed (Cancel unless the question says otherwise: where Escape
// does something, closing may mean doing nothing).
struct QuestionRequest {
    AlertIcon icon = AlertIcon::Caution;
    QString message;
    QString explanation;
    QString actionCaption;
    QString cancelCaption;
    QString alternateCaption;
    AlertButton whenClosed = AlertButton::Cancel;
};

struct ChooseFileRequest {
    QString title;
    QStringList nameFilters; // Qt-style filters ("Images (*.png *.jpg)"); empty: any item
    QString startFolder;
    bool allowBundles = false; // folders may be chosen as items (application bundles)
};

// A choice of application: on Linux the installed applications by name and
// icon, with a way to pick any executable; on macOS an application bundle.
struct ChooseApplicationRequest {
    QString title;
    QString startFolder; // where the way to pick any file starts
};

struct ChooseFolderRequest {
    QString title;
    QString actionCaption;
    QString prompt;
    QString startFolder;
};

struct SaveFileRequest {
    QString title;
    QString prompt;
    QString suggestedName;
    QString startFolder;
};

struct NumberRequest {
    QString title;
    QString prompt;
    int value = 1;
    int minimum = 1;
    int maximum = 1;
};

struct NameRequest {
    QString title;
    QString prompt;
    QString text; // proposed, selected whole so typing replaces it
    // Checks a typed name: the message to show, or an empty text to accept
    // it. A refused name leaves the dialog open with the text as typed.
    std::function<QString(const QString &)> check;
};

// How far a long job has got; returns false once the user has cancelled.
using ProgressReport
    = std::function<bool(qint64 filesDone, qint64 filesTotal, qint64 bytesDone, qint64 bytesTotal)>;

struct ProgressRequest {
    QString title;
    QString label;
};

class Dialogs
{
public:
    virtual ~Dialogs();

    virtual void message(const QString &text) = 0;
    virtual AlertButton alert(const AlertRequest &request) = 0;
    virtual AlertButton question(const QuestionRequest &request) = 0;
    // The chosen path, or an empty string when the user cancelled.
    virtual QString chooseFile(const ChooseFileRequest &request) = 0;
    // The chosen application's absolute path, or an empty string. A file
    // picked through the way to pick any file is given back whatever it is:
    // the caller checks that it is an application and says why not.
    virtual QString chooseApplication(const ChooseApplicationRequest &request) = 0;
    virtual QString chooseFolder(const ChooseFolderRequest &request) = 0;
    virtual QString saveFile(const SaveFileRequest &request) = 0;
    // The colour picker, with its prompt as the window title.
    virtual std::optional<QColor> chooseColor(const QColor &initial, const QString &title) = 0;
    // A whole number the user typed, or nothing when cancelled.
    virtual std::optional<int> askNumber(const NumberRequest &request) = 0;
    virtual void beep() = 0;
    // The accepted name, or nothing when the user cancelled.
    virtual std::optional<QString> askName(const NameRequest &request) = 0;
    // Runs work, which reports its progress and stops when the report says
    // so. The work runs off the user-interface thread; when it lasts longer
    // than about a second a modal progress window with Cancel shows it.
    // Returns when the work has ended; when the application ends meanwhile,
    // the work is told to stop and this returns as soon as it has.
    virtual void runWithProgress(
        const ProgressRequest &request, const std::function<void(const ProgressReport &)> &work)
        = 0;
    // The same without waiting: the work starts on a thread of its own and
    // this returns at once, the window answering meanwhile. When the work
    // lasts longer than about a second a progress window with Cancel shows
    // it, not modal. done runs on this thread once the work has ended.
    // Should context go first (or the application end), the work is told to
    // stop and waited for, and done does not run.
    virtual void startWithProgress(const ProgressRequest &request,
        std::function<void(const ProgressReport &)> work, QObject *context, std::function<void()> done)
        = 0;
};

// The dialogs in use. Never null: until setDialogs() is called it is the Qt
// implementation.
Dialogs &dialogs();

// Installs other dialogs (not owned); nullptr goes back to the Qt ones.
void setDialogs(Dialogs *replacement);
