// Prints the X primary selection (the text selected in another program).
// Asking for it is a round trip through that program's event loop, so when
// this prints the expected text, the program has handled every key sent
// before the selection was made: the orderly-exit test waits on it.
#include <QClipboard>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const QString text = QGuiApplication::clipboard()->text(QClipboard::Selection);
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return 0;
}
