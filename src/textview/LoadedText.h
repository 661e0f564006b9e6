#pragma once

#include "textview/FileIdentity.h"

#include <QString>

enum class TextEncoding {
    Utf8,
    Utf8WithBom,
    Utf16LE, // always with its byte-order mark
    Utf16BE, // always with its byte-order mark
};

enum class LineEnd {
    None, // no line end in the file; new lines get LF
    LF,
    CRLF,
    CR,
};

// A text file as the text view shows it, with what is needed to write the
// view's text back in the file's own form.
struct LoadedText {
    // Line ends are '\n' as the view gives them; tabs are as in the file.
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
    LineEnd lineEnd = LineEnd::None;
    // False when the view could not give the file's bytes back exactly, or the
    // file could not be read whole; such a file is never written.
    bool editable = false;
    // Why the file is read-only, for a short notice above the text.
    QString readOnlyReason;
    FileIdentity identity;
};
