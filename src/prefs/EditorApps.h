#pragma once

// Fills the editor globals from the preferences at start-up, falling back on
// the desktop's defaults for the image editor and the default text editor,
// and tells the user about every chosen application that has gone. A desktop
// without a default says nothing here (see DesktopApps::DefaultApplication).
void getApps();
