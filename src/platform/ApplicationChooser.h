#pragma once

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

    QLineEdit *m_search = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_choose = nullptr;
    QString m_startFolder;
    QString m_chosen;
};
