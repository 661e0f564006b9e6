#include "ScriptedDialogs.h"

#include "platform/BackgroundWork.h"

QList<ScriptedDialogs::Shown> ScriptedDialogs::shownOfKind(Kind kind) const
{
    QList<Shown> result;
    for (const Shown &entry : m_shown) {
        if (entry.kind == kind)
            result.append(entry);
    }
    return result;
}

QStringList ScriptedDialogs::messages() const
{
    QStringList texts;
    // Only Kind::Message entries count; alert and question texts are left out.
    for (const Shown &entry : shownOfKind(Kind::Message))
        texts.append(entry.message);
    return texts;
}

void ScriptedDialogs::clear()
{
    // Unlike forgetShown, this also drops queued answers, the cancel limit and any hold;
    // releaseProgress wakes a report still waiting before the reports are cleared.
    m_answers.clear();
    m_shown.clear();
    m_unanswered.clear();
    m_beeps = 0;
    m_cancelProgressAfter = -1;
    releaseProgress();
    const std::lock_guard lock(m_reportsMutex);
    m_progressReports.clear();
}

void ScriptedDialogs::forgetShown()
{
    // Keeps queued answers and progress settings, so a test can check one step's dialogs and go on
    // with the rest of its script.
    m_shown.clear();
    m_unanswered.clear();
    m_beeps = 0;
}

ScriptedDialogs::Answer ScriptedDialogs::takeAnswer(Kind kind, Answer::Type expected)
{
    // With nothing queued the kind is noted and a default Answer returned; callers then read its
    // default fields.
    if (m_answers.empty()) {
        m_unanswered.append(kind);
        return {};
    }
    Answer next = m_answers.front();
    m_answers.pop_front();
    // The answer is consumed even when refused; a Cancel comes back as is, so typed dialogs such
    // as chooseColor see a type other than their own and return nullopt.
    if (next.type != expected && next.type != Answer::Type::Cancel) {
        m_unanswered.append(kind);
        return {};
    }
    return next;
}

QString ScriptedDialogs::takePath(Kind kind)
{
    return takeAnswer(kind, Answer::Type::Path).path;
}

void ScriptedDialogs::message(const QString &text)
{
    // Shown is filled by position: kind, title, message, explanation, buttons, name filters, start
    // folder, then the suggested text; a message sets only its text.
    Shown entry { Kind::Message, {}, text, {}, {}, {}, {}, {} };
    m_shown.append(entry);
}

AlertButton ScriptedDialogs::alert(const AlertRequest &request)
{
    Shown entry { Kind::Alert, {}, request.message, request.explanation, {}, {}, {}, {} };
    entry.icon = request.icon;
    // Buttons are listed as action, then the alternate when it has a caption, then Cancel when
    // asked for.
    entry.buttons.append(request.actionCaption);
    if (!request.alternateCaption.isEmpty())
        entry.buttons.append(request.alternateCaption);
    if (request.showCancel)
        entry.buttons.append(QStringLiteral("Cancel"));
    m_shown.append(entry);

    return takeAnswer(Kind::Alert, Answer::Type::Button).button;
}

AlertButton ScriptedDialogs::question(const QuestionRequest &request)
{
    // All three captions are recorded, even empty ones, in action, cancel, alternate order.
    Shown entry { Kind::Question, {}, request.message, request.explanation,
        { request.actionCaption, request.cancelCaption, request.alternateCaption }, {}, {}, {} };
    entry.icon = request.icon;
    m_shown.append(entry);
    // Only question accepts a queued CloseBox, answering request.whenClosed as if the window were
    // closed; any other dialog treats it as a wrong-type answer.
    if (!m_answers.empty() && m_answers.front().type == Answer::Type::CloseBox) {
        m_answers.pop_front();
        return request.whenClosed;
    }
    return takeAnswer(Kind::Question, Answer::Type::Button).button;
}

QString ScriptedDialogs::chooseFile(const ChooseFileRequest &request)
{
    Shown entry { Kind::ChooseFile, request.title, {}, {}, {}, request.nameFilters, request.startFolder, {} };
    m_shown.append(entry);
    return takePath(Kind::ChooseFile);
}

QString ScriptedDialogs::chooseApplication(const ChooseApplicationRequest &request)
{
    Shown entry { Kind::ChooseApplication, request.title, {}, {}, {}, {}, request.startFolder, {} };
    m_shown.append(entry);
    return takePath(Kind::ChooseApplication);
}

QString ScriptedDialogs::chooseFolder(const ChooseFolderRequest &request)
{
    Shown entry { Kind::ChooseFolder, request.title, request.prompt, {}, { request.actionCaption }, {},
        request.startFolder, {} };
    m_shown.append(entry);
    return takePath(Kind::ChooseFolder);
}

QString ScriptedDialogs::saveFile(const SaveFileRequest &request)
{
    Shown entry { Kind::SaveFile, request.title, request.prompt, {}, {}, {}, request.startFolder,
        request.suggestedName };
    m_shown.append(entry);
    return takePath(Kind::SaveFile);
}

