/*
 * Wraps Hunspell when the build defines KESTRELBOX_HAVE_HUNSPELL; otherwise every word counts as
 * correct and no suggestions are given. The constructor keeps a dictionary only if it is in UTF-8
 * or Latin-1, and each word is encoded to match before a lookup. Results of isCorrect() are cached
 * per word. systemSpellChecker() puts off finding and loading the system locale's dictionary until
 * the first check.
 */
#include "textview/HunspellSpellChecker.h"

#include "textview/DeferredSpellChecker.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#ifdef KESTRELBOX_HAVE_HUNSPELL
#include <hunspell/hunspell.hxx>
#else
// An empty class gives the unique_ptr member a complete type, so the header compiles unchanged
// without the library.
class Hunspell
{
};
#endif

HunspellSpellChecker::HunspellSpellChecker(const QString &affixPath, const QString &dictionaryPath)
{
#ifdef KESTRELBOX_HAVE_HUNSPELL
    // Unless both files exist as regular files, m_hunspell stays null and isReady() is false.
    if (!QFileInfo(affixPath).isFile() || !QFileInfo(dictionaryPath).isFile())
        return;
    m_hunspell = std::make_unique<Hunspell>(
        QFile::encodeName(affixPath).constData(), QFile::encodeName(dictionaryPath).constData());
    const QString encoding = QString::fromStdString(m_hunspell->get_dict_encoding()).toUpper();
    // A dictionary that names no encoding is read as UTF-8.
    m_utf8 = encoding.isEmpty() || encoding == QLatin1String("UTF-8");
    // Dictionaries in other one-byte encodings than Latin-1 are not read.
    if (!m_utf8 && encoding != QLatin1String("ISO8859-1") && encoding != QLatin1String("ISO-8859-1"))
        m_hunspell.reset();
#else
    Q_UNUSED(affixPath);
    Q_UNUSED(dictionaryPath);
#endif
}

// Defined here, where Hunspell is a complete type, because the unique_ptr member needs that to
// destroy it.
HunspellSpellChecker::~HunspellSpellChecker() = default;

QString HunspellSpellChecker::findDictionary(const QString &localeName)
{
    QStringList folders;
    // Each data folder, such as "/usr/share", adds three candidate folders.
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        folders << data + QStringLiteral("/hunspell") << data + QStringLiteral("/myspell")
                << data + QStringLiteral("/myspell/dicts");
    }
    // "en_US" gives "en"; a name without '_' gives itself, so both passes then look for the same
    // name.
    const QString language = localeName.section(u'_', 0, 0);
    // The exact locale is tried in every folder before the bare language, and the first complete
    // pair found wins.
    for (const QString &name : { localeName, language }) {
        for (const QString &folder : std::as_const(folders)) {
            const QString base = folder + u'/' + name;
            if (QFileInfo(base + QStringLiteral(".aff")).isFile()
                && QFileInfo(base + QStringLiteral(".dic")).isFile())
                return base;
        }
    }
    // Any dictionary of the language ("en_GB" for a user in "en_AU").
    for (const QString &folder : std::as_const(folders)) {
        const QStringList found
            = QDir(folder).entryList({ language + QStringLiteral("_*.dic") }, QDir::Files);
        for (const QString &dic : found) {
            // chopped(4) drops ".dic", so "en_GB.dic" gives the base folder + "/en_GB".
            const QString base = folder + u'/' + dic.chopped(4);
            if (QFileInfo(base + QStringLiteral(".aff")).isFile())
                return base;
        }
    }
    return {};
}

bool HunspellSpellChecker::isReady() const
{
    return m_hunspell != nullptr;
}

QByteArray HunspellSpellChecker::encode(const QString &word, bool *ok) const
{
    *ok = true;
    if (m_utf8)
        return word.toUtf8();
    for (const QChar c : word) {
        // Latin-1 cannot hold a character above 0xff, so the word is marked as not encodable
        // rather than checked in a mangled form.
        if (c.unicode() > 0xff)
            *ok = false;
    }
    return word.toLatin1();
}

bool HunspellSpellChecker::isCorrect(const QString &word) const
{
#ifdef KESTRELBOX_HAVE_HUNSPELL
    if (!m_hunspell)
        return true;
    const auto known = m_known.constFind(word);
    if (known != m_known.constEnd())
        return known.value();
    bool ok = false;
    const QByteArray bytes = encode(word, &ok);
    // A word the dictionary's encoding cannot hold is reported as correct.
    const bool correct = !ok || m_hunspell->spell(bytes.toStdString());
    // The whole cache is dropped once it passes 100000 words, which keeps its memory bounded.
    if (m_known.size() > 100000)
        m_known.clear();
    m_known.insert(word, correct);
    return correct;
#else
    Q_UNUSED(word);
    return true;
#endif
}

QStringList HunspellSpellChecker::suggestions(const QString &word) const
{
    QStringList result;
#ifdef KESTRELBOX_HAVE_HUNSPELL
    if (!m_hunspell)
        return result;
    bool ok = false;
    const QByteArray bytes = encode(word, &ok);
    if (!ok)
        return result;
    for (const std::string &suggestion : m_hunspell->suggest(bytes.toStdString())) {
        const QByteArray raw = QByteArray::fromStdString(suggestion);
        result.append(m_utf8 ? QString::fromUtf8(raw) : QString::fromLatin1(raw));
        // At most eight suggestions are returned.
        if (result.size() == 8)
            break;
    }
#else
    Q_UNUSED(word);
#endif
    return result;
}

std::unique_ptr<SpellChecker> systemSpellChecker()
{
    // Returns at once; finding and loading the dictionary happen only when DeferredSpellChecker
    // first needs a checker.
    return std::make_unique<DeferredSpellChecker>([]() -> std::unique_ptr<SpellChecker> {
        const QString base = HunspellSpellChecker::findDictionary(QLocale::system().name());
        if (base.isEmpty())
            return nullptr;
        return std::make_unique<HunspellSpellChecker>(
            base + QStringLiteral(".aff"), base + QStringLiteral(".dic"));
    });
}
