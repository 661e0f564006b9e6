#pragma once

#include <QStringList>
#include <QToolBar>

class QAction;

// The design commands. Each button is a property named after its item, so
// other code enables one directly (toolbar->Reveal->setEnabled(false)).
class Toolbar1 : public QToolBar
{
    Q_OBJECT

public:
    explicit Toolbar1(QWidget *parent = nullptr);

    QAction *Duplicate = nullptr;
    QAction *Reveal = nullptr;
    QAction *Rename = nullptr;
    QAction *Delete = nullptr;
    QAction *EditText = nullptr;
    QAction *EditImage = nullptr;
    QAction *Replace = nullptr;
    QAction *Colors = nullptr;
    QAction *Designs = nullptr;
    QAction *Sandvox = nullptr;

    // The button with this name, ignoring letter case, or nullptr.
    QAction *item(const QString &name) const;
    // The seven buttons that act on the selected item, in toolbar order.
    QList<QAction *> itemCommands() const;

    // The pictures of the buttons, in toolbar order.
    static QStringList pictureFiles();

Q_SIGNALS:
    // A button was clicked; the window dispatches on the item's name.
    void Action(QAction *item);

protected:
    // The shading behind the buttons is copied from a picture kept for its
    // look (see StyledBackground).
    void paintEvent(QPaintEvent *event) override;

private:
    QAction *addButton(
        const QString &name, const QString &caption, const QString &helpTag, const QString &iconFile);
    void addFixedSpace(const QString &name);
    void addFlexibleSpace(const QString &name);
};
