#include "textview/TextFileCodec.h"
#include "textview/TextFileLink.h"
#include "textview/TextView.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <atomic>
#include <thread>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(TextEncoding)
Q_DECLARE_METATYPE(LineEnd)
Q_DECLARE_METATYPE(TextFileLink::DiskState)

namespace {

// The bytes a file in this encoding holds for content, built without the codec.
QByteArray fileBytes(TextEncoding encoding, const QString &content)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return content.toUtf8();
    case TextEncoding::Utf8WithBom:
        return "\xEF\xBB\xBF" + content.toUtf8();
    case TextEncoding::Utf16LE:
        return "\xFF\xFE" + QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(content));
    case TextEncoding::Utf16BE:
        return "\xFE\xFF" + QByteArray(QStringEncoder(QStringConverter::Utf16BE).encode(content));
    }
    return {};
}

QString asViewShows(QString content)
{
    return content.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

struct stat statOf(const QString &path)
{
    struct stat status {
    };
    ::stat(QFile::encodeName(path).constData(), &status);
    return status;
}

// Same inode, size and modification time to the nanosecond: not written.
struct Untouched {
    ino_t inode;
    off_t size;
    std::filesystem::file_time_type modified;
    bool operator==(const Untouched &) const = default;
};

Untouched stampOf(const QString &path)
{
    const struct stat status = statOf(path);
    return { status.st_ino, status.st_size, std::filesystem::last_write_time(fsPath(path)) };
}

} // namespace

class TextFileCodecTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_counter = 0;

    QString freshPath(const QString &suffix = QStringLiteral(".css"))
    {
        return m_dir.filePath(QStringLiteral("file%1%2").arg(++m_counter).arg(suffix));
    }

    void addFormatRows()
    {
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<LineEnd>("lineEnd");
        QTest::addColumn<QString>("content");
        const auto utf8 = TextEncoding::Utf8;
        QTest::newRow("LF") << utf8 << LineEnd::LF << QStringLiteral("body {\n\tcolor: red;\n}\n");
        QTest::newRow("CRLF") << utf8 << LineEnd::CRLF << QStringLiteral("body {\r\n\tcolor: red;\r\n}\r\n");
        QTest::newRow("CR") << utf8 << LineEnd::CR << QStringLiteral("body {\r\tcolor: red;\r}\r");
        QTest::newRow("no final line end") << utf8 << LineEnd::LF << QStringLiteral("a\nb");
        QTest::newRow("CR LF, blank lines") << utf8 << LineEnd::CRLF << QStringLiteral("\r\n\r\na\r\n\r\n");
        QTest::newRow("single line") << utf8 << LineEnd::None << QStringLiteral("p { margin: 0 }");
        QTest::newRow("empty") << utf8 << LineEnd::None << QString();
        QTest::newRow("non-ASCII") << utf8 << LineEnd::LF << QStringLiteral("/* Grüße, 日本語, 😀 */\n");
        QTest::newRow("form feed and controls") << utf8 << LineEnd::LF << QStringLiteral("a\fb\x01\x1b\n");
        QTest::newRow("UTF-8 BOM") << TextEncoding::Utf8WithBom << LineEnd::LF << QStringLiteral("café\n");
        QTest::newRow("UTF-8 BOM twice")
            << TextEncoding::Utf8WithBom << LineEnd::LF << QStringLiteral("\uFEFFcafé\n");
        QTest::newRow("UTF-8 BOM only") << TextEncoding::Utf8WithBom << LineEnd::None << QString();
        QTest::newRow("UTF-16LE CRLF")
            << TextEncoding::Utf16LE << LineEnd::CRLF << QStringLiteral("<p>Grüße 😀</p>\r\n<p>x</p>\r\n");
        QTest::newRow("UTF-16BE LF") << TextEncoding::Utf16BE << LineEnd::LF << QStringLiteral("Ωmega\nend");
        QTest::newRow("UTF-16BE CR") << TextEncoding::Utf16BE << LineEnd::CR << QStringLiteral("a\rb\r");
        QTest::newRow("line separator") << utf8 << LineEnd::LF << QStringLiteral("a\u2028b\n");
        QTest::newRow("no-break spaces")
            << utf8 << LineEnd::LF
            << QStringLiteral(".x::after {\n\tcontent: \"\u00A0\u2014\u00A0\";\n}\n\u00A0\n");
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void roundTrip_data() { addFormatRows(); }

    // Loaded, shown in a real text view and taken back unedited, every byte
    // survives, and nothing is written.
    void roundTrip()
    {
        QFETCH(TextEncoding, encoding);
        QFETCH(LineEnd, lineEnd);
        QFETCH(QString, content);
        const QString path = freshPath();
        const QByteArray bytes = fileBytes(encoding, content);
        QVERIFY(TestFiles::write(path, bytes));

        const LoadedText loaded = TextFileCodec::load(path);
        QVERIFY2(loaded.editable, qPrintable(loaded.readOnlyReason));
        QVERIFY(loaded.readOnlyReason.isEmpty());
        QCOMPARE(loaded.encoding, encoding);
        QCOMPARE(loaded.lineEnd, lineEnd);
        QCOMPARE(loaded.text, asViewShows(content));
        QCOMPARE(loaded.identity.size, bytes.size());

        TextView view;
        view.setFileName(path);
        view.setPlainText(loaded.text);
        QCOMPARE(view.text(), loaded.text);
        QCOMPARE(TextFileCodec::encode(view.text(), loaded), bytes);

        const Untouched before = stampOf(path);
        TextFileLink link;
        link.link(path, loaded);
        QCOMPARE(link.write(view.text()), TextFileLink::WriteResult::AlreadyOnDisk);
        QVERIFY(stampOf(path) == before);
        QCOMPARE(TestFiles::read(path), bytes);
    }

    void editKeepsFormat_data() { addFormatRows(); }

    // Typing into the view and writing back keeps the encoding, the byte-order
    // mark and the line ends of the file; everything else stays as it was.
    void editKeepsFormat()
    {
        QFETCH(TextEncoding, encoding);
        QFETCH(LineEnd, lineEnd);
        QFETCH(QString, content);
        const QString path = freshPath();
        QVERIFY(TestFiles::write(path, fileBytes(encoding, content)));
        const LoadedText loaded = TextFileCodec::load(path);
        QVERIFY(loaded.editable);

        TextView view;
        view.setPlainText(loaded.text);
        QTextCursor cursor(view.document());
        cursor.insertText(QStringLiteral("Ü€\n"));

        const QString end = lineEnd == LineEnd::CRLF ? QStringLiteral("\r\n")
            : lineEnd == LineEnd::CR                 ? QStringLiteral("\r")
                                                     : QStringLiteral("\n");
        const QByteArray expected = fileBytes(encoding, QStringLiteral("Ü€") + end + content);
        QCOMPARE(TextFileCodec::encode(view.text(), loaded), expected);

        TextFileLink link;
        link.link(path, loaded);
        QString error;
        QCOMPARE(link.write(view.text(), &error), TextFileLink::WriteResult::Written);
        QVERIFY(error.isEmpty());
        QCOMPARE(TestFiles::read(path), expected);
        const LoadedText reloaded = TextFileCodec::load(path);
        QCOMPARE(reloaded.text, view.text());
        QCOMPARE(reloaded.encoding, encoding);
        // Writing the same text again leaves the file alone.
        QCOMPARE(link.write(view.text()), TextFileLink::WriteResult::AlreadyOnDisk);
        QCOMPARE(link.diskState(), TextFileLink::DiskState::Unchanged);
    }

    void readOnly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("LF and CRLF") << QByteArray("a\nb\r\nc\n") << QStringLiteral("mixes line ends");
        QTest::newRow("LF and CR") << QByteArray("a\rb\n") << QStringLiteral("mixes line ends");
        QTest::newRow("UTF-16 CR and CRLF")
            << fileBytes(TextEncoding::Utf16LE, "a\rb\r\n") << QStringLiteral("mixes line ends");
        QTest::newRow("NUL byte") << QByteArray("GIF89a\0\x01\x02", 9)
                                  << QStringLiteral("bytes that are not text");
        QTest::newRow("Latin-1 letter") << QByteArray("caf\xE9\n") << QStringLiteral("not valid UTF-8");
        QTest::newRow("stray byte") << QByteArray("a\xFF\n") << QStringLiteral("not valid UTF-8");
        QTest::newRow("cut short at the end") << QByteArray("caf\xC3") << QStringLiteral("not valid UTF-8");
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << QStringLiteral("not valid UTF-8");
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << QStringLiteral("not valid UTF-8");
        QTest::newRow("UTF-16 odd length") << QByteArray("\xFF\xFE"
                                                         "a\0b",
            5) << QStringLiteral("not valid UTF-8");
        QTest::newRow("UTF-16 lone surrogate") << QByteArray("\xFF\xFE"
                                                             "\x00\xD8"
                                                             "a\0",
            6) << QStringLiteral("not valid UTF-8");
        QTest::newRow("paragraph separator") << QByteArray("a\xE2\x80\xA9"
                                                           "b")
                                             << QStringLiteral("paragraph separator (U+2029)");
        QTest::newRow("reserved character") << QByteArray("a\xEF\xB7\x90"
                                                          "b")
                                            << QStringLiteral("reserved character (U+FDD0)");
    }

    // Bytes the view cannot give back exactly make the file read-only, with a
    // reason, and such a file is never written.
    void readOnly()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = freshPath();
        QVERIFY(TestFiles::write(path, bytes));
        const LoadedText loaded = TextFileCodec::load(path);
        QVERIFY(!loaded.editable);
        QVERIFY2(loaded.readOnlyReason.contains(reason), qPrintable(loaded.readOnlyReason));
        QVERIFY(loaded.readOnlyReason.endsWith(QStringLiteral("so it is shown read-only.")));
        QVERIFY(!loaded.text.isEmpty());
        QVERIFY(!loaded.text.contains(u'\r'));

        const Untouched before = stampOf(path);
        TextFileLink link;
        link.link(path, loaded);
        QCOMPARE(link.write(loaded.text + QStringLiteral("x")), TextFileLink::WriteResult::NotWritable);
        QVERIFY(stampOf(path) == before);
        QCOMPARE(TestFiles::read(path), bytes);
    }

    // A file above the limit is read only as far as the limit and shown read-only.
    void oversize()
    {
        const QString path = freshPath();
        const QByteArray line("0123456789abcdé\n");
        QVERIFY(TestFiles::write(path, line.repeated(2000)));
        const qint64 limit = 17 * 58 + 15; // cuts "é" in two
        QCOMPARE(line.repeated(2000).at(limit - 1), '\xC3');

        const LoadedText loaded = TextFileCodec::load(path, limit);
        QVERIFY(!loaded.editable);
        QVERIFY2(loaded.readOnlyReason.startsWith(QStringLiteral("This file is too large to edit here (")),
            qPrintable(loaded.readOnlyReason));
        QCOMPARE(loaded.text, QString::fromUtf8(line.repeated(2000).left(limit - 1)));
        QCOMPARE(loaded.identity.size, line.size() * 2000);

        // At the limit exactly it is still whole and editable.
        const QString atLimit = freshPath();
        QVERIFY(TestFiles::write(atLimit, QByteArray(int(limit), 'a')));
        QVERIFY(TextFileCodec::load(atLimit, limit).editable);
    }

    void unreadable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << QStringLiteral("gone.css");
        QTest::newRow("folder") << QStringLiteral("folder.css");
    }

    // Something that cannot be read as a file shows nothing, read-only.
    void unreadable()
    {
        QFETCH(QString, name);
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder.css")));
        const LoadedText loaded = TextFileCodec::load(m_dir.filePath(name));
        QVERIFY(!loaded.editable);
        QVERIFY(loaded.text.isEmpty());
        QVERIFY2(loaded.readOnlyReason.startsWith(QStringLiteral("This file could not be read (")),
            qPrintable(loaded.readOnlyReason));
    }

    // Every character is either refused at load or given back unchanged by a
    // real text view; and only the few the view really changes are refused.
    void viewKeepsEveryAcceptedCharacter()
    {
        QString all;
        QList<char32_t> refused;
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            if ((c >= 0xD800 && c <= 0xDFFF) || c == '\n' || c == '\r')
                continue;
            if (QChar::requiresSurrogates(c)) {
                all += QChar(QChar::highSurrogate(c));
                all += QChar(QChar::lowSurrogate(c));
            } else if (TextFileCodec::viewChanges(QChar(char16_t(c)))) {
                refused.append(c);
                continue;
            } else {
                all += QChar(char16_t(c));
            }
            all += u'x';
        }
        QCOMPARE(refused, (QList<char32_t> { 0x2029, 0xFDD0, 0xFDD1 }));

        TextView view;
        view.setPlainText(all);
        const QString back = view.text();
        QCOMPARE(back.size(), all.size());
        QVERIFY(back == all);

        for (const char32_t c : std::as_const(refused)) {
            const QString one = QStringLiteral("a") + QChar(char16_t(c)) + QStringLiteral("b");
            view.setPlainText(one);
            QVERIFY2(view.text() != one, qPrintable(QString::number(c, 16)));
        }
    }

    // Text that no encoding of the file can hold is refused, not mangled.
    void encodeRefusesLoneSurrogate()
    {
        LoadedText format;
        format.encoding = TextEncoding::Utf8;
        bool ok = true;
        TextFileCodec::encode(QStringLiteral("a") + QChar(0xD800), format, &ok);
        QVERIFY(!ok);
        TextFileCodec::encode(QStringLiteral("a\r\nb"), format, &ok);
        QVERIFY(ok);
        format.lineEnd = LineEnd::CRLF;
        QCOMPARE(TextFileCodec::encode(QStringLiteral("a\r\nb\rc\n"), format), QByteArray("a\r\nb\r\nc\r\n"));
    }

    void saveKeepsPermissions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0640") << 0640;
        QTest::newRow("0755") << 0755;
        QTest::newRow("0600") << 0600;
        QTest::newRow("0444") << 0444;
    }

    void saveKeepsPermissions()
    {
        QFETCH(int, mode);
        const QString path = freshPath();
        QVERIFY(TestFiles::write(path, "old\n"));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        const ino_t oldInode = statOf(path).st_ino;

        QString error;
        QVERIFY2(TextFileCodec::save(path, "new text\n", &error), qPrintable(error));
        QCOMPARE(TestFiles::read(path), QByteArray("new text\n"));
        QCOMPARE(int(statOf(path).st_mode & 07777), mode);
        // Replaced, not rewritten in place: a reader never sees half a file.
        QVERIFY(statOf(path).st_ino != oldInode);
        QCOMPARE(QDir(m_dir.path()).entryList({ QStringLiteral("*.css.*") }, QDir::Files | QDir::Hidden),
            QStringList());
    }

    // A linked file's target is written; the link itself stays a link.
    void saveThroughSymbolicLink()
    {
        const QString target = freshPath();
        const QString link = freshPath();
        QVERIFY(TestFiles::write(target, "old\n"));
        QVERIFY(QFile::link(target, link));
        QVERIFY(TextFileCodec::save(link, "new\n"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(TestFiles::read(target), QByteArray("new\n"));
    }

    // A path whose folder is really a file cannot be written; the reason
    // names the path.
    void saveFailsWithoutFolder()
    {
        const QString notAFolder = freshPath(QStringLiteral(".txt"));
        QVERIFY(TestFiles::write(notAFolder, "I am a file\n"));
        const QString path = notAFolder + QStringLiteral("/style.css");
        QString error;
        QVERIFY(!TextFileCodec::save(path, "text", &error));
        QVERIFY2(error.startsWith(QDir::toNativeSeparators(path) + QStringLiteral(" could not be saved: ")),
            qPrintable(error));
        QVERIFY(error.size() > path.size() + 22);
        QCOMPARE(TestFiles::read(notAFolder), QByteArray("I am a file\n"));
    }

    // A write that fails half-way (the file size limit of the process, which
    // holds even for root) leaves the original exactly as it was and no
    // temporary file behind.
    void saveFailsHalfWay()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("main.css"));
        const QByteArray original = QByteArray("body { color: red; }\n").repeated(10);
        QVERIFY(TestFiles::write(path, original));
        const Untouched before = stampOf(path);

        struct rlimit saved {
        };
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 4096;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        const bool saved64k = TextFileCodec::save(path, QByteArray(64 * 1024, 'x'), &error);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!saved64k);
        QVERIFY2(error.startsWith(QDir::toNativeSeparators(path) + QStringLiteral(" could not be saved: ")),
            qPrintable(error));
        // The system's own reason, never "Unknown error".
        QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(error));
        QCOMPARE(TestFiles::read(path), original);
        QVERIFY(stampOf(path) == before);
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { QStringLiteral("main.css") });
    }

    void externalChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<TextFileLink::DiskState>("state");
        using State = TextFileLink::DiskState;
        QTest::newRow("untouched") << QStringLiteral("none") << State::Unchanged;
        QTest::newRow("touched only") << QStringLiteral("touch") << State::Unchanged;
        QTest::newRow("rewritten longer") << QStringLiteral("append") << State::Changed;
        QTest::newRow("replaced, same size and time") << QStringLiteral("replace") << State::Changed;
        QTest::newRow("rewritten in place, same size and time")
            << QStringLiteral("rewrite") << State::Changed;
        QTest::newRow("deleted") << QStringLiteral("delete") << State::Missing;
    }

    // A change by another program is seen, and an edit is not written over it
    // unless the caller says so. A file that is gone is never made again
    // under its old name, whatever the caller says.
    void externalChange()
    {
        QFETCH(QString, change);
        QFETCH(TextFileLink::DiskState, state);
        const QString path = freshPath();
        QVERIFY(TestFiles::write(path, "a { }\n"));
        TextFileLink link;
        link.link(path, TextFileCodec::load(path));
        QVERIFY(link.isEditable());
        const auto stamp = std::filesystem::last_write_time(fsPath(path));

        if (change == QLatin1String("touch")) {
            std::filesystem::last_write_time(fsPath(path), stamp + std::chrono::seconds(5));
        } else if (change == QLatin1String("append")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            file.write("b { }\n");
        } else if (change == QLatin1String("replace")) {
            // As editors save: a new file renamed over the old one.
            const QString other = path + QStringLiteral(".new");
            QVERIFY(TestFiles::write(other, "b { }\n"));
            std::filesystem::last_write_time(fsPath(other), stamp);
            QVERIFY(
                std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
        } else if (change == QLatin1String("rewrite")) {
            QVERIFY(TestFiles::write(path, "b { }\n"));
            std::filesystem::last_write_time(fsPath(path), stamp);
        } else if (change == QLatin1String("delete")) {
            QVERIFY(QFile::remove(path));
        }

        QCOMPARE(link.diskState(), state);
        const QByteArray onDisk = TestFiles::read(path);
        const TextFileLink::WriteResult refused = link.write(QStringLiteral("mine { }\n"));
        if (state == TextFileLink::DiskState::Unchanged) {
            QCOMPARE(refused, TextFileLink::WriteResult::Written);
        } else if (state == TextFileLink::DiskState::Missing) {
            QCOMPARE(refused, TextFileLink::WriteResult::ChangedOnDisk);
            QCOMPARE(link.write(QStringLiteral("mine { }\n"), nullptr, TextFileLink::Overwrite::Yes),
                TextFileLink::WriteResult::ChangedOnDisk);
            QVERIFY(!QFile::exists(path));
            return;
        } else {
            QCOMPARE(refused, TextFileLink::WriteResult::ChangedOnDisk);
            QCOMPARE(TestFiles::read(path), onDisk);
            QCOMPARE(link.write(QStringLiteral("mine { }\n"), nullptr, TextFileLink::Overwrite::Yes),
                TextFileLink::WriteResult::Written);
        }
        QCOMPARE(TestFiles::read(path), QByteArray("mine { }\n"));
        // Its own write is no outside change.
        QCOMPARE(link.diskState(), TextFileLink::DiskState::Unchanged);
    }

    // A file changed long after loading is told by its stamp alone.
    void externalChangeOfOldFile()
    {
        const QString path = freshPath();
        QVERIFY(TestFiles::write(path, "a { }\n"));
        const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
        std::filesystem::last_write_time(fsPath(path), old);
        TextFileLink link;
        link.link(path, TextFileCodec::load(path));
        QVERIFY(!link.identity().recentWhenRecorded);
        QCOMPARE(link.diskState(), TextFileLink::DiskState::Unchanged);
        QVERIFY(TestFiles::write(path, "b { }\n"));
        QCOMPARE(link.diskState(), TextFileLink::DiskState::Changed);
        link.unlink();
        QVERIFY(!link.isLinked());
        QCOMPARE(link.write(QStringLiteral("x")), TextFileLink::WriteResult::NotWritable);
    }
    // Another program flips a design's style sheet between the file and a
    // link to a file outside the design that is the same file (a hard link,
    // so nothing looks changed): however the write-backs meet the flips,
    // nothing is ever made or written in the folder outside.
    void writeBackNeverLeavesTheDesign()
    {
        const QString design = m_dir.path() + QStringLiteral("/Race.svxDesign");
        const QString away = m_dir.path() + QStringLiteral("/away");
        QVERIFY(TestFiles::write(away + QStringLiteral("/target.css"), "a { color: red; }\n"));
        const QByteArray target = QFile::encodeName(away + QStringLiteral("/target.css"));
        const QByteArray sheet = QFile::encodeName(design + QStringLiteral("/main.css"));
        QVERIFY(QDir().mkpath(design));
        QVERIFY(::link(target.constData(), sheet.constData()) == 0);
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(away).constData(),
                    IN_CREATE | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE)
            >= 0);
        std::atomic<bool> stop { false };
        std::thread flipper([&] {
            const QByteArray aside = sheet + ".flip";
            while (!stop) {
                ::unlink(aside.constData());
                if (::symlink(target.constData(), aside.constData()) == 0)
                    ::rename(aside.constData(), sheet.constData());
                ::unlink(aside.constData());
                if (::link(target.constData(), aside.constData()) == 0)
                    ::rename(aside.constData(), sheet.constData());
            }
        });
        int written = 0;
        for (int round = 0; round < 300; ++round) {
            TextFileLink link;
            link.link(QFile::decodeName(sheet), TextFileCodec::load(QFile::decodeName(sheet)));
            if (link.write(QStringLiteral("b { color: blue; } /* %1 */\n").arg(round), nullptr,
                    TextFileLink::Overwrite::Yes)
                == TextFileLink::WriteResult::Written)
                ++written;
        }
        stop = true;
        flipper.join();
        QByteArray events(64 * 1024, Qt::Uninitialized);
        const ssize_t got = ::read(watch, events.data(), size_t(events.size()));
        ::close(watch);
        QVERIFY(written > 0);
        QCOMPARE(got, ssize_t(-1)); // nothing happened there
        QCOMPARE(TestFiles::read(QFile::decodeName(target)), QByteArray("a { color: red; }\n"));
        QCOMPARE(QDir(away).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList { QStringLiteral("target.css") });
    }
};

QTEST_MAIN(TextFileCodecTest)
#include "tst_textfilecodec.moc"
