/*
 * Builds the preferences dialog from the editor rows: each row gets a bold label, an icon, a
 * read-only name field and a Select button, at fixed positions. Select opens an application
 * chooser and checks the choice with editorRefusal(). An accepted choice is stored with
 * chooseEditor() and the row is redrawn with showEditor(). Closing the dialog in any way saves the
 * preferences file and then emits preferencesSaved().
 */
#include "prefs/prefsWindow.h"

#include "platform/ApplicationIcon.h"
#include "platform/ApplicationsFolder.h"
#include "platform/Dialogs.h"
#include "prefs/PreferencesFile.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

namespace {

// Positions of each row's controls (left, top, width, height), in the order
// of editorRows(), and the object names the rows have always had.
struct RowLayout {
    QRect label, icon, name, select;
    const char *labelName, *iconName, *fieldName, *buttonName;
};

// Entry i is laid out for editorRows()[i], and row() indexes m_rows by the kind's enum value, so
// all three orders must stay the same.
const std::array<RowLayout, 6> rowLayouts = { {
    { { 84, 23, 287, 20 }, { 34, 38, 38, 36 }, { 84, 45, 185, 22 }, { 281, 45, 80, 20 }, "StaticText1",
        "Canvas1", "EditField1", "PushButton1" },
    { { 84, 86, 287, 20 }, { 34, 96, 38, 33 }, { 84, 107, 185, 22 }, { 281, 106, 80, 20 }, "StaticText6",
        "Canvas6", "EditField6", "PushButton7" },
    { { 84, 186, 287, 20 }, { 34, 196, 38, 33 }, { 84, 207, 185, 22 }, { 281, 206, 80, 20 }, "StaticText2",
        "Canvas2", "EditField2", "PushButton3" },
    { { 84, 250, 287, 20 }, { 34, 260, 38, 33 }, { 84, 271, 185, 22 }, { 281, 270, 80, 20 }, "StaticText4",
        "Canvas4", "EditField4", "PushButton5" },
    { { 84, 315, 287, 20 }, { 34, 325, 38, 33 }, { 84, 336, 185, 22 }, { 281, 335, 80, 20 }, "StaticText3",
        "Canvas3", "EditField3", "PushButton4" },
    { { 84, 381, 287, 20 }, { 34, 391, 38, 33 }, { 84, 402, 185, 22 }, { 281, 401, 80, 20 }, "StaticText5",
        "Canvas5", "EditField5", "PushButton6" },
} };

} // namespace

prefsWindow::prefsWindow(QWidget *parent)
    : QDialog(
        parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("prefsWindow"));
    setWindowTitle(tr("Preferences"));
    // The size fits the absolute geometries below; the OK button ends at 442 + 20 = 462, inside
    // the height of 482.
    setFixedSize(391, 482);
    setWindowModality(Qt::ApplicationModal);

    // m_rows, editorRows() and rowLayouts all hold six entries, so at() stays in range for every
    // i.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const EditorRow &editor = editorRows().at(i);
        const RowLayout &layout = rowLayouts.at(i);
        Row &row = m_rows.at(i);

        row.label = new QLabel(tr(editor.label), this);
        row.label->setObjectName(QString::fromLatin1(layout.labelName));
        row.label->setGeometry(layout.label);
        QFont bold = row.label->font();
        bold.setBold(true);
        row.label->setFont(bold);

        row.icon = new QLabel(this);
        row.icon->setObjectName(QString::fromLatin1(layout.iconName));
        row.icon->setGeometry(layout.icon);
        row.icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

        row.name = new QLineEdit(this);
        row.name->setObjectName(QString::fromLatin1(layout.fieldName));
        row.name->setGeometry(layout.name);
        row.name->setReadOnly(true);
        row.name->setAccessibleName(tr(editor.label));
        // The buddy lets a mnemonic in the label's text move the focus to the row's field.
        row.label->setBuddy(row.name);

        row.select = new QPushButton(tr("Select"), this);
        row.select->setObjectName(QString::fromLatin1(layout.buttonName));
        row.select->setGeometry(layout.select);
        // Without autoDefault, Enter goes to OK, the default button, rather than to whichever
        // Select button last had the focus.
        row.select->setAutoDefault(false);
        row.select->setAccessibleName(tr("Select %1").arg(tr(editor.label)));
        // The kind is copied into the lambda, so each button keeps its own row's kind after the
        // loop moves on.
        const EditorKind kind = editor.kind;
        connect(row.select, &QPushButton::clicked, this, [this, kind] { selectEditor(kind); });
    }

    Separator1 = new QFrame(this);
    Separator1->setObjectName(QStringLiteral("Separator1"));
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    // At top 161 the line falls between the second row, whose icon ends at 129, and the third
    // row's label at 186.
    Separator1->setGeometry(50, 161, 291, 1);

    PushButton2 = new QPushButton(tr("OK"), this);
    PushButton2->setObjectName(QStringLiteral("PushButton2"));
    PushButton2->setGeometry(281, 442, 80, 20);
    PushButton2->setDefault(true);
    connect(PushButton2, &QPushButton::clicked, this, &prefsWindow::PushButton2_Action);

    // However the window closes (OK, the close box, Escape), the choices made
    // in it are written at once rather than only at a normal quit.
    connect(this, &QDialog::finished, this, [this] {
        // The file is written before the signal, so anything that reacts to preferencesSaved()
        // finds it already on disk.
        savePreferences();
        Q_EMIT preferencesSaved();
    });

    // Runs last because showEditor() uses the row widgets, which exist only once the loop has
    // built them all.
    Event_Open();
}

void prefsWindow::Event_Open()
{
    for (const EditorRow &editor : editorRows())
        showEditor(editor.kind);
}

void prefsWindow::showEditor(EditorKind kind)
{
    const EditorDisplay display = editorDisplay(kind);
    const Row &shown = row(kind);
    // The name may be the platform's text for a kind that nothing opens, and in that case the path
    // is empty.
    shown.name->setText(display.name);
    // Moving the cursor to 0 shows the start of a long name rather than its end.
    shown.name->setCursorPosition(0);
    if (display.path.isEmpty())
        shown.icon->clear();
    else
        shown.icon->setPixmap(QPixmap::fromImage(applicationIconPicture(display.path)));
    // The tooltip gives the full path, and it is empty when no application is shown.
    shown.icon->setToolTip(display.path);
}

void prefsWindow::selectEditor(EditorKind kind)
{
    const QString chosen
        = dialogs().chooseApplication({ tr(editorRow(kind).chooserTitle), Globals::aFolder });
    // An empty choice leaves the editor and the row as they were.
    if (chosen.isEmpty())
        return;
    // The chooser's way to pick any file gives whatever was picked.
    const QString refusal = editorRefusal(chosen);
    // A refused path is only reported to the user; neither the preferences nor the global change.
    if (!refusal.isEmpty()) {
        dialogs().message(refusal);
        return;
    }
    // The choice takes effect at once, but it reaches the file only when the dialog closes.
    chooseEditor(kind, chosen);
    showEditor(kind);
}

void prefsWindow::PushButton2_Action()
{
    // accept() ends the dialog with finished(), and that signal triggers the save connected in the
    // constructor.
    accept();
}
