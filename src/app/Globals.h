#pragma once

// Program-wide state that lives from launch to exit, each part kept by the
// subsystem it belongs to: the Applications folder, the editor applications
// and the design list that last took the keyboard focus.
#include "mainwindow/DesignLists.h"
#include "platform/ApplicationsFolder.h"
#include "prefs/EditorPaths.h"
