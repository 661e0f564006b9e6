#pragma once

#include "prefs/EditorChoices.h"

#include <QDialog>

#include <array>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The preferences window: for each kind of file the icon and name of the
// application that will open it, and a Select button to choose another. A
// choice is in effect at once; the preferences file is written when the
// window closes.
class prefsWindow : public QDialog
{
    Q_OBJECT

public:
    explicit prefsWindow(QWidget *parent = nullptr);

    struct Row {
        QLabel *label = nullptr;
        QLabel *icon = nullptr;
        QLineEdit *name = nullptr;
        QPushButton *select = nullptr;
    };
    // In the order of editorRows().
    const Row &row(EditorKind kind) const { return m_rows.at(static_cast<std::size_t>(kind)); }

    QFrame *Separator1 = nullptr;
    QPushButton *PushButton2 = nullptr;

    void Event_Open();
    void PushButton1_Action() { selectEditor(EditorKind::Image); }
    void PushButton7_Action() { selectEditor(EditorKind::Text); }
    void PushButton3_Action() { selectEditor(EditorKind::Css); }
    void PushButton5_Action() { selectEditor(EditorKind::Plist); }
    void PushButton4_Action() { selectEditor(EditorKind::Html); }
    void PushButton6_Action() { selectEditor(EditorKind::Java); }
    void PushButton2_Action();

Q_SIGNALS:
    // The window has closed and the preferences file has been written.
    void preferencesSaved();

private:
    void selectEditor(EditorKind kind);
    void showEditor(EditorKind kind);

    std::array<Row, 6> m_rows;
};
