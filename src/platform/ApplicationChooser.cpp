#include "platform/ApplicationChooser.h"

#include "platform/ApplicationIcon.h"
#include "platform/BackgroundWork.h"
#include "platform/DesktopApps.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

// The application's icon name, kept in its row until the icon is loaded.
constexpr int iconNameRole = Qt::UserRole + 1;

} // namespace

ApplicationChooser::ApplicationChooser(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ApplicationChooser"));
    resize(420, 480);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(tr("Type to find an application"));
    m_search->setAccessibleName(tr("Find an application"));
    m_search->setClearButtonEnabled(true);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("applications"));
    m_list->setAccessibleName(tr("Applications"));
    m_list->setIconSize(QSize(32, 32));
    m_list->setUniformItemSizes(true);
    // The desktop's entries are read off this thread, for hundreds of them
    // take a while; the rows come once they have been read.
    auto applications = std::make_shared<QList<DesktopApps::InstalledApplication>>();
    new BackgroundWork(
        this,
        [applications](const ProgressReport &) { *applications = DesktopApps::installedApplications(); },
        [this, applications] { showApplications(*applications); });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton *other = buttons->addButton(tr("Other…"), QDialogButtonBox::ActionRole);
    other->setObjectName(QStringLiteral("other"));
    m_choose = buttons->addButton(tr("Choose"), QDialogButtonBox::AcceptRole);
    m_choose->setObjectName(QStringLiteral("choose"));
    m_choose->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_search);
    layout->addWidget(m_list);
    layout->addWidget(buttons);

    connect(m_search, &QLineEdit::textChanged, this, &ApplicationChooser::filter);
    connect(m_search, &QLineEdit::returnPressed, this, &ApplicationChooser::chooseSelected);
    connect(m_list, &QListWidget::itemActivated, this, &ApplicationChooser::chooseSelected);
    connect(m_list, &QListWidget::currentItemChanged, this, &ApplicationChooser::updateButtons);
    connect(m_choose, &QPushButton::clicked, this, &ApplicationChooser::chooseSelected);
    connect(other, &QPushButton::clicked, this, &ApplicationChooser::chooseOther);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    disconnect(buttons, &QDialogButtonBox::accepted, nullptr, nullptr);

    // Arrow keys in the search field move through the list, as in a launcher.
    m_search->installEventFilter(this);
    updateButtons();
    m_search->setFocus();
}

void ApplicationChooser::showApplications(const QList<DesktopApps::InstalledApplication> &applications)
{
    // Rows show at once with an empty icon of the final size; the icons, read
    // from the icon theme or their files, follow a few at a time while the
    // window goes on answering.
    QPixmap blank(m_list->iconSize());
    blank.fill(Qt::transparent);
    const QIcon placeholder(blank);
    for (const DesktopApps::InstalledApplication &application : applications) {
        auto *item = new QListWidgetItem(placeholder, application.name, m_list);
        item->setData(Qt::UserRole, application.path);
        item->setData(iconNameRole, application.iconName);
        item->setToolTip(application.path);
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    filter(m_search->text());
    QTimer::singleShot(0, this, &ApplicationChooser::loadSomeIcons);
}

void ApplicationChooser::loadSomeIcons()
{
    QElapsedTimer turn;
    turn.start();
    while (m_nextIcon < m_list->count() && turn.elapsed() < 20) {
        QListWidgetItem *item = m_list->item(m_nextIcon++);
        item->setIcon(
            applicationIcon(item->data(Qt::UserRole).toString(), item->data(iconNameRole).toString()));
    }
    if (m_nextIcon < m_list->count())
        QTimer::singleShot(0, this, &ApplicationChooser::loadSomeIcons);
}

bool ApplicationChooser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            QCoreApplication::sendEvent(m_list, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ApplicationChooser::filter(const QString &text)
{
    QListWidgetItem *firstShown = nullptr;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        const bool shown = item->text().contains(text.trimmed(), Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && !firstShown)
            firstShown = item;
    }
    if (!m_list->currentItem() || m_list->currentItem()->isHidden())
        m_list->setCurrentItem(firstShown);
    updateButtons();
}

void ApplicationChooser::updateButtons()
{
    const QListWidgetItem *current = m_list->currentItem();
    m_choose->setEnabled(current && !current->isHidden());
}

void ApplicationChooser::chooseSelected()
{
    const QListWidgetItem *current = m_list->currentItem();
    if (!current || current->isHidden())
        return;
    m_chosen = current->data(Qt::UserRole).toString();
    accept();
}

void ApplicationChooser::chooseOther()
{
    QFileDialog chooser(this, windowTitle(), m_startFolder);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setNameFilters(DesktopApps::applicationNameFilters());
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    // Whatever was picked is given back: the caller checks it and says,
    // through the dialogs that show every message, why a file that is not an
    // application will not do.
    m_chosen = QFileInfo(chooser.selectedFiles().constFirst()).absoluteFilePath();
    accept();
}
