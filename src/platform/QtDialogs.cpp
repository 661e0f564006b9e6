#include "platform/QtDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QWidget *dialogParent()
{
    return QApplication::activeWindow();
}

QMessageBox::Icon messageBoxIcon(AlertIcon icon)
{
    switch (icon) {
    case AlertIcon::Note:
        return QMessageBox::Information;
    case AlertIcon::Caution:
        return QMessageBox::Warning;
    case AlertIcon::Stop:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Application bundles are folders on disk, yet a person picks one as an item:
// the chooser lists files and folders and accepts either.
class BundleFileDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        if (chosen.size() == 1 && QFileInfo(chosen.first()).isDir()
            && QFileInfo(chosen.first()).fileName().contains(QLatin1Char('.'))) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

} // namespace

void QtDialogs::message(const QString &text)
{
    QMessageBox box(
        QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, dialogParent());
    box.exec();
}

AlertButton QtDialogs::alert(const AlertRequest &request)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setIcon(messageBoxIcon(request.icon));
    box.setText(request.message);
    box.setInformativeText(request.explanation);
    QPushButton *action = box.addButton(request.actionCaption, QMessageBox::AcceptRole);
    QPushButton *alternate = request.alternateCaption.isEmpty()
        ? nullptr
        : box.addButton(request.alternateCaption, QMessageBox::DestructiveRole);
    if (request.showCancel)
        box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(action);
    box.exec();
    if (box.clickedButton() == action)
        return AlertButton::Action;
    if (alternate && box.clickedButton() == alternate)
        return AlertButton::Alternate;
    return AlertButton::Cancel;
}

QString QtDialogs::chooseFile(const ChooseFileRequest &request)
{
    BundleFileDialog chooser(dialogParent(), request.title, request.startFolder);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::ExistingFile);
    if (request.allowBundles)
        chooser.setOption(QFileDialog::DontUseNativeDialog);
    if (!request.nameFilters.isEmpty())
        chooser.setNameFilters(request.nameFilters);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return {};
    return chooser.selectedFiles().constFirst();
}

QString QtDialogs::chooseFolder(const ChooseFolderRequest &request)
{
    QFileDialog chooser(dialogParent(), request.title, request.startFolder);
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    if (!request.actionCaption.isEmpty())
        chooser.setLabelText(QFileDialog::Accept, request.actionCaption);
    if (!request.prompt.isEmpty())
        chooser.setLabelText(QFileDialog::LookIn, request.prompt);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return {};
    return chooser.selectedFiles().constFirst();
}

QString QtDialogs::saveFile(const SaveFileRequest &request)
{
    QFileDialog chooser(dialogParent(), request.title, request.startFolder);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setFileMode(QFileDialog::AnyFile);
    chooser.selectFile(request.suggestedName);
    if (!request.prompt.isEmpty())
        chooser.setLabelText(QFileDialog::FileName, request.prompt);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return {};
    return chooser.selectedFiles().constFirst();
}

std::optional<QColor> QtDialogs::chooseColor(const QColor &initial)
{
    const QColor chosen = QColorDialog::getColor(initial, dialogParent());
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

void QtDialogs::beep()
{
    QApplication::beep();
}
