#pragma once

#include <QString>

// Every location the program uses, found in one place so that tests and the
// sample-design launcher can redirect them with HOME and the XDG variables.
namespace Paths {

// Folder that holds the preferences and window-placement files. Not created
// here; writers create it when they first write.
QString preferencesFolder();

// Folder that holds the user's own designs (not created here).
QString userDesignsFolder();

// The list of folders where copies were begun (see PartialCopies), in the
// program's own data folder.
QString copyRecordFile();

// Where the host application bundle is looked for.
QString applicationsFolder();

// The user's home folder, the natural start for choosers.
QString homeFolder();

// Folder of the helper scripts that act on the file manager.
QString scriptsFolder();

// Folder of the pictures the program carries.
QString resourcesFolder();

// A picture file inside resourcesFolder().
QString resource(const QString &fileName);

} // namespace Paths
