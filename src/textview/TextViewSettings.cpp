#include "textview/TextViewSettings.h"

#include "platform/Paths.h"
#include "platform/rules/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

struct Key {
    const char *name;
    bool TextViewSettings::*value;
};

const Key keys[] = {
    { "syntax-colouring", &TextViewSettings::syntaxColouring },
    { "line-numbers", &TextViewSettings::lineNumbers },
    { "spell-checking", &TextViewSettings::spellChecking },
    { "page-view", &TextViewSettings::showPage },
};

} // namespace

QString TextViewSettings::defaultPath()
{
    return Paths::preferencesFolder() + QStringLiteral("/Kestrelbox Text View");
}

TextViewSettings TextViewSettings::load(const QString &path)
{
    TextViewSettings settings;
    QFile file(path);
    // A settings file is small; anything else there is not ours to read.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return settings;
    const QByteArray content = file.read(64 * 1024);
    for (const QByteArray &line : content.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray name = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        for (const Key &key : keys) {
            if (name != key.name)
                continue;
            if (value == "on")
                settings.*key.value = true;
            else if (value == "off")
                settings.*key.value = false;
        }
    }
    return settings;
}

bool TextViewSettings::save(const QString &path, QString *error) const
{
    QByteArray content;
    for (const Key &key : keys)
        content += QByteArray(key.name) + '=' + (this->*key.value ? "on" : "off") + '\n';
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeFileAtomically(path, content, error);
}
