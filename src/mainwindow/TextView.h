#pragma once

#include <QPlainTextEdit>

class QLabel;

// The text view: plain text, Tab typing six spaces, Control-G for find-next,
// and a short notice above the text when a file can only be read.
class TextView : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TextView(QWidget *parent = nullptr);

    // Shows why the text cannot be edited; an empty notice hides it.
    void setNotice(const QString &notice);
    QString notice() const;

    // Handles a key the way the view's owner wants it; true when handled.
    bool EditField1_KeyDown(QKeyEvent *event);

Q_SIGNALS:
    void findNextRequested();
    void LostFocus();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeNotice();

    QLabel *m_notice = nullptr;
};
