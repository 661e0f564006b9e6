#pragma once

#include "textview/rules/TokenKind.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>

#include <vector>

// A language's colouring is a table of states; each state has a kind for the
// text no rule matches and an ordered list of rules. A rule that matches gives
// its text a kind and may pop the state, replace it (goTo) and push another.
// A state pushed with an exit (a <style> body ends at "</style") is left as
// soon as the exit appears, whatever state it is in by then, as a browser does.
//
// The tables are plain data (see Languages.cpp): a new language is a table.
namespace grammar {

enum class MatchType : quint8 {
    Literal, // text, optionally ignoring case, optionally only before a letter or at a word's end
    Word, // a name: optional prefix, then name characters; optionally only the listed keywords
    Function, // a name directly followed by "("; the name only
    Number, // digits, a decimal point, an exponent, a unit or a hexadecimal form
    HexColour, // "#" and 3, 4, 6 or 8 hexadecimal digits
    Entity, // &name; &#123; &#x1F;
    Escape, // a backslash and the character after it
    OneOf, // one of the characters in text
    Regex, // a JavaScript regular expression literal closed on the same line
};

enum class NameChars : quint8 {
    Css, // letters, digits, "-", "_" and any non-ASCII character
    Script, // letters, digits, "_", "$" and any non-ASCII character
    Markup, // letters, digits, "-", "_", ":", "."
};

struct Match {
    MatchType type = MatchType::Literal;
    const char *text = ""; // literal text, word prefix, keywords (space separated) or characters
    bool ignoreCase = false;
    bool beforeLetter = false; // a literal only when a letter follows
    bool wordEnd = false; // a literal only when no name character follows
    NameChars chars = NameChars::Css;
    const char *keywords = nullptr; // for Word: only these words
};

struct RuleDef {
    Match match;
    TokenKind kind = TokenKind::Plain;
    bool pop = false;
    const char *goTo = nullptr; // replaces the current state
    const char *push = nullptr; // "css:rules" names a state of another table
    const char *exit = nullptr; // for push: the text that ends the pushed state
};

struct StateDef {
    const char *name;
    TokenKind kind;
    std::vector<RuleDef> rules;
    bool endsAtLineEnd = false; // strings and line comments stop at a line end
};

struct LanguageTable {
    const char *name;
    std::vector<StateDef> states; // the first is where a document starts
};

struct Span {
    int start;
    int length;
    TokenKind kind;
    friend bool operator==(const Span &, const Span &) = default;
};

// A table, and the tables it embeds, turned into something quick to run.
class Grammar
{
public:
    // tables[0] is the language; the others are those its states push into.
    explicit Grammar(const std::vector<const LanguageTable *> &tables);

    struct Rule {
        MatchType type;
        QString text;
        bool ignoreCase;
        bool beforeLetter;
        bool wordEnd;
        NameChars chars;
        QSet<QString> keywords;
        int longestKeyword; // a longer name is none of them
        TokenKind kind;
        bool pop;
        int goTo; // -1: none
        int push; // -1: none
        int exit; // index into exits(), -1: none
    };
    struct State {
        TokenKind kind;
        bool endsAtLineEnd;
        std::vector<std::vector<int>> candidates; // rules by first character, for ASCII
        std::vector<int> nonAsciiCandidates;
        bool interesting[128];
    };

    const std::vector<Rule> &rules() const { return m_rules; }
    const std::vector<State> &states() const { return m_states; }
    const QStringList &exits() const { return m_exits; }
    int stateIndex(const QString &qualifiedName) const { return m_stateIndex.value(qualifiedName, -1); }

private:
    std::vector<Rule> m_rules;
    std::vector<State> m_states;
    QStringList m_exits;
    QHash<QString, int> m_stateIndex;
};

// Runs a grammar over lines. A line starts in the state the line above ended
// in; states are numbered per Lexer (a number stands for a stack of states),
// so the numbers are kept in the text blocks as their user state.
class Lexer
{
public:
    explicit Lexer(const Grammar &grammar);

    int initialState() const { return 0; }
    // Lexes one line; spans (merged where the kind does not change) are added
    // to spans when it is not null. Returns the state at the line's end.
    // A line longer than longestColouredLine is one plain span and leaves the
    // state as it found it: colouring it could hold the window too long.
    int lexLine(QStringView line, int startState, std::vector<Span> *spans);

    static constexpr int longestColouredLine = 100'000;

    // Characters read by the rules since the lexer was made; work grows with
    // the length of the lines, never with its square.
    qint64 charactersRead() const { return m_read; }

    // The kind that text outside any rule has at the end of a line in state.
    TokenKind kindOf(int state) const;

private:
    struct Frame {
        quint16 state;
        qint16 exit; // the exit in force, -1: none
        bool ownsExit; // pushed with that exit
        friend bool operator==(const Frame &, const Frame &) = default;
    };
    using Stack = std::vector<Frame>;

    // Where a regular expression literal opened at each position of a line
    // closes, worked out once per line from its end: scanning afresh for
    // every "/" that may open one would read the rest of the line each time.
    class RegexCloses
    {
    public:
        void forget() { m_ready = false; }
        // The closing "/" of a pattern whose body starts at pos, or -1.
        int closeFrom(QStringView line, int pos, qint64 *read);

    private:
        bool m_ready = false;
        std::vector<int> m_outside; // starting outside a [...] class
        std::vector<int> m_inClass; // starting inside one
    };

    int intern(const Stack &stack);
    int match(const Grammar::Rule &rule, QStringView line, int pos);
    void apply(const Grammar::Rule &rule, Stack &stack) const;

    const Grammar &m_grammar;
    std::vector<Stack> m_stacks;
    QHash<QByteArray, int> m_ids;
    RegexCloses m_regexCloses;
    qint64 m_read = 0;
};

} // namespace grammar
