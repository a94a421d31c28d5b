// lrgen: builds the procedure language's lexer automaton and LR parse table
// from its grammar file and writes both as table blobs.
//
//   lrgen GRAMMAR OUTDIR
//
// writes OUTDIR/lexer_table.blob and OUTDIR/parse_table.blob (compressed,
// 'C' form) and OUTDIR/lexer_table_plain.blob and OUTDIR/parse_table_plain.blob
// (the same data, 'U' form, which the tests compare with the decoded tables),
// and OUTDIR/conflicts.txt, every conflict that operator precedence settled.
//
// The lexer automaton is the subset construction over the token patterns.
// The parse table is LALR(1), states merged by core while they are built;
// operator precedence settles shift/reduce conflicts. If a conflict is left,
// the table is rebuilt as canonical LR(1); a conflict that survives that is
// printed and fails the build.
//
// Blob layouts (integers 32-bit little-endian):
//   'C', data size, compressed size, zlib stream   or   'U', data
//   lexer data: states N, accepting M, M x (state, token id, skip flag),
//               N x 256 next states (-1 = none)
//   parse data: terminals T, T token ids, columns C, rows R, nonterminals K,
//               R x C cells: presence byte, then when present 28 bytes:
//               next state, accept, reduce, 2 pad, production, left side,
//               right-hand-side length, 8 zero bytes
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Errors raised here travel as an exception up to main, which prints them behind the grammar path
// and returns 1, so helpers need no error codes. The noreturn mark lets a branch end with this
// call; the token branch of ReadGrammar relies on that, because its fragment is set only on the
// branches that carry on.
[[noreturn]] void Fail(const std::string& text) { throw std::runtime_error(text); }

// ---------------------------------------------------------------- reading

struct Statement {
    // Number of the statement's first line. Errors in a statement that runs over several lines are
    // reported against this line.
    int line = 0;
    std::vector<std::string> words;
};

bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Splits one statement into words: names and numbers, "quoted" and i"quoted"
// texts (kept with their quotes), [classes], "->", and single punctuation.
std::vector<std::string> SplitWords(const std::string& text, int line) {
    std::vector<std::string> words;
    size_t i = 0;
    // Built only when an error is reported, so the normal path makes no strings for it.
    auto where = [&] { return " (line " + std::to_string(line) + ")"; };
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // Blanks only separate words. Inside quotes and classes they are kept, because those
            // branches consume their whole text themselves.
            ++i;
        } else if (c == '"' || (c == 'i' && i + 1 < text.size() && text[i + 1] == '"')) {
            // This branch has to come before the word branch, since 'i' is a word character too. A
            // name such as if still reaches the word branch, because its second character is not a
            // quote.
            size_t start = i;
            i += (c == 'i') ? 2 : 1;
            while (i < text.size() && text[i] != '"') i += (text[i] == '\\') ? 2 : 1;
            // An escape steps over two characters, so a backslash at the very end can carry i past
            // the size. The test is therefore >= and not ==.
            if (i >= text.size()) Fail("unterminated text" + where());
            // The increment inside the call moves i past the closing quote and puts that quote
            // into the word. For "ab" at position 0, i stands at 3, becomes 4, and four characters
            // are taken.
            words.push_back(text.substr(start, ++i - start));
        } else if (c == '[') {
            size_t start = i++;
            while (i < text.size() && text[i] != ']') i += (text[i] == '\\') ? 2 : 1;
            if (i >= text.size()) Fail("unterminated class" + where());
            words.push_back(text.substr(start, ++i - start));
        } else if (IsWordChar(c) || c == '%') {
            // The first character is taken without a test so that '%' can open a word such as
            // %prec. A '%' further on ends the word, because IsWordChar does not accept it.
            size_t start = i++;
            while (i < text.size() && IsWordChar(text[i])) ++i;
            words.push_back(text.substr(start, i - start));
        } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '>') {
            words.push_back("->");
            i += 2;
        } else {
            words.push_back(std::string(1, c));
            ++i;
        }
    }
    return words;
}

// Joins physical lines into statements: a line starting in the first column opens one, and a line
// starting with a blank or tab continues it. Joining before splitting lets a rule or pattern span
// lines, though a quoted text or class is also joined across the break with a blank added.
std::vector<Statement> ReadStatements(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot open " + path);
    std::vector<Statement> statements;
    std::string lineText;
    int line = 0;
    std::string pending;
    int pendingLine = 0;
    // Closes the statement collected so far. It runs when the next one starts and once more after
    // the loop, without which the last statement of the file would be lost.
    auto flush = [&] {
        if (!pending.empty()) statements.push_back({pendingLine, SplitWords(pending, pendingLine)});
        pending.clear();
    };
    while (std::getline(in, lineText)) {
        ++line;
        // The file is opened in binary mode, so a CR LF line ending can leave its CR here on any
        // platform.
        if (!lineText.empty() && lineText.back() == '\r') lineText.pop_back();
        // Blank lines and lines with '#' in the first column are dropped without closing the
        // pending statement, so a continuation may follow them. A '#' further along a line is
        // ordinary text.
        if (lineText.empty() || lineText[0] == '#') continue;
        if (lineText[0] == ' ' || lineText[0] == '\t') {
            if (pending.empty()) Fail("continuation without a statement (line " + std::to_string(line) + ")");
            pending += ' ' + lineText;
        } else {
            flush();
            pending = lineText;
            pendingLine = line;
        }
    }
    flush();
    return statements;
}

