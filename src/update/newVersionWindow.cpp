/*
 * Builds the new-version dialog by hand at fixed pixel positions: an icon label, a word-wrapped
 * notice label and two buttons. The caller supplies the sentence through setNotice and shows the
 * dialog. Download Now hands the download address to the desktop when there is one and accepts.
 * Download Later only rejects, so the caller can tell the two apart from the result.
 */
#include "update/newVersionWindow.h"

#include "platform/Pictures.h"
#include "update/VersionCheck.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

// The named face is tried first, with the widget's own family as the fallback when it is not
// installed.
QFont verdana12(const QWidget *widget)
{
    QFont font = widget->font();
    font.setFamilies({ QStringLiteral("Verdana"), font.family() });
    font.setPointSize(12);
    return font;
}

} // namespace

newVersionWindow::newVersionWindow(QWidget *parent)
    : QDialog(
        parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("newVersionWindow"));
    setWindowTitle(QString());
    setAccessibleName(tr("A newer version is available"));
    // The children's geometry below is laid out for exactly this size.
    setFixedSize(476, 161);
    // Blocks every other window of the program until the dialog is closed.
    setWindowModality(Qt::ApplicationModal);

    Canvas1 = new QLabel(this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(20, 14, 126, 121);
    Canvas1->setAlignment(Qt::AlignCenter);
    const Picture icon = Pictures::KestrelboxLrg();
    // Without a usable picture the label simply stays empty.
    if (icon && !icon->isNull()) {
        // Shrunk in device pixels, so that a picture read at twice the size
        // for a sharper screen stays sharp there.
        const qreal ratio = icon->devicePixelRatio();
        // With ratio 2 the 126×121 label asks for an image fitting 252×242 device pixels, keeping
        // the picture's proportions.
        QImage shrunk = icon->scaled(Canvas1->size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        shrunk.setDevicePixelRatio(ratio);
        Canvas1->setPixmap(QPixmap::fromImage(shrunk));
    }

    StaticText1 = new QLabel(this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(158, 41, 286, 47);
    StaticText1->setTextFormat(Qt::PlainText);
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText1->setFont(verdana12(StaticText1));

    PushButton1 = new QPushButton(tr("Download Now"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(304, 100, 140, 20);
    PushButton1->setFont(verdana12(PushButton1));
    // Enter chooses Download Now.
    PushButton1->setDefault(true);
    PushButton1->setAutoDefault(true);

    PushButton2 = new QPushButton(tr("Download Later"), this);
    PushButton2->setObjectName(QStringLiteral("PushButton2"));
    PushButton2->setGeometry(152, 100, 140, 20);
    PushButton2->setFont(verdana12(PushButton2));
    // Kept off so that focusing Download Later does not make it the button Enter presses.
    PushButton2->setAutoDefault(false);

    connect(PushButton1, &QPushButton::clicked, this, &newVersionWindow::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &newVersionWindow::PushButton2_Action);
    // Tab moves from Download Later to Download Now, matching their left-to-right order.
    setTabOrder(PushButton2, PushButton1);
    PushButton1->setFocus();
}

void newVersionWindow::setNotice(const QString &text)
{
    StaticText1->setText(text);
}

QString newVersionWindow::notice() const
{
    return StaticText1->text();
}

void newVersionWindow::PushButton1_Action()
{
    const QUrl download = VersionCheck::downloadAddress();
    // Invalid when no usable site was chosen; the dialog still closes as accepted.
    if (download.isValid())
        QDesktopServices::openUrl(download);
    accept();
}

void newVersionWindow::PushButton2_Action()
{
    reject();
}
