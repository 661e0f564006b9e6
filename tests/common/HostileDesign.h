#pragma once

#include <QString>

// A design made to reach past itself, for the Page view's refusals: its page
// and style sheet name a server on the loopback address, a file by file: URL,
// a picture and a style sheet above the design (by "../" and through a link
// inside it) and a FIFO, beside one picture of its own that must show.
namespace HostileDesign {

struct Made {
    QString design; // root/designs/Hostile.svxDesign
    QString outsidePicture; // root/outside.png, 3 x 2, reached as ../../outside.png
    QString outsideSheet; // root/outside.css, colouring the body's outline rgb(1, 2, 3)
    QString fifo; // design/images/pipe.png
    QString escapingLink; // design/images/escape.png, a link to the outside picture
    QString ownPicture; // design/images/own.png, 5 x 4
};

// Makes the design under root; port is the loopback server's. Fails the
// calling test (and returns an empty design) when something cannot be made.
Made make(const QString &root, quint16 port);

} // namespace HostileDesign
