#include "find/findWindow.h"

#include "find/FindTarget.h"
#include "find/rules/FindWindowRules.h"
#include "prefs/rules/PrefsDictionary.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

findWindow::findWindow(FindTarget &target, QWidget *parent)
    : QDialog(
        parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
    , m_owner(target)
{
    setObjectName(QStringLiteral("findWindow"));
    setWindowTitle(tr("Find"));
    setFixedSize(414, 152);
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);

    StaticText1 = new QLabel(tr("Find"), this);
    StaticText1->setGeometry(19, 9, 100, 20);
    EditField1 = new QLineEdit(this);
    EditField1->setObjectName(QStringLiteral("EditField1"));
    EditField1->setAccessibleName(tr("Find"));
    EditField1->setGeometry(20, 31, 255, 22);
    StaticText1->setBuddy(EditField1);
    StaticText2 = new QLabel(tr("Replace With"), this);
    StaticText2->setGeometry(20, 54, 100, 20);
    EditField2 = new QLineEdit(this);
    EditField2->setObjectName(QStringLiteral("EditField2"));
    EditField2->setAccessibleName(tr("Replace With"));
    EditField2->setGeometry(20, 76, 255, 22);
    StaticText2->setBuddy(EditField2);

    PushButton1 = addButton(QStringLiteral("PushButton1"), tr("Find"), QRect(294, 11, 100, 20));
    PushButton4 = addButton(QStringLiteral("PushButton4"), tr("Replace"), QRect(294, 44, 100, 20));
    PushButton2 = addButton(QStringLiteral("PushButton2"), tr("Replace All"), QRect(294, 77, 100, 20));
    PushButton3 = addButton(QStringLiteral("PushButton3"), tr("Cancel"), QRect(294, 109, 100, 20));
    connect(PushButton1, &QPushButton::clicked, this, &findWindow::PushButton1_Action);
    connect(PushButton4, &QPushButton::clicked, this, &findWindow::PushButton4_Action);
    connect(PushButton2, &QPushButton::clicked, this, &findWindow::PushButton2_Action);
    connect(PushButton3, &QPushButton::clicked, this, &findWindow::PushButton3_Action);

    // Tab order: the two fields, then Find, Replace All, Cancel, Replace.
    setTabOrder(EditField1, EditField2);
    setTabOrder(EditField2, PushButton1);
    setTabOrder(PushButton1, PushButton2);
    setTabOrder(PushButton2, PushButton3);
    setTabOrder(PushButton3, PushButton4);

    Event_Open();
}

QPushButton *findWindow::addButton(const QString &name, const QString &text, const QRect &geometry)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

void findWindow::Event_Open()
{
    const bool viewEditable = m_owner.viewAcceptsReplacing();
    PushButton4->setEnabled(FindWindowRules::replaceEnabled(viewEditable));
    PushButton2->setEnabled(FindWindowRules::replaceAllEnabled(prefsDict().allowEdit(), viewEditable));
}

void findWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void findWindow::PushButton1_Action()
{
    if (!FindWindowRules::startFind(EditField1->text(), m_owner.searchProgress()))
        return;
    close();
    m_owner.findNext();
}

void findWindow::PushButton4_Action()
{
    if (!m_owner.viewAcceptsReplacing())
        return;
    const FindAction action = FindWindowRules::replace(
        m_owner.searchedText(), EditField1->text(), EditField2->text(), m_owner.searchProgress());
    if (!action.acted)
        return;
    close();
    m_owner.replaceViewText(action.newText);
    m_owner.showSearchOutcome(action.search);
}

void findWindow::PushButton2_Action()
{
    if (!m_owner.viewAcceptsReplacing())
        return;
    const QString find = EditField1->text();
    const QString replacement = EditField2->text();
    if (!FindWindowRules::replaceAllActs(find, replacement))
        return;
    close();
    m_owner.replaceAll(find, replacement);
}

void findWindow::PushButton3_Action()
{
    close();
}
