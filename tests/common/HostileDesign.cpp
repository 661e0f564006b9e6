#include "HostileDesign.h"

#include "SpecialFiles.h"
#include "TestFiles.h"

#include <QFile>
#include <QTest>

namespace HostileDesign {

Made make(const QString &root, quint16 port)
{
    Made made;
    const QString design = root + QStringLiteral("/designs/Hostile.svxDesign");
    const QString server = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const QString outsideSheetUrl = QStringLiteral("file://") + root + QStringLiteral("/outside.css");
    const QByteArray css = QStringLiteral("@import url(\"%1/import.css\");\n"
                                          "@import url(\"%2\");\n"
                                          "@import url(\"../../outside.css\");\n"
                                          "body { background: url(\"%1/background.png\"); }\n"
                                          "#masthead { background-image: url(\"images/pipe.png\"); }\n")
                               .arg(server, outsideSheetUrl)
                               .toUtf8();
    const QByteArray html
        = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">\n"
                         "<link rel=\"stylesheet\" href=\"main.css\">\n"
                         "<link rel=\"stylesheet\" href=\"%1/linked.css\">\n"
                         "<script src=\"%1/script.js\"></script>\n"
                         "</head><body>\n"
                         "<header id=\"masthead\"><h1 class=\"site-title\">Hostile</h1></header>\n"
                         "<img id=\"own\" src=\"images/own.png\">\n"
                         "<img id=\"remote\" src=\"%1/picture.png\">\n"
                         "<img id=\"hostname\" src=\"file:///etc/hostname\">\n"
                         "<img id=\"outside\" src=\"../../outside.png\">\n"
                         "<img id=\"escape\" src=\"images/escape.png\">\n"
                         "<img id=\"pipe\" src=\"images/pipe.png\">\n"
                         "<iframe id=\"frame\" src=\"%1/frame.html\"></iframe>\n"
                         "<a id=\"away\" href=\"%1/away.html\">away</a>\n"
                         "</body></html>\n")
              .arg(server)
              .toUtf8();
    made.outsidePicture = root + QStringLiteral("/outside.png");
    made.outsideSheet = root + QStringLiteral("/outside.css");
    made.fifo = design + QStringLiteral("/images/pipe.png");
    made.escapingLink = design + QStringLiteral("/images/escape.png");
    made.ownPicture = design + QStringLiteral("/images/own.png");
    if (!TestFiles::write(design + QStringLiteral("/main.css"), css)
        || !TestFiles::write(design + QStringLiteral("/preview.html"), html)
        || !TestFiles::writePicture(made.ownPicture, QSize(5, 4))
        || !TestFiles::writePicture(made.outsidePicture, QSize(3, 2))
        || !TestFiles::write(made.outsideSheet, "body { outline: 1px solid rgb(1, 2, 3); }\n")
        || !SpecialFiles::makeFifo(made.fifo) || !QFile::link(made.outsidePicture, made.escapingLink)) {
        QTest::qFail("the hostile design could not be made", __FILE__, __LINE__);
        return {};
    }
    made.design = design;
    return made;
}

} // namespace HostileDesign
