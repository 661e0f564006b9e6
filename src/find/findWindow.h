#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class FindTarget;

// The find window: a search text, a replacement, and Find, Replace, Replace
// All and Cancel. It acts on the main window's text view.
class findWindow : public QDialog
{
    Q_OBJECT

public:
    findWindow(FindTarget &target, QWidget *parent);

    QLabel *StaticText1 = nullptr;
    QLineEdit *EditField1 = nullptr;
    QLabel *StaticText2 = nullptr;
    QLineEdit *EditField2 = nullptr;
    QPushButton *PushButton1 = nullptr;
    QPushButton *PushButton4 = nullptr;
    QPushButton *PushButton2 = nullptr;
    QPushButton *PushButton3 = nullptr;

    void Event_Open();
    void PushButton1_Action();
    void PushButton4_Action();
    void PushButton2_Action();
    void PushButton3_Action();

protected:
    // Return and Escape press none of the buttons.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPushButton *addButton(const QString &name, const QString &text, const QRect &geometry);

    FindTarget &m_owner;
};