std::optional<QColor> ScriptedDialogs::chooseColor(const QColor &initial, const QString &title)
{
    // The initial colour is not recorded in Shown.
    Q_UNUSED(initial);
    Shown entry { Kind::ChooseColor, title, {}, {}, {}, {}, {}, {} };
    m_shown.append(entry);
    const Answer next = takeAnswer(Kind::ChooseColor, Answer::Type::Colour);
    // A Cancel, a missing answer or a wrong one all give nullopt.
    if (next.type != Answer::Type::Colour)
        return std::nullopt;
    return next.colour;
}

std::optional<int> ScriptedDialogs::askNumber(const NumberRequest &request)
{
    Shown entry { Kind::AskNumber, request.title, request.prompt, {}, {}, {}, {}, {} };
    // The range is recorded for tests to check; the queued number is returned without being
    // checked against it.
    entry.minimum = request.minimum;
    entry.maximum = request.maximum;
    m_shown.append(entry);
    const Answer next = takeAnswer(Kind::AskNumber, Answer::Type::Number);
    if (next.type != Answer::Type::Number)
        return std::nullopt;
    return next.number;
}

void ScriptedDialogs::beep()
{
    // Beeps are both counted and recorded, so their order among dialogs can be checked.
    ++m_beeps;
    Shown entry { Kind::Beep, {}, {}, {}, {}, {}, {}, {} };
    m_shown.append(entry);
}

std::optional<QString> ScriptedDialogs::askName(const NameRequest &request)
{
    Shown entry { Kind::AskName, request.title, request.prompt, {}, {}, {}, {}, request.text };
    m_shown.append(entry);
    // A Text answer carries its string in the path field; a non-empty refusal from check is shown
    // as a message and the next answer is taken, so answers "bad" then "good", with "bad" refused,
    // return "good" after one message; a non-Text answer or an empty queue ends with nullopt.
    while (true) {
        const Answer next = takeAnswer(Kind::AskName, Answer::Type::Text);
        if (next.type != Answer::Type::Text)
            return std::nullopt;
        const QString refusal = request.check ? request.check(next.path) : QString();
        if (refusal.isEmpty())
            return next.path;
        message(refusal);
    }
}

void ScriptedDialogs::runWithProgress(
    const ProgressRequest &request, const std::function<void(const ProgressReport &)> &work)
{
    Shown entry { Kind::Progress, request.title, request.label, {}, {}, {}, {}, {} };
    m_shown.append(entry);
    // The work runs to completion on the calling thread before this returns; each report is
    // recorded and its result tells the work whether to go on.
    m_progressReports.clear();
    work([this](qint64 filesDone, qint64 filesTotal, qint64 bytesDone, qint64 bytesTotal) {
        return recordProgress(filesDone, filesTotal, bytesDone, bytesTotal);
    });
}

void ScriptedDialogs::holdProgress()
{
    const std::lock_guard lock(m_reportsMutex);
    // Later reports block in recordProgress until releaseProgress runs or 30 seconds pass.
    m_holdingProgress = true;
}

void ScriptedDialogs::releaseProgress()
{
    {
        const std::lock_guard lock(m_reportsMutex);
        m_holdingProgress = false;
    }
    // The notify comes after the lock is released; waiters recheck the flag under the lock.
    m_progressReleased.notify_all();
}

bool ScriptedDialogs::recordProgress(qint64 filesDone, qint64 filesTotal, qint64 bytesDone, qint64 bytesTotal)
{
    std::unique_lock lock(m_reportsMutex);
    m_progressReports.append(
        QStringLiteral("%1/%2 %3/%4").arg(filesDone).arg(filesTotal).arg(bytesDone).arg(bytesTotal));
    // Waits at most 30 seconds even when the hold is never released, then goes on.
    m_progressReleased.wait_for(lock, std::chrono::seconds(30), [this] { return !m_holdingProgress; });
    // True means go on: always when the limit is negative, otherwise while the count is within it;
    // with a limit of 2 the first two reports return true and the third false.
    return m_cancelProgressAfter < 0 || m_progressReports.size() <= m_cancelProgressAfter;
}

void ScriptedDialogs::startWithProgress(const ProgressRequest &request,
    std::function<void(const ProgressReport &)> work, QObject *context, std::function<void()> done)
{
    Shown entry { Kind::Progress, request.title, request.label, {}, {}, {}, {}, {} };
    m_shown.append(entry);
    {
        const std::lock_guard lock(m_reportsMutex);
        m_progressReports.clear();
    }
    // Unlike runWithProgress, the work is handed to BackgroundWork with context and done, and this
    // returns without waiting; its reports arrive through recordProgress, which is why the clear
    // above takes the lock.
    new BackgroundWork(context, std::move(work), std::move(done),
        [this](qint64 filesDone, qint64 filesTotal, qint64 bytesDone, qint64 bytesTotal) {
            return recordProgress(filesDone, filesTotal, bytesDone, bytesTotal);
        });
}
