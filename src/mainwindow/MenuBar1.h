#pragma once

#include <QMenuBar>

class QAction;

// The menu bar: File, Edit, View and Help. Each item is a member named after
// it, made once; the same name is its object name, which assistive tools and
// item() find it by. An item that is not enabled automatically stays disabled
// until the main window enables it.
class MenuBar1 : public QMenuBar
{
    Q_OBJECT

public:
    explicit MenuBar1(QWidget *parent = nullptr);

    QAction *FileQuit = nullptr;
    QAction *FilePreferences = nullptr;
    QAction *FileAboutKestrelbox = nullptr;
    QAction *FileSaveAs = nullptr;
    QAction *FileSaveItemAs = nullptr;
    QAction *FileHistory = nullptr;
    QAction *FileCompareWith = nullptr;
    QAction *FileInstallDesign = nullptr;
    QAction *FileInstall = nullptr;
    QAction *FileExportDesign = nullptr;
    QAction *EditUndo = nullptr;
    QAction *EditRedo = nullptr;
    QAction *EditCut = nullptr;
    QAction *EditCopy = nullptr;
    QAction *EditPaste = nullptr;
    QAction *EditSelectAll = nullptr;
    QAction *EditFind = nullptr;
    QAction *EditGoToLine = nullptr;
    QAction *ViewSyntaxColouring = nullptr;
    QAction *ViewLineNumbers = nullptr;
    QAction *ViewSpellChecking = nullptr;
    QAction *ViewShowPage = nullptr;
    QAction *HelpUsersGuide = nullptr;

    // The item with this name (for example "EditFind"), or nullptr.
    QAction *item(const QString &name) const;
    bool isAutoEnabled(const QAction *action) const;

    // Enables every automatically enabled item and disables the others, as
    // before the main window decides about its own items.
    void resetEnabling();

private:
    QMenu *addNamedMenu(const QString &name, const QString &text);
    QAction *addItem(
        QMenu *menu, const QString &name, const QString &text, const QKeySequence &shortcut, bool autoEnable);
};
