#include "app/aboutWindow.h"

#include "platform/Pictures.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

namespace {

QLabel *addLabel(QWidget *parent, const QString &name, const QString &text, const QRect &geometry,
    int pixelSize, bool bold)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

} // namespace

aboutWindow::aboutWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("aboutWindow"));
    setWindowTitle(tr("About Kestrelbox"));
    setFixedSize(291, 200);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Canvas1"));
    icon->setGeometry(114, 33, 62, 60);
    icon->setPixmap(QPixmap::fromImage(*Pictures::kstlicon60()));
    icon->setAccessibleName(tr("Kestrelbox icon"));

    addLabel(this, QStringLiteral("StaticText2"), tr("Kestrelbox"), QRect(88, 95, 115, 20), 12, true);
    // The version the build stamped on the application (the project's VERSION).
    addLabel(this, QStringLiteral("StaticText3"),
        QStringLiteral("v") + QCoreApplication::applicationVersion(), QRect(94, 112, 100, 20), 12, false);
    addLabel(this, QStringLiteral("StaticText1"), tr("© 2026 The Kestrelbox Developers"),
        QRect(65, 134, 161, 20), 10, false);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect placed(QPoint(0, 0), size());
        placed.moveCenter(screen->availableGeometry().center());
        move(placed.topLeft());
    }
}
