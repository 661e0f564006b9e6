#pragma once

#include <QString>

namespace Globals {

// The editor application per kind of file: an absolute path, or empty for
// none. A path may name an application that no longer exists.
inline QString gImageEditor;
inline QString gTextEditor;
inline QString gCssEditor;
inline QString gPlistEditor;
inline QString gHtmlEditor;
inline QString gJavaEditor;

} // namespace Globals
