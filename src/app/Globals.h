#pragma once

#include "platform/Picture.h"

#include <QImage>
#include <QString>

#include <memory>

class FileLister;

// Program-wide state that lives from launch to exit.
namespace Globals {

// The Applications folder, fixed at launch.
inline QString aFolder;

// The design list that last took the keyboard focus, or none.
inline FileLister *theBox = nullptr;

// The editor application per kind of file: an absolute path, or empty for
// none. A path may name an application that no longer exists.
inline QString gImageEditor;
inline QString gTextEditor;
inline QString gCssEditor;
inline QString gPlistEditor;
inline QString gHtmlEditor;
inline QString gJavaEditor;

} // namespace Globals
