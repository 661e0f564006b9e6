#include "SampleDesigns.h"

#include "MainWindowFixture.h"
#include "TestFiles.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace SampleDesigns {

namespace {

bool removeDesigns()
{
    return QDir(Paths::applicationsFolder()).removeRecursively()
        && QDir(Paths::userDesignsFolder()).removeRecursively();
}

} // namespace

bool makeWindowDesigns()
{
    if (!removeDesigns())
        return false;
    const QString installed = MainWindowFixture::installedDesigns();
    for (const char *name : { "Zephyr.svxDesign", "aurora.svxDesign", "Meadow.svxDesign" }) {
        if (!QFileInfo::exists(TestFiles::makeDesign(installed, name)))
            return false;
    }
    if (!TestFiles::write(installed + "/Read Me.txt", "Designs shipped with Sandvox.\n")
        || !QDir().mkpath(installed + "/Extras"))
        return false;

    const QString user = Paths::userDesignsFolder();
    for (const char *name : { "Beta.svxDesign", "alpha.svxDesign" }) {
        const QString design = TestFiles::makeDesign(user, name);
        if (!TestFiles::writePicture(design + "/logo.png", { 40, 30 }, "PNG", QColor(200, 60, 40))
            || !QDir().mkpath(design + "/images")
            || !TestFiles::write(design + "/images/stripe.css", "p { margin: 0; }\n"))
            return false;
    }
    return TestFiles::write(user + "/notes.txt", "not a design\n") && QDir().mkpath(user + "/Backups");
}

} // namespace SampleDesigns
