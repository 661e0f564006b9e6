#pragma once

#include "textview/LoadedText.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

// Reads text files for the text view and writes the view's text back so that
// every byte the user did not change stays as it was. Qt's text view turns
// CR LF and CR into LF and gives a few characters back as others; a file that
// would not survive that unchanged is offered read-only, with the reason.
//
// Files are UTF-8 (with or without a byte-order mark) or UTF-16 with a
// byte-order mark. Anything else is read-only: guessing a one-byte encoding
// such as Latin-1 would keep unedited bytes, but whatever the user typed
// would be written in that guess, silently mixing encodings in a file that may
// well be Mac Roman or Windows-1252.
class TextFileCodec
{
    Q_DECLARE_TR_FUNCTIONS(TextFileCodec)

public:
    // Above this a file is shown read-only and only this much of it is read,
    // so a huge file neither exhausts memory nor stalls the view.
    static constexpr qint64 defaultSizeLimit = 8 * 1024 * 1024;

    // Never fails: a file that cannot be read comes back empty and read-only.
    static LoadedText load(const QString &path, qint64 sizeLimit = defaultSizeLimit);

    // load() in three parts, so that a long file's text can go into the view
    // while another thread finds out whether it can be edited: read() the
    // bytes, then viewText() and examine() of them, in any order, on any
    // thread. Together they give what load() gives.
    struct Read {
        QByteArray bytes; // at most the size limit
        FileIdentity identity; // taken before reading
        QString failure; // why the file could not be read; empty when it was
        bool truncated = false; // the file is longer than the size limit
        qint64 sizeLimit = defaultSizeLimit;
    };
    static Read read(const QString &path, qint64 sizeLimit = defaultSizeLimit);
    // The text the view shows, line ends as '\n'.
    static QString viewText(const Read &read);
    // All of load() but the text.
    static LoadedText examine(const Read &read);

    // The rules of load() on bytes already in memory; identity left empty.
    static LoadedText fromBytes(const QByteArray &bytes);

    // The view's text in the file's encoding, byte-order mark and line ends.
    // ok is false when the text holds something the encoding cannot hold (an
    // unpaired surrogate); the bytes are then not to be written.
    static QByteArray encode(const QString &viewText, const LoadedText &format, bool *ok = nullptr);

    // Replaces the file's content atomically: on failure the file is left as
    // it was, no temporary file remains and error says why. Permissions are
    // kept; a symbolic link stays a link and its target is written.
    static bool save(const QString &path, const QByteArray &bytes, QString *error = nullptr);

    // True for characters that Qt's text view cannot give back as they were:
    // its raw text marks line ends with U+2029 and frames with U+FDD0/U+FDD1.
    static bool viewChanges(QChar c);
};
