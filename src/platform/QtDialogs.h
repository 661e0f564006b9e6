#pragma once

#include "platform/Dialogs.h"

// The real dialogs, parented to the active window when there is one.
class QtDialogs : public Dialogs
{
public:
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
    void startWithProgress(const ProgressRequest &request, std::function<void(const ProgressReport &)> work,
        QObject *context, std::function<void()> done) override;
};