// Decodes the body of a "quoted" word (escapes \" \\ \t \n \r \xHH).
std::string Unquote(const std::string& word) {
    // Skips the opening quote, or the i and the quote. The loop condition i + 1 < size leaves out
    // the closing quote.
    size_t start = (word[0] == 'i') ? 2 : 1;
    std::string out;
    for (size_t i = start; i + 1 < word.size(); ++i) {
        char c = word[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        char e = word[++i];
        switch (e) {
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 'x':
            // Takes the two characters after the x as hex, so \x41 adds the byte 65, 'A'. Adding 2
            // to i here and the loop's own increment then move past both digits.
            out += static_cast<char>(std::stoi(word.substr(i + 1, 2), nullptr, 16));
            i += 2;
            break;
        default: out += e; break;
        }
    }
    return out;
}

bool IsQuoted(const std::string& w) { return !w.empty() && (w[0] == '"' || (w.size() > 1 && w[0] == 'i' && w[1] == '"')); }

// ---------------------------------------------------------------- patterns

using CharSet = std::bitset<256>;

// Nondeterministic automaton shared by all token patterns. A state is an index into both vectors,
// which grow together in NewState, so states must not be added any other way.
struct Nfa {
    struct Edge {
        bool epsilon;
        CharSet chars;
        int to;
    };
    std::vector<std::vector<Edge>> edges;
    std::vector<int> acceptToken; // index into the token list, -1 = none

    int NewState() {
        edges.emplace_back();
        acceptToken.push_back(-1);
        return static_cast<int>(edges.size()) - 1;
    }
    // An epsilon edge is followed without reading a byte. Its empty character set is not looked
    // at.
    void AddEpsilon(int from, int to) { edges[from].push_back({true, {}, to}); }
    void AddChars(int from, const CharSet& chars, int to) { edges[from].push_back({false, chars, to}); }
};

// A piece of automaton with one entry and one exit state. The pattern reader joins pieces by
// adding epsilon edges between these two ends and does not need to know what lies inside.
struct Fragment {
    int start;
    int end;
};

// Turns a class word, brackets included, into a set of bytes. For [a-z] it reads 'a', sees '-'
// with a character before the bracket, reads 'z' and sets 97 to 122. In [+-] the '-' stands
// directly before the bracket, so the i + 2 test fails and it is taken as itself.
CharSet ParseClass(const std::string& word, int line) {
    CharSet set;
    size_t i = 1;
    bool negate = false;
    // A '^' negates only as the first character of the class; anywhere else it stands for itself.
    if (i < word.size() && word[i] == '^') {
        negate = true;
        ++i;
    }
    auto readChar = [&]() -> int {
        char c = word[i++];
        // The cast keeps bytes above 127 positive. A negative value would break the range test and
        // the index into the 256-bit set.
        if (c != '\\') return static_cast<unsigned char>(c);
        char e = word[i++];
        switch (e) {
        case 't': return '\t';
        case 'n': return '\n';
        case 'r': return '\r';
        case 'x': {
            int v = std::stoi(word.substr(i, 2), nullptr, 16);
            i += 2;
            return v;
        }
        default: return static_cast<unsigned char>(e);
        }
    };
    while (i + 1 < word.size()) {
        int first = readChar();
        int last = first;
        if (i + 1 < word.size() && word[i] == '-' && i + 2 < word.size()) {
            ++i;
            last = readChar();
        }
        // Equal ends are allowed: a single character passes through here as a range of length one.
        if (last < first) Fail("bad range in " + word + " (line " + std::to_string(line) + ")");
        for (int c = first; c <= last; ++c) set.set(static_cast<size_t>(c));
    }
    // Negation covers all 256 byte values, line breaks and bytes above 127 included, so [^"] also
    // matches a newline.
    if (negate) set.flip();
    return set;
}

// Recursive-descent reader of one pattern, building Thompson fragments.
class PatternBuilder {
public:
    PatternBuilder(Nfa& nfa, const std::map<std::string, std::vector<std::string>>& fragments)
        : nfa_(nfa), fragments_(fragments) {}

    // Reads one complete word list and adds its states to the automaton. It is re-entrant: Atom
    // calls it again for a named fragment, so the reading position is saved first and put back
    // afterwards. Each use of a fragment builds new states, so two tokens using the same fragment
    // share none.
    Fragment Build(const std::vector<std::string>& words, int line, int depth = 0) {
        // The pattern itself has depth 0 and each fragment inside another adds 1, so 20 nested
        // levels pass and the next fails. A fragment that names itself would otherwise recurse
        // without end.
        if (depth > 20) Fail("fragments refer to themselves (line " + std::to_string(line) + ")");
        const std::vector<std::string>* saveWords = words_;
        size_t savePos = pos_;
        int saveLine = line_, saveDepth = depth_;
        words_ = &words;
        pos_ = 0;
        line_ = line;
        depth_ = depth;
        Fragment f = Alternatives();
        // The grammar functions stop at a ')' they did not open. At the outermost level such a
        // word is left over, and this test reports it.
        if (pos_ != words.size()) Fail("unexpected '" + words[pos_] + "' in pattern (line " + std::to_string(line) + ")");
        words_ = saveWords;
        pos_ = savePos;
        line_ = saveLine;
        depth_ = saveDepth;
        return f;
    }

private:
    bool AtEnd() const { return pos_ >= words_->size(); }
    const std::string& Peek() const { return (*words_)[pos_]; }

    Fragment Alternatives() {
        Fragment first = Sequence();
        // Without a '|' the sequence is returned as it is, which saves two states and their
        // epsilon edges.
        if (AtEnd() || Peek() != "|") return first;
        int start = nfa_.NewState(), end = nfa_.NewState();
        nfa_.AddEpsilon(start, first.start);
        nfa_.AddEpsilon(first.end, end);
        while (!AtEnd() && Peek() == "|") {
            ++pos_;
            Fragment next = Sequence();
            nfa_.AddEpsilon(start, next.start);
            nfa_.AddEpsilon(next.end, end);
        }
        return {start, end};
    }

    // Chains items by an epsilon edge from the end of one to the start of the next. With no items,
    // start and end are the same state, so an empty alternative, as in ( "a" | ), matches the
    // empty text.
    Fragment Sequence() {
        int start = nfa_.NewState();
        int end = start;
        while (!AtEnd() && Peek() != "|" && Peek() != ")") {
            Fragment item = Repeated();
            nfa_.AddEpsilon(end, item.start);
            end = item.end;
        }
        return {start, end};
    }

    // Applies postfix operators from left to right, each wrapping the result so far. "x" + ?
    // therefore means an optional run of x, not a lazy match.
    Fragment Repeated() {
        Fragment f = Atom();
        while (!AtEnd() && (Peek() == "*" || Peek() == "+" || Peek() == "?")) {
            char op = Peek()[0];
            ++pos_;
            int start = nfa_.NewState(), end = nfa_.NewState();
            nfa_.AddEpsilon(start, f.start);
            nfa_.AddEpsilon(f.end, end);
            // For '*' and '?' an edge skips the piece; for '*' and '+' an edge leads from its end
            // back to its start. So '*' gets both edges, '+' only the loop and '?' only the skip.
            if (op != '+') nfa_.AddEpsilon(start, end);
            if (op != '?') nfa_.AddEpsilon(f.end, f.start);
            f = {start, end};
        }
        return f;
    }

    Fragment Atom() {
        if (AtEnd()) Fail("pattern ends too early (line " + std::to_string(line_) + ")");
        // Copied, not referenced: the position moves on and nested calls to Build switch the word
        // list while w is still in use.
        std::string w = Peek();
        ++pos_;
        if (w == "(") {
            Fragment f = Alternatives();
            if (AtEnd() || Peek() != ")") Fail("missing ')' (line " + std::to_string(line_) + ")");
            ++pos_;
            return f;
        }
        if (w[0] == '[') {
            int start = nfa_.NewState(), end = nfa_.NewState();
            nfa_.AddChars(start, ParseClass(w, line_), end);
            return {start, end};
        }
        if (IsQuoted(w)) return Literal(Unquote(w), w[0] == 'i');
        // Fragments are looked up when a token uses them, not when they are defined. One fragment
        // may name another that stands later in the file, as long as both come before the token.
        auto it = fragments_.find(w);
        if (it == fragments_.end()) Fail("unknown fragment '" + w + "' (line " + std::to_string(line_) + ")");
        return Build(it->second, line_, depth_ + 1);
    }

public:
    // Builds a chain with one state per byte after the start. With anyCase, each ASCII letter
    // accepts both cases; other bytes match only themselves. Public because ReadGrammar calls it
    // directly for a token whose quoted name is also its pattern.
    Fragment Literal(const std::string& text, bool anyCase) {
        int start = nfa_.NewState();
        int end = start;
        for (char c : text) {
            CharSet set;
            set.set(static_cast<unsigned char>(c));
            if (anyCase && c >= 'a' && c <= 'z') set.set(static_cast<unsigned char>(c - 'a' + 'A'));
            if (anyCase && c >= 'A' && c <= 'Z') set.set(static_cast<unsigned char>(c - 'A' + 'a'));
            int next = nfa_.NewState();
            nfa_.AddChars(end, set, next);
            end = next;
        }
        return {start, end};
    }

private:
    Nfa& nfa_;
    const std::map<std::string, std::vector<std::string>>& fragments_;
    const std::vector<std::string>* words_ = nullptr;
    size_t pos_ = 0;
    int line_ = 0;
    int depth_ = 0;
};

// ---------------------------------------------------------------- grammar

struct TokenDef {
    // The number given in the grammar file, which goes into the blobs. It differs from the token's
    // index in Grammar::tokens, which the automaton uses and which decides priority.
    int id;
    std::string name; // as written: a name or a "quoted" text
    // Written to the lexer table as a flag on each state that accepts this token.
    bool skip;
    // False for tokens marked never. They have an id and may be listed as terminals, but get no
    // pattern, so no lexer state accepts them.
    bool produced;
    int line;
};

enum class Assoc { None, Left, Right, NonAssoc };

struct Production {
    int number;
    int lhs;              // nonterminal number
    std::vector<int> rhs; // symbols, see Grammar
    // Level used to settle shift/reduce conflicts, -1 when the rule has none. Higher levels bind
    // tighter.
    int precLevel = -1;
    Assoc assoc = Assoc::None;
    int line;
};

// Symbols: terminal i is i (0..T-1), end of input is T, nonterminal k is T+1+k.
struct Grammar {
    std::vector<TokenDef> tokens;
    // Runs parallel to terminalNames: the index in both is the terminal's symbol number, while the
    // value here is the token id.
    std::vector<int> terminalTokenIds;
    std::vector<std::string> terminalNames;
    std::vector<std::string> nonterminalNames;
    std::vector<Production> productions; // indexed by number
    std::map<std::string, std::pair<int, Assoc>> precedence; // symbol name -> level
    Nfa nfa;
    int nfaStart = -1;

    int T() const { return static_cast<int>(terminalTokenIds.size()); }
    int K() const { return static_cast<int>(nonterminalNames.size()); }
    // The comparison includes T, so end of input counts as a terminal. With T = 3, symbols 0 to 2
    // are terminals, 3 is end of input and 4 is nonterminal 4 - 3 - 1 = 0.
    bool IsTerminal(int s) const { return s <= T(); }
    int Nonterminal(int s) const { return s - T() - 1; }
    std::string SymbolName(int s) const {
        if (s < T()) return terminalNames[s];
        if (s == T()) return "end of input";
        return nonterminalNames[Nonterminal(s)];
    }
};

// Works in two phases. The loop collects statements in file order and builds token patterns at
// once; names in terminal lists and rules are resolved after it, when T is final. That order
// matters, because nonterminal symbols are numbered from T + 1 and would shift if a terminal came
// later.
Grammar ReadGrammar(const std::string& path) {
    Grammar g;
    std::map<std::string, std::vector<std::string>> fragments;
    std::map<std::string, int> tokenIdByName;
    std::map<std::string, int> nonterminalByName;
    std::map<int, std::vector<std::string>> nonterminalNumbered;
    struct PendingRule {
        int number;
        std::string lhs;
        std::vector<std::string> rhs;
        std::string prec;
        int line;
    };
    std::vector<PendingRule> rules;
    std::vector<std::string> terminalWords;
    int level = 0;
    // The common start state. Each produced token hangs off it by an epsilon edge, so one
    // automaton tries all patterns at once.
    g.nfaStart = g.nfa.NewState();
    PatternBuilder builder(g.nfa, fragments);

    for (const Statement& st : ReadStatements(path)) {
        const auto& w = st.words;
        auto where = " (line " + std::to_string(st.line) + ")";
        const std::string& head = w[0];
        if (head == "fragment") {
            if (w.size() < 4 || w[2] != "=") Fail("bad fragment" + where);
            fragments[w[1]] = std::vector<std::string>(w.begin() + 3, w.end());
        } else if (head == "token") {
            if (w.size() < 3) Fail("bad token" + where);
            TokenDef t{std::stoi(w[1]), w[2], false, true, st.line};
            size_t i = 3;
            for (; i < w.size() && w[i] != "="; ++i) {
                if (w[i] == "skip") t.skip = true;
                else if (w[i] == "never") t.produced = false;
                else Fail("unknown word '" + w[i] + "'" + where);
            }
            if (tokenIdByName.count(t.name)) Fail("token " + t.name + " defined twice" + where);
            for (const auto& other : g.tokens)
                if (other.id == t.id) Fail("token id " + std::to_string(t.id) + " used twice" + where);
            tokenIdByName[t.name] = t.id;
            int index = static_cast<int>(g.tokens.size());
            g.tokens.push_back(t);
            // Leaves before any pattern is read, but after the name and id are recorded, so the
            // token can still be used in the grammar.
            if (!t.produced) continue;
            Fragment f;
            if (i < w.size()) {
                f = builder.Build(std::vector<std::string>(w.begin() + static_cast<long>(i) + 1, w.end()), st.line);
            } else if (IsQuoted(t.name)) {
                f = builder.Literal(Unquote(t.name), false);
            } else {
                Fail("token " + t.name + " has no pattern" + where);
            }
            g.nfa.AddEpsilon(g.nfaStart, f.start);
            // Accepting states hold the token's index, which follows file order. BuildDfa uses
            // that order when several tokens match the same text.
            g.nfa.acceptToken[f.end] = index;
        } else if (head == "terminals") {
            terminalWords.insert(terminalWords.end(), w.begin() + 1, w.end());
        } else if (head == "nonterminal") {
            if (w.size() != 3) Fail("bad nonterminal" + where);
            int number = std::stoi(w[1]);
            if (nonterminalByName.count(w[2])) Fail("nonterminal " + w[2] + " declared twice" + where);
            nonterminalByName[w[2]] = number;
            nonterminalNumbered[number].push_back(w[2]);
        } else if (head == "left" || head == "right" || head == "nonassoc") {
            Assoc a = head == "left" ? Assoc::Left : head == "right" ? Assoc::Right : Assoc::NonAssoc;
            // The symbols of one statement share a level, and each later statement ranks higher.
            // Names are not checked against the tokens, so a made-up name can serve only as a
            // target for %prec.
            for (size_t i = 1; i < w.size(); ++i) g.precedence[w[i]] = {level, a};
            ++level;
        } else if (head == "rule") {
            if (w.size() < 4 || w[3] != "->") Fail("bad rule" + where);
            PendingRule r{std::stoi(w[1]), w[2], {}, "", st.line};
            for (size_t i = 4; i < w.size(); ++i) {
                if (w[i] == "%prec") {
                    if (i + 1 >= w.size()) Fail("%prec without a symbol" + where);
                    r.prec = w[++i];
                } else {
                    r.rhs.push_back(w[i]);
                }
            }
            rules.push_back(r);
        } else {
            Fail("unknown statement '" + head + "'" + where);
        }
    }

    // Terminals, in column order.
    std::map<std::string, int> terminalIndex;
    for (const auto& name : terminalWords) {
        auto it = tokenIdByName.find(name);
        if (it == tokenIdByName.end()) Fail("terminal " + name + " is not a token");
        if (terminalIndex.count(name)) Fail("terminal " + name + " listed twice");
        // T() is the number of terminals so far, so it must be read before the id is added below.
        // The order of listing becomes the column order.
        terminalIndex[name] = g.T();
        g.terminalTokenIds.push_back(it->second);
        g.terminalNames.push_back(name);
    }
    // Nonterminals, numbered 0..K-1 without gaps.
    for (int k = 0; k < static_cast<int>(nonterminalNumbered.size()); ++k) {
        // The map's size is the number of distinct numbers used. With 0 and 2 the loop looks for 0
        // and 1 and fails at 1; two names on one number fail the size test.
        auto it = nonterminalNumbered.find(k);
        if (it == nonterminalNumbered.end() || it->second.size() != 1)
            Fail("nonterminal numbers must run from 0 without gaps or repeats (" + std::to_string(k) + ")");
        g.nonterminalNames.push_back(it->second[0]);
    }
    // Productions, numbered 0..P-1 without gaps.
    std::sort(rules.begin(), rules.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    for (size_t n = 0; n < rules.size(); ++n) {
        const auto& r = rules[n];
        auto where = " (line " + std::to_string(r.line) + ")";
        // After sorting, a gap or a repeated number makes some rule differ from its position. From
        // here on a rule's number can be used as its index in productions.
        if (r.number != static_cast<int>(n)) Fail("rule numbers must run from 0 without gaps or repeats" + where);
        auto lhs = nonterminalByName.find(r.lhs);
        if (lhs == nonterminalByName.end()) Fail("rule for undeclared nonterminal " + r.lhs + where);
        Production p{r.number, lhs->second, {}, -1, Assoc::None, r.line};
        for (const auto& s : r.rhs) {
            if (auto t = terminalIndex.find(s); t != terminalIndex.end()) {
                p.rhs.push_back(t->second);
                if (auto pr = g.precedence.find(s); pr != g.precedence.end()) {
                    // Overwritten by each later terminal that has a precedence, so the last of
                    // these decides. Terminals without one leave the value alone, and an explicit
                    // %prec below replaces it.
                    p.precLevel = pr->second.first;
                    p.assoc = pr->second.second;
                }
            } else if (auto nt = nonterminalByName.find(s); nt != nonterminalByName.end()) {
                p.rhs.push_back(g.T() + 1 + nt->second);
            } else {
                Fail("symbol " + s + " is neither a terminal nor a nonterminal" + where);
            }
        }
        if (!r.prec.empty()) {
            auto pr = g.precedence.find(r.prec);
            if (pr == g.precedence.end()) Fail("%prec " + r.prec + " has no precedence" + where);
            p.precLevel = pr->second.first;
            p.assoc = pr->second.second;
        }
        g.productions.push_back(p);
    }
    // FillTable takes the symbol after which the parse is accepted from this rule, and LrBuilder
    // starts from its item, so its shape must hold before either runs.
    if (g.productions.empty() || g.productions[0].rhs.size() != 1 || g.IsTerminal(g.productions[0].rhs[0]))
        Fail("rule 0 must be the start rule: Start -> one nonterminal");
    for (int k = 0; k < g.K(); ++k) {
        bool has = std::any_of(g.productions.begin(), g.productions.end(), [&](const auto& p) { return p.lhs == k; });
        if (!has) Fail("nonterminal " + g.nonterminalNames[k] + " has no rule");
    }
    return g;
}

// ---------------------------------------------------------------- lexer automaton

struct Dfa {
    std::vector<std::array<int32_t, 256>> next;
    std::vector<int> token; // index into the token list, -1 = not accepting
};

// Adds every state reachable by epsilon edges and sorts the result, so equal sets compare equal as
// map keys. Repeats in the input would stay in the result, which is why BuildDfa removes them
// first.
std::vector<int> EpsilonClosure(const Nfa& nfa, std::vector<int> states) {
    std::vector<char> seen(nfa.edges.size(), 0);
    std::vector<int> stack = states;
    for (int s : states) seen[s] = 1;
    while (!stack.empty()) {
        int s = stack.back();
        stack.pop_back();
        for (const auto& e : nfa.edges[s]) {
            if (e.epsilon && !seen[e.to]) {
                seen[e.to] = 1;
                states.push_back(e.to);
                stack.push_back(e.to);
            }
        }
    }
    std::sort(states.begin(), states.end());
    return states;
}

Dfa BuildDfa(const Grammar& g) {
    Dfa dfa;
    std::map<std::vector<int>, int> ids;
    std::vector<std::vector<int>> sets;
    // Returns the number of a state set, creating it on first sight. sets, dfa.token and dfa.next
    // grow together, so one number indexes all three.
    auto add = [&](std::vector<int> set) {
        auto [it, inserted] = ids.emplace(set, static_cast<int>(sets.size()));
        if (inserted) {
            sets.push_back(std::move(set));
            int best = -1;
            for (int s : sets.back()) {
                // If a keyword and a name pattern both accept here, the one with the smaller index
                // wins. With indexes 4 and 9 the state gets 4, so specific tokens must be listed
                // before general ones.
                int t = g.nfa.acceptToken[s];
                if (t >= 0 && (best < 0 || t < best)) best = t; // listed first wins
            }
            dfa.token.push_back(best);
            dfa.next.emplace_back();
        }
        return it->second;
    };
    add(EpsilonClosure(g.nfa, {g.nfaStart}));
    // The list grows while it is walked, and the loop ends once no new set appears. It goes by
    // index because add may move the vector's contents. The start set is added first and is state
    // 0.
    for (size_t d = 0; d < sets.size(); ++d) {
        for (int c = 0; c < 256; ++c) {
            std::vector<int> moved;
            for (int s : sets[d])
                for (const auto& e : g.nfa.edges[s])
                    if (!e.epsilon && e.chars.test(static_cast<size_t>(c))) moved.push_back(e.to);
            // No state is made for the empty set; -1 tells the reader of the table that no longer
            // match exists.
            int target = -1;
            if (!moved.empty()) {
                std::sort(moved.begin(), moved.end());
                moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
                target = add(EpsilonClosure(g.nfa, moved));
            }
            // Stored only after add has returned, because add may enlarge dfa.next and would leave
            // an earlier reference to the row dangling.
            dfa.next[d][static_cast<size_t>(c)] = target;
        }
    }
    return dfa;
}

// ---------------------------------------------------------------- LR table

using Lookahead = uint64_t; // one bit per terminal and end of input

// A rule with a position in it: dot counts the right-hand-side symbols already read. A dot equal
// to the length means the rule can be reduced.
struct Item {
    int production;
    int dot;
    bool operator<(const Item& o) const { return production != o.production ? production < o.production : dot < o.dot; }
    bool operator==(const Item& o) const { return production == o.production && dot == o.dot; }
};

struct LrState {
    std::vector<Item> kernel;           // sorted
    // Entry i belongs to kernel[i]. The fixed sort order of the kernel lets lookaheads of two
    // states with the same core be merged by index.
    std::vector<Lookahead> lookaheads;  // per kernel item
    std::map<int, int> transitions;     // symbol -> state
};

// Builds the LR states with a worklist. In LALR mode states are identified by their kernel alone
// and lookaheads are merged into them; in canonical mode the lookaheads belong to the identity.
// FillTable calls Closure on the same builder later, so it and the grammar must outlive the
// states' use.
class LrBuilder {
public:
    LrBuilder(const Grammar& g, bool canonical) : g_(g), canonical_(canonical) { ComputeFirstSets(); }

    std::vector<LrState> Build() {
        states_.clear();
        index_.clear();
        std::vector<int> work;
        Lookahead end = Lookahead{1} << g_.T();
        // State 0 is rule 0 with nothing read, followed by end of input. FillTable counts on it
        // having number 0.
        Add({{0, 0}}, {end}, work);
        while (!work.empty()) {
            int s = work.back();
            work.pop_back();
            // Closure returns its own copy, so Add may enlarge states_ in the loop below without
            // harming what is being read.
            auto closure = Closure(states_[s]);
            std::map<int, std::pair<std::vector<Item>, std::vector<Lookahead>>> moves;
            for (const auto& [item, la] : closure) {
                const auto& rhs = g_.productions[item.production].rhs;
                if (item.dot >= static_cast<int>(rhs.size())) continue;
                auto& m = moves[rhs[item.dot]];
                m.first.push_back({item.production, item.dot + 1});
                m.second.push_back(la);
            }
            for (auto& [symbol, kernel] : moves) {
                // Add may move states_, so the target is fetched in a statement of its own and
                // states_[s] is indexed afresh afterwards. When a state is processed again in LALR
                // mode, the same kernels lead to the same targets and only lookaheads can change.
                int target = Add(kernel.first, kernel.second, work);
                states_[s].transitions[symbol] = target;
            }
        }
        return states_;
    }

    // The closure of a state: every item with its lookahead set.
    std::vector<std::pair<Item, Lookahead>> Closure(const LrState& state) const {
        std::map<Item, Lookahead> items;
        std::vector<Item> work;
        for (size_t i = 0; i < state.kernel.size(); ++i) {
            items[state.kernel[i]] |= state.lookaheads[i];
            work.push_back(state.kernel[i]);
        }
        while (!work.empty()) {
            Item item = work.back();
            work.pop_back();
            Lookahead la = items[item];
            const auto& rhs = g_.productions[item.production].rhs;
            if (item.dot >= static_cast<int>(rhs.size()) || g_.IsTerminal(rhs[item.dot])) continue;
            int b = g_.Nonterminal(rhs[item.dot]);
            // What may follow the nonterminal is whatever can start the rest of the rule. If that
            // rest can be empty, the item's own lookahead can follow as well.
            auto [first, nullable] = FirstOf(rhs, item.dot + 1);
            Lookahead spread = first | (nullable ? la : 0);
            for (const auto& p : g_.productions) {
                if (p.lhs != b) continue;
                Item added{p.number, 0};
                auto it = items.find(added);
                if (it == items.end()) {
                    items[added] = spread;
                    work.push_back(added);
                } else if ((it->second | spread) != it->second) {
                    // An item whose set grows is queued again, since it may pass the new bits on.
                    // With S -> E and E -> E "+" T, the second rule first gets {end}; its own
                    // leading E then adds "+", and it is processed once more with {end, "+"}.
                    it->second |= spread;
                    work.push_back(added);
                }
            }
        }
        return {items.begin(), items.end()};
    }

private:
    int Add(std::vector<Item> kernel, std::vector<Lookahead> la, std::vector<int>& work) {
        // Sort the kernel, carrying lookaheads along and merging duplicates.
        std::map<Item, Lookahead> merged;
        for (size_t i = 0; i < kernel.size(); ++i) merged[kernel[i]] |= la[i];
        kernel.clear();
        la.clear();
        for (const auto& [item, l] : merged) {
            kernel.push_back(item);
            la.push_back(l);
        }
        // One number per kernel item, rule in the high half and dot in the low half: rule 3 with
        // dot 2 gives 0x300000002.
        std::vector<uint64_t> key;
        for (const auto& item : kernel) key.push_back((uint64_t(item.production) << 32) | uint32_t(item.dot));
        // With the lookaheads in the key, a match in canonical mode already has equal sets, so the
        // merging below changes nothing there.
        if (canonical_) key.insert(key.end(), la.begin(), la.end());
        auto it = index_.find(key);
        if (it == index_.end()) {
            int id = static_cast<int>(states_.size());
            index_[key] = id;
            states_.push_back({kernel, la, {}});
            work.push_back(id);
            return id;
        }
        LrState& s = states_[it->second];
        bool grew = false;
        for (size_t i = 0; i < la.size(); ++i) {
            if ((s.lookaheads[i] | la[i]) != s.lookaheads[i]) {
                s.lookaheads[i] |= la[i];
                grew = true;
            }
        }
        // The new lookaheads have to reach the successor states, so the state goes back on the
        // list. Sets only gain bits and are finite, so this comes to an end.
        if (grew) work.push_back(it->second);
        return it->second;
    }

    // Repeats over all rules until nothing changes, because FirstOf reads the same sets being
    // filled and rules may refer to each other in cycles. It must finish before Closure is used,
    // hence the call in the constructor.
    void ComputeFirstSets() {
        first_.assign(static_cast<size_t>(g_.K()), 0);
        nullable_.assign(static_cast<size_t>(g_.K()), false);
        for (bool changed = true; changed;) {
            changed = false;
            for (const auto& p : g_.productions) {
                auto [f, n] = FirstOf(p.rhs, 0);
                if ((first_[p.lhs] | f) != first_[p.lhs]) {
                    first_[p.lhs] |= f;
                    changed = true;
                }
                if (n && !nullable_[p.lhs]) {
                    nullable_[p.lhs] = true;
                    changed = true;
                }
            }
        }
    }

    // Collects the terminals that can begin the symbols from the given position, stopping at the
    // first symbol that cannot be empty. The flag is true only if all of them can be empty; a
    // position at the end gives an empty set and true.
    std::pair<Lookahead, bool> FirstOf(const std::vector<int>& symbols, size_t from) const {
        Lookahead f = 0;
        for (size_t i = from; i < symbols.size(); ++i) {
            int s = symbols[i];
            if (g_.IsTerminal(s)) return {f | (Lookahead{1} << s), false};
            f |= first_[g_.Nonterminal(s)];
            if (!nullable_[g_.Nonterminal(s)]) return {f, false};
        }
        return {f, true};
    }

    const Grammar& g_;
    bool canonical_;
    std::vector<LrState> states_;
    std::map<std::vector<uint64_t>, int> index_;
    std::vector<Lookahead> first_;
    std::vector<bool> nullable_;
};

struct Cell {
    bool present = false;
    // -1 means there is no target state. FillTable uses next >= 0 to recognise a shift when a
    // reduction wants the same cell.
    int32_t next = -1;
    uint8_t accept = 0;
    uint8_t reduce = 0;
    int32_t production = -1;
    int32_t lhs = 0;
    int32_t length = 0;
};

struct ParseTableData {
    int rows = 0;
    int columns = 0;
    std::vector<Cell> cells;
};

// Fills the action and goto cells; returns the conflicts that precedence did
// not settle, and lists those it settled in `settled`.
std::vector<std::string> FillTable(const Grammar& g, const std::vector<LrState>& states, const LrBuilder& builder,
                                   ParseTableData& table, std::vector<std::string>& settled) {
    // Nonterminals take columns 0 to K-1, terminals follow, and end of input is last. With K = 2
    // and T = 3 there are 6 columns: terminal 0 is in column 2 and end of input in column 5.
    const int K = g.K(), T = g.T();
    table.rows = static_cast<int>(states.size());
    table.columns = K + T + 1;
    table.cells.assign(static_cast<size_t>(table.rows) * table.columns, Cell{});
    std::vector<std::string> conflicts;
    auto column = [&](int symbol) { return g.IsTerminal(symbol) ? K + symbol : g.Nonterminal(symbol); };
    const int acceptSymbol = g.productions[0].rhs[0];

    for (int s = 0; s < table.rows; ++s) {
        Cell* row = &table.cells[static_cast<size_t>(s) * table.columns];
        // Shifts and gotos go in first, so that each reduction below finds any shift it competes
        // with.
        for (const auto& [symbol, target] : states[s].transitions) {
            Cell& c = row[column(symbol)];
            c.present = true;
            c.next = target;
            // Acceptance is marked on the goto out of state 0 over the symbol of rule 0, not on an
            // end-of-input cell.
            if (s == 0 && symbol == acceptSymbol) c.accept = 1;
        }
        for (const auto& [item, la] : builder.Closure(states[s])) {
            const Production& p = g.productions[item.production];
            if (item.dot != static_cast<int>(p.rhs.size())) continue;
            for (int a = 0; a <= T; ++a) {
                if (!(la & (Lookahead{1} << a))) continue;
                Cell& c = row[K + a];
                auto describe = [&](const std::string& what) {
                    return "state " + std::to_string(s) + ", on " + g.SymbolName(a) + ": " + what;
                };
                if (c.present && c.reduce) {
                    conflicts.push_back(describe("reduce/reduce between rules " + std::to_string(c.production) +
                                                 " and " + std::to_string(p.number)));
                    // The earlier reduction stays in the cell. Closure returns items in rule
                    // order, so that is the lower-numbered rule; with a conflict left over, main
                    // does not write the table.
                    continue;
                }
                if (c.present && c.next >= 0) {
                    // End of input has no entry in terminalNames, so a is tested before it is used
                    // as an index.
                    auto tp = a < T ? g.precedence.find(g.terminalNames[a]) : g.precedence.end();
                    if (p.precLevel < 0 || tp == g.precedence.end()) {
                        conflicts.push_back(describe("shift/reduce with rule " + std::to_string(p.number)));
                        continue;
                    }
                    int tl = tp->second.first;
                    // With left "+" at level 0 and left "*" at level 1, take the rule E -> E "+"
                    // E, level 0. On "*", 0 > 1 is false and the shift stays; on "+", the levels
                    // are equal and left, so it reduces. Equal levels with right associativity
                    // keep the shift.
                    bool takeReduce = p.precLevel > tl || (p.precLevel == tl && p.assoc == Assoc::Left);
                    bool makeError = p.precLevel == tl && p.assoc == Assoc::NonAssoc;
                    settled.push_back(describe(std::string(makeError ? "error" : takeReduce ? "reduce" : "shift") +
                                               " (shift/reduce with rule " + std::to_string(p.number) + ")"));
                    if (makeError) c = Cell{};
                    if (!takeReduce) continue;
                }
                // Replaces the whole cell, so a shift target that lost to the reduction is gone.
                // Rule length and left side are stored so that a parser can reduce without the
                // rule list.
                c = Cell{true, -1, 0, 1, p.number, p.lhs, static_cast<int32_t>(p.rhs.size())};
            }
        }
    }
    return conflicts;
}

// ---------------------------------------------------------------- output

void PutInt(std::vector<uint8_t>& out, int32_t v) {
    // Shifting an unsigned value makes the byte split well defined for negative numbers; -1
    // becomes four 0xFF bytes.
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

std::vector<uint8_t> LexerData(const Grammar& g, const Dfa& dfa) {
    std::vector<uint8_t> out;
    int n = static_cast<int>(dfa.next.size());
    // Counted beforehand because the number stands in front of the entries. The loop below skips
    // by the same test, so both agree. The whole block takes 8 + 12 M + 1024 N bytes.
    int m = static_cast<int>(std::count_if(dfa.token.begin(), dfa.token.end(), [](int t) { return t >= 0; }));
    PutInt(out, n);
    PutInt(out, m);
    for (int s = 0; s < n; ++s) {
        if (dfa.token[s] < 0) continue;
        const TokenDef& t = g.tokens[static_cast<size_t>(dfa.token[s])];
        PutInt(out, s);
        PutInt(out, t.id);
        PutInt(out, t.skip ? 1 : 0);
    }
    for (int s = 0; s < n; ++s)
        for (int c = 0; c < 256; ++c) PutInt(out, dfa.next[s][static_cast<size_t>(c)]);
    return out;
}

std::vector<uint8_t> ParseData(const Grammar& g, const ParseTableData& table) {
    std::vector<uint8_t> out;
    PutInt(out, g.T());
    for (int id : g.terminalTokenIds) PutInt(out, id);
    PutInt(out, table.columns);
    PutInt(out, table.rows);
    PutInt(out, g.K());
    for (const Cell& c : table.cells) {
        out.push_back(c.present ? 1 : 0);
        // An absent cell takes one byte and a present one 29, so rows differ in length and a
        // reader must walk the cells in order.
        if (!c.present) continue;
        PutInt(out, c.next);
        out.push_back(c.accept);
        out.push_back(c.reduce);
        out.push_back(0);
        out.push_back(0);
        PutInt(out, c.production);
        PutInt(out, c.lhs);
        PutInt(out, c.length);
        // These bytes complete the fixed cell size: 4 + 1 + 1 + 2 + 4 + 4 + 4 + 8 = 28. Any change
        // to the fields must be matched by whatever reads the blob.
        for (int i = 0; i < 8; ++i) out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> Compressed(const std::vector<uint8_t>& data) {
    // size first holds the room available and compress2 replaces it with the bytes used, so only
    // that part of packed is copied out below.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> packed(size);
    if (compress2(packed.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK)
        Fail("zlib failed");
    std::vector<uint8_t> out{'C'};
    PutInt(out, static_cast<int32_t>(data.size()));
    PutInt(out, static_cast<int32_t>(size));
    out.insert(out.end(), packed.begin(), packed.begin() + static_cast<long>(size));
    return out;
}

// Writes to a temporary name and renames it at the end, so a failed write leaves the file at path
// untouched.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so the stream must be closed before it is tested; a full
        // disk may show up only here. A file that could not be opened fails the same test.
        out.close();
        if (!out) Fail("cannot write " + temp);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) Fail("cannot rename " + temp);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: lrgen GRAMMAR OUTDIR\n";
        return 2;
    }
    try {
        Grammar g = ReadGrammar(argv[1]);
        // Lookahead has 64 bits and end of input takes bit T, so T may be at most 63. This must be
        // checked before LrBuilder runs, since a shift by 64 is undefined.
        if (g.T() + 1 > 64) Fail("more than 63 terminals");
        Dfa dfa = BuildDfa(g);
        // State 0 is the start. If it accepts, some token matches without reading a byte, and a
        // lexer using it could stand still.
        if (dfa.token[0] >= 0) Fail("token " + g.tokens[static_cast<size_t>(dfa.token[0])].name + " matches the empty text");

        std::vector<std::string> conflicts, settled;
        ParseTableData table;
        const char* kind = "LALR(1)";
        // The second pass runs only when the first leaves conflicts. Merging states by core can
        // join lookaheads that canonical states keep apart, which can create reduce/reduce
        // conflicts.
        for (bool canonical : {false, true}) {
            LrBuilder builder(g, canonical);
            auto states = builder.Build();
            table = ParseTableData{};
            // Entries name state numbers, which change between the two passes, so those of the
            // first must not reach the report.
            settled.clear();
            conflicts = FillTable(g, states, builder, table, settled);
            if (conflicts.empty()) break;
            kind = "canonical LR(1)";
        }
        if (!conflicts.empty()) {
            for (const auto& c : conflicts) std::cerr << argv[1] << ": conflict: " << c << "\n";
            std::cerr << argv[1] << ": " << conflicts.size() << " conflicts left\n";
            return 1;
        }
        std::string dir = argv[2];
        auto lexer = LexerData(g, dfa);
        auto parse = ParseData(g, table);
        // Takes its argument by value, so putting the form byte in front does not change lexer or
        // parse.
        auto plain = [](std::vector<uint8_t> d) {
            d.insert(d.begin(), 'U');
            return d;
        };
        WriteFile(dir + "/lexer_table.blob", Compressed(lexer));
        WriteFile(dir + "/parse_table.blob", Compressed(parse));
        WriteFile(dir + "/lexer_table_plain.blob", plain(lexer));
        WriteFile(dir + "/parse_table_plain.blob", plain(parse));
        std::string report;
        for (const auto& line : settled) report += line + "\n";
        WriteFile(dir + "/conflicts.txt", std::vector<uint8_t>(report.begin(), report.end()));
        std::cout << "lrgen: " << dfa.next.size() << " lexer states, " << table.rows << " " << kind
                  << " parser states, " << g.productions.size() << " rules, " << settled.size()
                  << " conflicts settled by precedence (listed in conflicts.txt)\n";
    } catch (const std::exception& e) {
        // Also catches what the standard library throws, such as std::stoi on a word that is not a
        // number.
        std::cerr << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
