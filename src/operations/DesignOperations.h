#pragma once

#include "operations/rules/TreeCopy.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

class FileLister;
class Window1;

// The toolbar's commands and the two save commands of the File menu, each
// acting on the selected row of the current list. The window only passes the
// clicks on; questions go through Dialogs, file work through the rules.
class DesignOperations
{
    Q_DECLARE_TR_FUNCTIONS(DesignOperations)

public:
    explicit DesignOperations(Window1 &window);

    void Toolbar11_Action(const QString &itemName);

    void Duplicate();
    void Reveal();
    void Rename();
    void Delete();
    void EditText();
    void EditImage();
    void Replace();
    void Colors();
    void Designs();
    void Sandvox();

    void _FileSaveAs_Action();
    void _FileSaveItemAs_Action();

    // Copies source to destination (which must not exist) in the background,
    // with a progress window when it takes long; says why when it fails.
    TreeCopy::Result copyWithProgress(
        const QString &source, const QString &destination, const QString &title);

private:
    struct Selected {
        FileLister *list = nullptr;
        int row = -1;
        QString rowText;
        QString path;
    };
    // The selected row of the current list and the item its path names, when
    // that item exists (a dangling link counts: it can be trashed or renamed).
    std::optional<Selected> resolveSelected() const;
    bool isDesignList(const FileLister *list) const;

    void duplicateInto(const Selected &design, const QString &folder, bool userDesign);
    void showSkipped(const TreeCopy::Result &result);

    Window1 &w;
};
