#include "mainwindow/MenuBar1.h"

#include <QAction>
#include <QMenu>

#include <tuple>

namespace {

const char autoEnableProperty[] = "kestrelboxAutoEnable";

} // namespace

MenuBar1::MenuBar1(QWidget *parent)
    : QMenuBar(parent)
{
    setObjectName(QStringLiteral("MenuBar1"));

    QMenu *file = addNamedMenu(QStringLiteral("FileMenu"), tr("&File"));
    FileQuit = addItem(file, QStringLiteral("FileQuit"), tr("&Quit"), QKeySequence::Quit, true);
    FileQuit->setMenuRole(QAction::QuitRole);
    FilePreferences = addItem(
        file, QStringLiteral("FilePreferences"), tr("Preferences..."), QKeySequence(tr("Ctrl+,")), true);
    FilePreferences->setMenuRole(QAction::PreferencesRole);
    FileAboutKestrelbox
        = addItem(file, QStringLiteral("FileAboutKestrelbox"), tr("About Kestrelbox"), {}, true);
    FileAboutKestrelbox->setMenuRole(QAction::AboutRole);
    FileSaveAs = addItem(file, QStringLiteral("FileSaveAs"), tr("Save Copy of Theme..."), {}, false);
    FileSaveItemAs = addItem(file, QStringLiteral("FileSaveItemAs"), tr("Save Item As..."), {}, false);
    FileHistory = addItem(file, QStringLiteral("FileHistory"), tr("History…"), {}, true);
    FileCompareWith = addItem(file, QStringLiteral("FileCompareWith"), tr("Compare With…"), {}, true);
    file->addSeparator()->setObjectName(QStringLiteral("DesignsSeparator"));
    FileInstallDesign = addItem(file, QStringLiteral("FileInstallDesign"), tr("Install Design…"), {}, true);
    FileInstall = addItem(file, QStringLiteral("FileInstall"), tr("Install"), {}, false);
    FileExportDesign = addItem(file, QStringLiteral("FileExportDesign"), tr("Export Design…"), {}, false);

    QMenu *edit = addNamedMenu(QStringLiteral("EditMenu"), tr("Edit"));
    EditUndo = addItem(edit, QStringLiteral("EditUndo"), tr("Undo"), QKeySequence::Undo, false);
    EditRedo = addItem(edit, QStringLiteral("EditRedo"), tr("Redo"), QKeySequence::Redo, false);
    edit->addSeparator()->setObjectName(QStringLiteral("UndoSeparator"));
    EditCut = addItem(edit, QStringLiteral("EditCut"), tr("Cut"), QKeySequence::Cut, false);
    EditCopy = addItem(edit, QStringLiteral("EditCopy"), tr("Copy"), QKeySequence::Copy, false);
    EditPaste = addItem(edit, QStringLiteral("EditPaste"), tr("Paste"), QKeySequence::Paste, true);
    edit->addSeparator()->setObjectName(QStringLiteral("UntitledSeparator0"));
    EditSelectAll
        = addItem(edit, QStringLiteral("EditSelectAll"), tr("Select All"), QKeySequence::SelectAll, false);
    edit->addSeparator()->setObjectName(QStringLiteral("UntitledSeparator"));
    EditFind = addItem(edit, QStringLiteral("EditFind"), tr("Find"), QKeySequence::Find, false);
    EditGoToLine
        = addItem(edit, QStringLiteral("EditGoToLine"), tr("Go to Line…"), QKeySequence(tr("Ctrl+L")), false);

    // The text view's toggles; checked items stay enabled.
    QMenu *view = addNamedMenu(QStringLiteral("ViewMenu"), tr("View"));
    for (auto &[toggle, name, text] :
        { std::tuple { &ViewSyntaxColouring, "ViewSyntaxColouring", tr("Syntax Colouring") },
            std::tuple { &ViewLineNumbers, "ViewLineNumbers", tr("Line Numbers") },
            std::tuple { &ViewSpellChecking, "ViewSpellChecking", tr("Check Spelling While Typing") } }) {
        *toggle = addItem(view, QString::fromLatin1(name), text, {}, true);
        (*toggle)->setCheckable(true);
        (*toggle)->setChecked(true);
    }
    view->addSeparator();
    ViewShowPage = addItem(
        view, QStringLiteral("ViewShowPage"), tr("Show Page"), QKeySequence(tr("Ctrl+Shift+P")), true);
    ViewShowPage->setCheckable(true);

    QMenu *help = addNamedMenu(QStringLiteral("HelpMenu"), tr("Help"));
    HelpUsersGuide = addItem(help, QStringLiteral("HelpUsersGuide"), tr("User's Guide"), {}, true);

    resetEnabling();
}

QMenu *MenuBar1::addNamedMenu(const QString &name, const QString &text)
{
    QMenu *menu = addMenu(text);
    menu->setObjectName(name);
    return menu;
}

QAction *MenuBar1::addItem(
    QMenu *menu, const QString &name, const QString &text, const QKeySequence &shortcut, bool autoEnable)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    action->setProperty(autoEnableProperty, autoEnable);
    return action;
}

QAction *MenuBar1::item(const QString &name) const
{
    return findChild<QAction *>(name);
}

bool MenuBar1::isAutoEnabled(const QAction *action) const
{
    return action->property(autoEnableProperty).toBool();
}

void MenuBar1::resetEnabling()
{
    const QList<QAction *> actions = findChildren<QAction *>();
    for (QAction *action : actions) {
        if (!action->isSeparator() && !action->menu())
            action->setEnabled(isAutoEnabled(action));
    }
}
