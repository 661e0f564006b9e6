#pragma once

#include "platform/DesktopApps.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

// Chooses an application: the installed ones by name and icon, narrowed by
// typing, or any executable through "Other…".
class ApplicationChooser : public QDialog
{
    Q_OBJECT

public:
    explicit ApplicationChooser(QWidget *parent = nullptr);

    void setStartFolder(const QString &folder) { m_startFolder = folder; }
    QString chosenPath() const { return m_chosen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void filter(const QString &text);
    void chooseSelected();
    void chooseOther();
    void updateButtons();
    // Shows the applications read, filtered by what has been typed meanwhile.
    void showApplications(const QList<DesktopApps::InstalledApplication> &applications);
    // Gives the next rows their icons, for a short while, and comes back on
    // the next turn of the event loop while rows are left.
    void loadSomeIcons();

    QLineEdit *m_search = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_choose = nullptr;
    QString m_startFolder;
    QString m_chosen;
    int m_nextIcon = 0; // the first row still without its icon
};
