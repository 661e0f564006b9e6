#pragma once

#include "platform/Dialogs.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The rename dialog: it only asks for a name. The typed name is checked when
// OK is clicked; a refused name is explained and the dialog stays open. The
// rename itself is the command's work.
class renameWindow : public QDialog
{
    Q_OBJECT

public:
    explicit renameWindow(const NameRequest &request, QWidget *parent = nullptr);

    QString name() const;

    QLabel *StaticText1 = nullptr;
    QLineEdit *EditField1 = nullptr;
    QPushButton *PushButton2 = nullptr;
    QPushButton *PushButton1 = nullptr;

private:
    void PushButton1_Action();
    void PushButton2_Action();

    std::function<QString(const QString &)> m_check;
};
