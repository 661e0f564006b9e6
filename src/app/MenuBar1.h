#pragma once

#include <QMenuBar>

class QAction;

// The menu bar: File, Edit, View and Help. Items are found by name; an item that is
// not enabled automatically stays disabled until the main window enables it.
class MenuBar1 : public QMenuBar
{
    Q_OBJECT

public:
    explicit MenuBar1(QWidget *parent = nullptr);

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
