/*
 * Each maker clears the designs an earlier case left, then builds folders and files through
 * TestFiles and Paths, returning false at the first one that fails so the calling test can stop.
 * The writes are chained with || or &&, so nothing after a failure is attempted.
 * makeOperationDesigns also clears the trash, the record of copies under way and an "elsewhere"
 * folder, so each of its cases starts from the same state.
 */
#include "SampleDesigns.h"

#include "MainWindowFixture.h"
#include "TestFiles.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace SampleDesigns {

namespace {

// What a failed case left (a folder it could not make writable again) is
// no reason to stop the next one: its own files are checked as made.
void removeDesigns()
{
    // The whole applications folder goes, not only the user designs; removeRecursively's result is
    // ignored.
    QDir(Paths::applicationsFolder()).removeRecursively();
    QDir(Paths::userDesignsFolder()).removeRecursively();
}

} // namespace

bool makeWindowDesigns()
{
    // Clearing first keeps a design left by another maker, such as "Mine", out of this case's
    // listings.
    removeDesigns();
    const QString installed = MainWindowFixture::installedDesigns();
    for (const char *name : { "Zephyr.svxDesign", "aurora.svxDesign", "Meadow.svxDesign" }) {
        // An empty or unmade path fails QFileInfo::exists, which is how a failed makeDesign is
        // caught here.
        if (!QFileInfo::exists(TestFiles::makeDesign(installed, name)))
            return false;
    }
    if (!TestFiles::write(installed + "/Read Me.txt", "Designs shipped with Sandvox.\n")
        || !QDir().mkpath(installed + "/Extras"))
        return false;

    const QString user = Paths::userDesignsFolder();
    for (const char *name : { "Beta.svxDesign", "alpha.svxDesign" }) {
        const QString design = TestFiles::makeDesign(user, name);
        // The || chain stops at the first failed write, so a later design is never made after an
        // earlier one failed.
        if (!TestFiles::writePicture(design + "/logo.png", { 40, 30 }, "PNG", QColor(200, 60, 40))
            || !QDir().mkpath(design + "/images")
            || !TestFiles::write(design + "/images/stripe.css", "p { margin: 0; }\n"))
            return false;
    }
    return TestFiles::write(user + "/notes.txt", "not a design\n") && QDir().mkpath(user + "/Backups");
}

bool makeEditingDesigns()
{
    removeDesigns();
    const QString installed = MainWindowFixture::installedDesigns();
    // Both and None are made before the check; PngOnly is made inside it, so it exists only when
    // both thumbnails of Both were written.
    const QString both = TestFiles::makeDesign(installed, "Both.svxDesign");
    const QString none = TestFiles::makeDesign(installed, "None.svxDesign");
    if (!TestFiles::writePicture(both + "/thumbnail.tiff", { 200, 150 }, "TIFF")
        || !TestFiles::writePicture(both + "/thumbnail.png", { 180, 135 }, "PNG")
        || !TestFiles::writePicture(
            TestFiles::makeDesign(installed, "PngOnly.svxDesign") + "/thumbnail.png", { 160, 120 }, "PNG")
        || !TestFiles::writePicture(none + "/banner.png", { 1200, 400 }, "PNG"))
        return false;

    const QString mine = TestFiles::makeDesign(Paths::userDesignsFolder(), "Mine.svxDesign");
    // True only when all four files are written; the && chain stops at the first failure.
    return TestFiles::write(mine + "/main.css", "body {\n\tcolor: red;\n}\n")
        && TestFiles::write(mine + "/page.html", "<p>cat Cat CAT</p>\n")
        && TestFiles::write(mine + "/crlf.css",
            "\xEF\xBB\xBF"
            "a {\r\n  color: blue;\r\n}\r\n")
        && TestFiles::writePicture(mine + "/banner.png", { 1200, 400 }, "PNG");
}

QByteArray blueInfoPlist()
{
    // Adjacent literals join into one document; "&amp;" is the XML escape for an ampersand.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "\t<key>title</key>\n\t<string>Blue</string>\n\t<key>note</key>\n"
           "\t<string>Bluebird &amp; BLUE</string>\n</dict>\n</plist>\n";
}

bool makeOperationDesigns(bool withUserDesign)
{
    removeDesigns();
    // The trash is cleared both under the home's .local/share and at TestFiles::trashFolder, which
    // is removed as a file and then as a folder since an earlier case may have left either.
    QDir(QDir::homePath() + "/elsewhere").removeRecursively();
    QFile::remove(Paths::copyRecordFile());
    QDir(QDir::homePath() + "/.local/share/Trash").removeRecursively();
    QFile::remove(TestFiles::trashFolder());
    QDir(TestFiles::trashFolder()).removeRecursively();

    // Blue is made by writing its files directly rather than through makeDesign.
    const QString blue = MainWindowFixture::installedDesigns() + "/Blue.svxDesign";
    if (!TestFiles::write(blue + "/Info.plist", blueInfoPlist())
        || !TestFiles::write(blue + "/images/.hidden", "h")
        || !TestFiles::write(blue + "/main.css", "body {}\n"))
        return false;
    if (withUserDesign) {
        const QString mine = Paths::userDesignsFolder() + "/Mine.svxDesign";
        if (!TestFiles::write(
                mine + "/Info.plist", "<plist><dict><key>Mine</key><string>Mine</string></dict></plist>\n")
            || !TestFiles::write(mine + "/style.css", "a {}\n")
            || !TestFiles::write(mine + "/banner.png", "not really a picture")
            || !QDir().mkpath(mine + "/images"))
            return false;
    }
    // "elsewhere" was removed above and is remade here, so it exists and is empty.
    return QDir().mkpath(QDir::homePath() + "/elsewhere");
}

} // namespace SampleDesigns
