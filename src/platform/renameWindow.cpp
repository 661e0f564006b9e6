#include "platform/renameWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

renameWindow::renameWindow(const NameRequest &request, QWidget *parent)
    : QDialog(parent)
    , m_check(request.check)
{
    setObjectName(QStringLiteral("renameWindow"));
    setWindowTitle(request.title.isEmpty() ? tr("Rename") : request.title);
    setWindowModality(Qt::WindowModal); // a sheet on the main window
    setFixedSize(300, 124);

    StaticText1 = new QLabel(request.prompt.isEmpty() ? tr("Enter new item name:") : request.prompt, this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(19, 25, 192, 20);

    EditField1 = new QLineEdit(request.text, this);
    EditField1->setObjectName(QStringLiteral("EditField1"));
    EditField1->setGeometry(20, 49, 260, 22);
    EditField1->setAccessibleName(tr("New name"));
    StaticText1->setBuddy(EditField1);
    EditField1->selectAll();

    PushButton2 = new QPushButton(tr("Cancel"), this);
    PushButton2->setObjectName(QStringLiteral("PushButton2"));
    PushButton2->setGeometry(100, 83, 80, 20);
    PushButton1 = new QPushButton(tr("OK"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(192, 83, 80, 20);
    PushButton1->setDefault(true);

    connect(PushButton1, &QPushButton::clicked, this, &renameWindow::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &renameWindow::PushButton2_Action);
    EditField1->setFocus();
}

QString renameWindow::name() const
{
    return EditField1->text();
}

void renameWindow::PushButton1_Action()
{
    const QString refusal = m_check ? m_check(name()) : QString();
    if (!refusal.isEmpty()) {
        dialogs().message(refusal);
        EditField1->setFocus();
        return;
    }
    accept();
}

void renameWindow::PushButton2_Action()
{
    reject();
}
