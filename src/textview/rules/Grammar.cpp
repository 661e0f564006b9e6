/*
 * Compiles language tables into a Grammar whose states file their rules by first character, and
 * runs it over one line at a time in a Lexer. The Grammar constructor first numbers every state of
 * every table as "table:state". It then resolves each rule's goTo and push names to those numbers
 * and files the rule under the characters it can start with. Lexer::lexLine skips runs that no
 * rule can start, tries the candidate rules elsewhere in table order, and applies the first match
 * to a stack of frames. At the line's end intern turns that stack into a small number, and the
 * next line starts from it.
 */
#include "textview/rules/Grammar.h"

#include <QStringList>

namespace grammar {

namespace {

// Deeper nesting than this is not followed: a crafted file cannot make the
// number of states grow without bound.
constexpr size_t maximumDepth = 24;

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return isDigit(c) || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// Every set takes ASCII letters, digits and "_" plus its own extras; any character from U+0080 up
// is a name character in all three sets, Markup included.
bool isNameChar(QChar c, NameChars chars)
{
    const char16_t u = c.unicode();
    if (isAsciiLetter(c) || isDigit(c) || u == '_')
        return true;
    switch (chars) {
    case NameChars::Css:
        return u == '-' || u >= 0x80;
    case NameChars::Script:
        return u == '$' || u >= 0x80;
    case NameChars::Markup:
        return u == '-' || u == ':' || u == '.' || u >= 0x80;
    }
    return false;
}

bool isNameStart(QChar c, NameChars chars)
{
    // No name starts with a digit, and no markup name with "-" or "."; in "a < b" the space after
    // "<" starts no name, so no tag is read.
    return isNameChar(c, chars) && !isDigit(c) && !(chars == NameChars::Markup && (c == u'-' || c == u'.'));
}

bool startsWith(QStringView line, int pos, const QString &text, bool ignoreCase)
{
    if (pos + text.size() > line.size())
        return false;
    return line.sliced(pos, text.size()).compare(text, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive)
        == 0;
}

// A name starting at pos (after any prefix), or 0.
int nameLength(QStringView line, int pos, NameChars chars)
{
    if (pos >= line.size() || !isNameStart(line[pos], chars))
        return 0;
    // A CSS name may start with "-", but not with "-" before a digit: in "-5px" no name is read,
    // the "-" takes the state's kind, and "5px" can then match as a number.
    if (chars == NameChars::Css && line[pos] == u'-' && pos + 1 < line.size() && isDigit(line[pos + 1]))
        return 0;
    int end = pos + 1;
    while (end < line.size() && isNameChar(line[end], chars))
        ++end;
    return end - pos;
}

// All characters from 128 up share nonAsciiCandidates and leave interesting alone; lexLine stops
// on any such character when that list is not empty. A rule files all its characters before the
// next rule is compiled, so a repeat can only be the last entry, and checking the back keeps each
// list free of duplicates and in table order.
void addCandidate(Grammar::State &state, char16_t c, int rule)
{
    if (c >= 128) {
        if (state.nonAsciiCandidates.empty() || state.nonAsciiCandidates.back() != rule)
            state.nonAsciiCandidates.push_back(rule);
        return;
    }
    std::vector<int> &list = state.candidates[c];
    if (list.empty() || list.back() != rule)
        list.push_back(rule);
    state.interesting[c] = true;
}

// With ignoreCase an ASCII letter is filed under both cases, so "url(" sits under "u" and "U";
// addCandidate drops the call that repeats the first.
void addLetterCase(Grammar::State &state, QChar c, bool ignoreCase, int rule)
{
    addCandidate(state, c.unicode(), rule);
    if (ignoreCase && isAsciiLetter(c)) {
        addCandidate(state, c.toLower().unicode(), rule);
        addCandidate(state, c.toUpper().unicode(), rule);
    }
}

void addNameStarts(Grammar::State &state, NameChars chars, int rule)
{
    for (char16_t c = 1; c < 128; ++c) {
        if (isNameStart(QChar(c), chars))
            addCandidate(state, c, rule);
    }
    addCandidate(state, 0x80, rule);
}

} // namespace

// Every name is numbered before any rule is built, because a rule may name a later state or one in
// another table. The numbers follow the same order as the push_back into m_states below, so a
// number is also that state's position. State 0, the first state of tables[0], is where a document
// starts.
Grammar::Grammar(const std::vector<const LanguageTable *> &tables)
{
    for (const LanguageTable *table : tables) {
        for (const StateDef &state : table->states)
            m_stateIndex.insert(QString::fromLatin1(table->name) + u':' + QLatin1String(state.name),
                int(m_stateIndex.size()));
    }
    // An unqualified name belongs to the rule's own table; a name with ":", such as "css:rules",
    // is looked up as given. A null name gives -1, meaning no move.
    auto resolve = [this](const LanguageTable *table, const char *name) {
        if (!name)
            return -1;
        const QString qualified = QString::fromLatin1(name);
        const int index = stateIndex(
            qualified.contains(u':') ? qualified : QString::fromLatin1(table->name) + u':' + qualified);
        Q_ASSERT_X(index >= 0, "Grammar", name);
        return index;
    };

    for (const LanguageTable *table : tables) {
        for (const StateDef &def : table->states) {
            State state;
            state.kind = def.kind;
            state.endsAtLineEnd = def.endsAtLineEnd;
            state.candidates.resize(128);
            std::fill(std::begin(state.interesting), std::end(state.interesting), false);
            for (const RuleDef &ruleDef : def.rules) {
                Rule rule;
                const Match &m = ruleDef.match;
                rule.type = m.type;
                rule.text = QString::fromUtf8(m.text);
                rule.ignoreCase = m.ignoreCase;
                rule.beforeLetter = m.beforeLetter;
                rule.wordEnd = m.wordEnd;
                rule.chars = m.chars;
                rule.longestKeyword = 0;
                if (m.keywords) {
                    const QStringList words = QString::fromUtf8(m.keywords).split(u' ', Qt::SkipEmptyParts);
                    for (const QString &word : words) {
                        rule.keywords.insert(m.ignoreCase ? word.toLower() : word);
                        rule.longestKeyword = std::max(rule.longestKeyword, int(word.size()));
                    }
                }
                rule.kind = ruleDef.kind;
                rule.pop = ruleDef.pop;
                rule.goTo = resolve(table, ruleDef.goTo);
                rule.push = resolve(table, ruleDef.push);
                rule.exit = -1;
                if (ruleDef.exit) {
                    m_exits.append(QString::fromUtf8(ruleDef.exit));
                    rule.exit = int(m_exits.size()) - 1;
                }
                const int index = int(m_rules.size());
                m_rules.push_back(rule);

                // At a position only the rules filed under its character are tried, so this filing
                // decides when each rule can run at all.
                switch (rule.type) {
                case MatchType::Literal:
                    addLetterCase(state, rule.text.at(0), rule.ignoreCase, index);
                    break;
                case MatchType::Word:
                    if (rule.text.isEmpty())
                        addNameStarts(state, rule.chars, index);
                    else
                        addLetterCase(state, rule.text.at(0), rule.ignoreCase, index);
                    break;
                case MatchType::Function:
                    addNameStarts(state, rule.chars, index);
                    break;
                case MatchType::Number:
                    for (char16_t c = '0'; c <= '9'; ++c)
                        addCandidate(state, c, index);
                    addCandidate(state, '.', index);
                    break;
                case MatchType::HexColour:
                    addCandidate(state, '#', index);
                    break;
                case MatchType::Entity:
                    addCandidate(state, '&', index);
                    break;
                case MatchType::Escape:
                    addCandidate(state, '\\', index);
                    break;
                case MatchType::OneOf:
                    for (const QChar c : std::as_const(rule.text))
                        addCandidate(state, c.unicode(), index);
                    break;
                case MatchType::Regex:
                    addCandidate(state, '/', index);
                    break;
                }
            }
            m_states.push_back(std::move(state));
        }
    }
}

// Interning the one-frame stack of state 0 first gives it the number 0, which initialState
// returns.
Lexer::Lexer(const Grammar &grammar)
    : m_grammar(grammar)
{
    intern({ Frame { 0, -1, false } });
}

TokenKind Lexer::kindOf(int state) const
{
    if (state < 0 || size_t(state) >= m_stacks.size())
        return TokenKind::Plain;
    return m_grammar.states()[m_stacks[size_t(state)].back().state].kind;
}

// Each frame becomes four bytes: the state's low and high byte, exit + 1 (no exit, -1, becomes 0)
// and ownsExit. Equal stacks give equal keys and so the same number, so two line-end states
// compare as integers. A new stack is numbered by its position in m_stacks, and a number keeps its
// stack for the lexer's life.
int Lexer::intern(const Stack &stack)
{
    QByteArray key;
    key.reserve(qsizetype(stack.size() * 4));
    for (const Frame &frame : stack) {
        key.append(char(frame.state & 0xff));
        key.append(char(frame.state >> 8));
        key.append(char(frame.exit + 1));
        key.append(char(frame.ownsExit));
    }
    const auto found = m_ids.constFind(key);
    if (found != m_ids.constEnd())
        return found.value();
    const int id = int(m_stacks.size());
    m_stacks.push_back(stack);
    m_ids.insert(key, id);
    return id;
}

// Returns the length matched at pos, or 0. m_read is charged with roughly what each case reads,
// even when it fails, so charactersRead measures work rather than matches.
int Lexer::match(const Grammar::Rule &rule, QStringView line, int pos)
{
    const int size = int(line.size());
    switch (rule.type) {
    case MatchType::Literal: {
        m_read += rule.text.size();
        if (!startsWith(line, pos, rule.text, rule.ignoreCase))
            return 0;
        const int end = pos + int(rule.text.size());
        if (rule.beforeLetter && (end >= size || !isAsciiLetter(line[end])))
            return 0;
        if (rule.wordEnd && end < size && isNameChar(line[end], rule.chars))
            return 0;
        return end - pos;
    }
    case MatchType::Word: {
        m_read += rule.text.size();
        if (!rule.text.isEmpty() && !startsWith(line, pos, rule.text, rule.ignoreCase))
            return 0;
        const int nameStart = pos + int(rule.text.size());
        const int name = nameLength(line, nameStart, rule.chars);
        m_read += name;
        if (name == 0)
            return 0;
        const int length = nameStart + name - pos;
        // The keyword test includes the prefix. With prefix "<" and ignoreCase, "<SCRIPT" is 7
        // long, lowercases to "<script" and matches. "<scripts" is 8, longer than longestKeyword
        // 7, so it fails before any string is built.
        if (!rule.keywords.isEmpty()) {
            if (length > rule.longestKeyword)
                return 0;
            const QString word = line.sliced(pos, length).toString();
            if (!rule.keywords.contains(rule.ignoreCase ? word.toLower() : word))
                return 0;
        }
        return length;
    }
    case MatchType::Function: {
        const int name = nameLength(line, pos, rule.chars);
        m_read += name;
        // The "(" must follow the name directly and is not part of the match. The name is
        // lowercased for the keyword lookup whatever ignoreCase says.
        if (name == 0 || pos + name >= size || line[pos + name] != u'(')
            return 0;
        if (!rule.keywords.isEmpty()
            && (name > rule.longestKeyword
                || !rule.keywords.contains(line.sliced(pos, name).toString().toLower())))
            return 0;
        return name;
    }
    case MatchType::Number: {
        // No number starts right after a script name character. A leading "." needs a digit after
        // it, so ".foo" is not a number.
        if (pos > 0 && isNameChar(line[pos - 1], NameChars::Script))
            return 0;
        if (line[pos] == u'.' && (pos + 1 >= size || !isDigit(line[pos + 1])))
            return 0;
        // The loop takes letters, digits, ".", "%" and "_", which covers units and hex forms. A
        // sign is taken only after "e" or "E", before a digit, in a number that began with a
        // digit. "1e-5" is read whole, while ".5e+3" stops at "+" and gives ".5e".
        int end = pos + 1;
        while (end < size) {
            const QChar c = line[end];
            if (isAsciiLetter(c) || isDigit(c) || c == u'.' || c == u'%' || c == u'_') {
                ++end;
            } else if ((c == u'+' || c == u'-') && (line[end - 1] == u'e' || line[end - 1] == u'E')
                && end + 1 < size && isDigit(line[end + 1]) && isDigit(line[pos])) {
                ++end;
            } else {
                break;
            }
        }
        m_read += end - pos;
        return end - pos;
    }
    case MatchType::HexColour: {
        // Past eight digits it is no colour, however many follow.
        const int limit = std::min(size, pos + 10);
        // At most nine digits are read. "#fff" has 3 digits and gives 4, and "#fffff" has 5 and
        // fails. "#fffex" finds 4 digits and then fails on the name character "x".
        int end = pos + 1;
        while (end < limit && isHexDigit(line[end]))
            ++end;
        m_read += end - pos;
        const int digits = end - pos - 1;
        if (digits != 3 && digits != 4 && digits != 6 && digits != 8)
            return 0;
        if (end < size && isNameChar(line[end], NameChars::Css))
            return 0;
        return end - pos;
    }
    case MatchType::Entity: {
        // No entity is longer than this: a long name is not read to its end.
        constexpr int longestEntity = 40;
        // near ends one character past the longest entity. A name that runs into the cut therefore
        // gives end - pos of 41 and is refused below, rather than passing as a shorter name.
        // "&amp;" finds ";" at 4 and returns 5; "&#;" and "&#x;" have no digits and fail.
        const QStringView near = line.first(std::min(size, pos + longestEntity + 1));
        const int nearSize = int(near.size());
        int end = pos + 1;
        if (end < nearSize && near[end] == u'#') {
            ++end;
            const bool hex = end < nearSize && (near[end] == u'x' || near[end] == u'X');
            if (hex)
                ++end;
            const int digitsStart = end;
            while (end < nearSize && (hex ? isHexDigit(near[end]) : isDigit(near[end])))
                ++end;
            if (end == digitsStart) {
                m_read += end - pos;
                return 0;
            }
        } else {
            const int name = nameLength(near, end, NameChars::Script);
            if (name == 0)
                return 0;
            end += name;
        }
        m_read += end - pos;
        if (end >= size || line[end] != u';' || end - pos > longestEntity)
            return 0;
        return end + 1 - pos;
    }
    case MatchType::Escape:
        // An escape always matches, taking only the backslash when it is the line's last
        // character.
        m_read += 2;
        return pos + 1 < size ? 2 : 1;
    case MatchType::OneOf:
        m_read += 1;
        return rule.text.contains(line[pos]) ? 1 : 0;
    case MatchType::Regex: {
        // A "/" followed by "/" or "*" opens a comment, and a final "/" opens nothing. Flags are
        // the ASCII letters after the closing "/". For "/a[/]b/g" at 0, the "/" inside the class
        // is skipped, the close is at 6, and the match is 8 long.
        if (pos + 1 >= size || line[pos + 1] == u'/' || line[pos + 1] == u'*')
            return 0;
        const int close = m_regexCloses.closeFrom(line, pos + 1, &m_read);
        if (close < 0)
            return 0;
        int end = close + 1;
        while (end < size && isAsciiLetter(line[end]))
            ++end;
        m_read += end - close;
        return end - pos;
    }
    }
    return 0;
}

// m_outside[i] is the first "/" that closes a pattern when reading starts at i outside a character
// class, m_inClass[i] the same when starting inside one, and -1 means none. Two spare slots keep
// at + 2 valid for a final backslash. The line is read and charged once, on the first call, and
// the arrays describe that line. That is why lexLine calls forget before each line.
int Lexer::RegexCloses::closeFrom(QStringView line, int pos, qint64 *read)
{
    const int size = int(line.size());
    if (!m_ready) {
        // From the end back: what follows each character is known before it.
        m_outside.assign(size_t(size) + 2, -1);
        m_inClass.assign(size_t(size) + 2, -1);
        for (int i = size - 1; i >= 0; --i) {
            const size_t at = size_t(i);
            // A backslash skips the next character in either mode. "[" enters a class, "]" inside
            // a class leaves it, and "/" closes only outside a class.
            switch (line[i].unicode()) {
            case u'\\':
                m_outside[at] = m_outside[at + 2];
                m_inClass[at] = m_inClass[at + 2];
                break;
            case u'[':
                m_outside[at] = m_inClass[at + 1];
                m_inClass[at] = m_inClass[at + 1];
                break;
            case u']':
                m_outside[at] = m_outside[at + 1];
                m_inClass[at] = m_outside[at + 1];
                break;
            case u'/':
                m_outside[at] = i;
                m_inClass[at] = m_inClass[at + 1];
                break;
            default:
                m_outside[at] = m_outside[at + 1];
                m_inClass[at] = m_inClass[at + 1];
                break;
            }
        }
        *read += size;
        m_ready = true;
    }
    return pos <= size ? m_outside[size_t(pos)] : -1;
}

// Pop, goTo and push run in that order, so goTo rewrites the frame left on top and a push lands
// above it. A rule never pops a frame that owns an exit; only its exit text does, so a stray "}"
// in embedded CSS cannot end the style block. A push without an exit copies the exit in force, so
// the exit still works from any depth. At maximumDepth the push is skipped, but the pop and goTo
// still apply.
void Lexer::apply(const Grammar::Rule &rule, Stack &stack) const
{
    if (rule.pop && stack.size() > 1 && !stack.back().ownsExit)
        stack.pop_back();
    if (rule.goTo >= 0)
        stack.back().state = quint16(rule.goTo);
    if (rule.push >= 0 && stack.size() < maximumDepth) {
        if (rule.exit >= 0)
            stack.push_back(Frame { quint16(rule.push), qint16(rule.exit), true });
        else
            stack.push_back(Frame { quint16(rule.push), stack.back().exit, false });
    }
}

int Lexer::lexLine(QStringView line, int startState, std::vector<Span> *spans)
{
    if (startState < 0 || size_t(startState) >= m_stacks.size())
        startState = initialState();
    if (line.size() > longestColouredLine) {
        if (spans)
            spans->push_back(Span { 0, int(line.size()), TokenKind::Plain });
        return startState;
    }
    m_regexCloses.forget();
    Stack stack = m_stacks[size_t(startState)];
    const std::vector<Grammar::State> &states = m_grammar.states();
    const std::vector<Grammar::Rule> &rules = m_grammar.rules();
    const int size = int(line.size());

    auto addSpan = [spans](int start, int length, TokenKind kind) {
        if (!spans || length <= 0)
            return;
        if (!spans->empty() && spans->back().kind == kind
            && spans->back().start + spans->back().length == start)
            spans->back().length += length;
        else
            spans->push_back(Span { start, length, kind });
    };

    int pos = 0;
    while (pos < size) {
        const Grammar::State &state = states[stack.back().state];
        const int exit = stack.back().exit;
        const QString *exitText = exit >= 0 ? &m_grammar.exits()[exit] : nullptr;
        const char16_t exitFirst = exitText ? exitText->at(0).unicode() : 0;

        // Text no rule can start in takes the state's kind without a look at the rules.
        const int runStart = pos;
        while (pos < size) {
            const char16_t c = line[pos].unicode();
            if (c == exitFirst && exitText)
                break;
            if (c < 128 ? state.interesting[c] : !state.nonAsciiCandidates.empty())
                break;
            ++pos;
        }
        m_read += pos - runStart;
        addSpan(runStart, pos - runStart, state.kind);
        if (pos >= size)
            break;

        // The exit is compared ignoring case and before any rule, whatever state the embedded
        // language is in. Frames are popped down to and including the owner. The exit text is not
        // consumed, so the outer markup's rules then read "</style>" as an end tag.
        if (exitText && line[pos] == exitFirst) {
            m_read += exitText->size();
            if (startsWith(line, pos, *exitText, true)) {
                while (stack.size() > 1) {
                    const bool owner = stack.back().ownsExit;
                    stack.pop_back();
                    if (owner)
                        break;
                }
                continue;
            }
        }

        const char16_t c = line[pos].unicode();
        // The first candidate with a nonzero length wins. When none matches, one character takes
        // the state's kind, so pos always advances.
        const std::vector<int> &candidates = c < 128 ? state.candidates[c] : state.nonAsciiCandidates;
        bool matched = false;
        for (const int index : candidates) {
            const Grammar::Rule &rule = rules[size_t(index)];
            const int length = match(rule, line, pos);
            if (length <= 0)
                continue;
            addSpan(pos, length, rule.kind);
            apply(rule, stack);
            pos += length;
            matched = true;
            break;
        }
        if (!matched) {
            addSpan(pos, 1, state.kind);
            ++pos;
        }
    }

    const bool continued = size > 0 && line[size - 1] == u'\\';
    while (stack.size() > 1 && !stack.back().ownsExit && states[stack.back().state].endsAtLineEnd) {
        if (continued && states[stack.back().state].kind == TokenKind::String)
            break;
        stack.pop_back();
    }
    return intern(stack);
}

} // namespace grammar
