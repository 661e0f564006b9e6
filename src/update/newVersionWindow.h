#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The notice of a newer version: the product icon, one sentence, and the
// offer to open the download page now or later.
class newVersionWindow : public QDialog
{
    Q_OBJECT

public:
    explicit newVersionWindow(QWidget *parent = nullptr);

    // The sentence is shown as plain text: it carries a name from the network.
    void setNotice(const QString &text);
    QString notice() const;

    void PushButton1_Action();
    void PushButton2_Action();

    QLabel *Canvas1 = nullptr;
    QLabel *StaticText1 = nullptr;
    QPushButton *PushButton1 = nullptr;
    QPushButton *PushButton2 = nullptr;
};
