#pragma once

#include "platform/Dialogs.h"

#include <QList>

#include <condition_variable>
#include <deque>
#include <mutex>

// Dialogs for tests: each request takes the next answer from a queue and is
// recorded with the texts it showed. A request whose answer is missing or of
// the wrong kind is recorded in unanswered() and treated as cancelled.
class ScriptedDialogs : public Dialogs
{
public:
    enum class Kind {
        Message,
        Alert,
        Question,
        ChooseFile,
        ChooseApplication,
        ChooseFolder,
        SaveFile,
        ChooseColor,
        Beep,
        AskName,
        Progress,
        AskNumber
    };

    struct Shown {
        Kind kind;
        QString title;
        QString message;
        QString explanation;
        QStringList buttons; // a question's: action, cancel, alternate
        QStringList nameFilters;
        QString startFolder;
        QString suggestedName;
        AlertIcon icon = AlertIcon::Note;
        int minimum = 0; // for a number: the range offered
        int maximum = 0;
    };

    // One scripted answer: a button for an alert, a path for a chooser, a
    // colour for the colour picker, or Cancel for any of them.
    struct Answer {
        enum class Type { Button, Path, Colour, Text, Number, CloseBox, Cancel } type = Type::Cancel;
        AlertButton button = AlertButton::Cancel;
        QString path;
        QColor colour;
        int number = 0;
    };

    void answerAlert(AlertButton button) { m_answers.push_back({ Answer::Type::Button, button, {}, {}, 0 }); }
    void answerPath(const QString &path) { m_answers.push_back({ Answer::Type::Path, {}, path, {}, 0 }); }
    void answerColour(const QColor &colour)
    {
        m_answers.push_back({ Answer::Type::Colour, {}, {}, colour, 0 });
    }
    void answerNumber(int number) { m_answers.push_back({ Answer::Type::Number, {}, {}, {}, number }); }
    void answerCancel() { m_answers.push_back({}); }
    // The user closes the question's window by its close box.
    void answerCloseBox() { m_answers.push_back({ Answer::Type::CloseBox, {}, {}, {}, 0 }); }
    // A name typed into a name dialog; a name the dialog refuses takes the
    // next answer, as a person typing again would.
    void answerText(const QString &text) { m_answers.push_back({ Answer::Type::Text, {}, text, {}, 0 }); }
    // Progress windows report this many times, then the user cancels; -1:
    // never cancels.
    void cancelProgressAfter(int reports) { m_cancelProgressAfter = reports; }
    // Reports of background work wait while progress is held (at most half a
    // minute), so that a test can act while the work is surely under way.
    void holdProgress();
    void releaseProgress();
    // Every progress report of the last job, as "files/total bytes/total".
    QStringList progressReports() const
    {
        const std::lock_guard lock(m_reportsMutex);
        return m_progressReports;
    }

    const QList<Shown> &shown() const { return m_shown; }
    QList<Shown> shownOfKind(Kind kind) const;
    QStringList messages() const; // texts of message boxes, in order
    int beeps() const { return m_beeps; }
    const QList<Kind> &unanswered() const { return m_unanswered; }
    int pendingAnswers() const { return int(m_answers.size()); }
    void clear();
    // Forgets what has been shown so far (start-up's messages, say) but keeps
    // the answers still queued, so that a test counts only what its own action shows.
    void forgetShown();

    void message(const QString &text) override;
    AlertButton alert(const AlertRequest &request) override;
    AlertButton question(const QuestionRequest &request) override;
    QString chooseFile(const ChooseFileRequest &request) override;
    QString chooseApplication(const ChooseApplicationRequest &request) override;
    QString chooseFolder(const ChooseFolderRequest &request) override;
    QString saveFile(const SaveFileRequest &request) override;
    std::optional<QColor> chooseColor(const QColor &initial, const QString &title) override;
    std::optional<int> askNumber(const NumberRequest &request) override;
    void beep() override;
    std::optional<QString> askName(const NameRequest &request) override;
    void runWithProgress(
        const ProgressRequest &request, const std::function<void(const ProgressReport &)> &work) override;
    // The work runs on its own thread, as with the real dialogs; its reports
    // are recorded and cancelled as a progress window's would be.
    void startWithProgress(const ProgressRequest &request, std::function<void(const ProgressReport &)> work,
        QObject *context, std::function<void()> done) override;

private:
    // The next answer if it is of the expected type or Cancel; otherwise the
    // request is recorded as unanswered and Cancel returned.
    Answer takeAnswer(Kind kind, Answer::Type expected);
    QString takePath(Kind kind);
    // Records one progress report; false once the script cancels.
    bool recordProgress(qint64 filesDone, qint64 filesTotal, qint64 bytesDone, qint64 bytesTotal);

    std::deque<Answer> m_answers;
    QList<Shown> m_shown;
    QList<Kind> m_unanswered;
    int m_beeps = 0;
    int m_cancelProgressAfter = -1;
    QStringList m_progressReports;
    // Reports of background work arrive on its thread.
    mutable std::mutex m_reportsMutex;
    std::condition_variable m_progressReleased;
    bool m_holdingProgress = false;
};
