/*
 * Turns the numbered reductions of an LR parse into an AlphaNode tree. RunParse starts the parse
 * loop with a reducer that leads straight into ReduceHere, which answers pass-through productions
 * itself, sends the others to Build, stamps the resulting node with the lookahead's line and
 * refuses a missing node unless the production may lack one. Build moves child nodes out of the
 * stack entries and carries a pointer to the end of a chain, so that appending need not walk it.
 * The finished tree is left in root_ by the three program productions instead of being returned to
 * the loop.
 */
#include "language/parser/qev_syntax_analyzer.h"

#include "language/parser/parser_exception.h"
#include "language/parser/syntax_analyzer_loop.h"

#include <array>
#include <charconv>
#include <limits>

namespace tarvik {

namespace {

// Production numbers of procedure.grammar.
enum Production : int32_t {
    StartProgram = 0,
    ListFirst = 1, ListAppend = 2,
    OptionalListEmpty = 3, OptionalList = 4,
    AssignmentValue = 5, Assignment = 6,
    TargetDotted = 7, TargetIdentifier = 8,
    ValueExpression = 9,
    StatementBlock = 10, StatementExpression = 11, StatementIf = 12, StatementLoop = 13,
    BlockEmpty = 14, BlockDeclarations = 15, BlockStatements = 16, BlockBoth = 17,
    DeclarationFirst = 18, DeclarationAppend = 19, DeclarationRule = 20,
    InitializerEmpty = 21, InitializerLiteral = 22,
    StatementFirst = 23, StatementAppend = 24,
    ExpressionStatementRule = 25,
    IndexEmpty = 26, IndexList = 27,
    IfElseRule = 28, IfRule = 29, WhileRule = 30, DoWhileRule = 31, ForRule = 32,
    ProgramBoth = 33, ProgramStatements = 34, ProgramEmpty = 35,
    AddRule = 36, SubtractRule = 37, NegateRule = 38, MultiplyRule = 39, DivideRule = 40, ExponentRule = 41,
    IncludeRule = 42, IncludeTwoNames = 43,
    ReturnRule = 44, ReturnValueRule = 45, BreakRule = 46, BreakValueRule = 47,
    TraceRule = 48, TraceTwoValuesRule = 49, TraceValueRule = 50,
    // Build tests the call productions as a range, so 51 to 61 must stay contiguous; the number of
    // arguments comes from the production's length, not from its number.
    CallTenArguments = 51, CallNoArguments = 61,
    LiteralExpression = 62, VariableIdentifier = 63, VariableDotted = 64, Parenthesized = 65,
    NotRule = 66, AndRule = 67, OrRule = 68,
    LessRule = 69, GreaterRule = 70, LessEqualRule = 71, GreaterEqualRule = 72, EqualRule = 73, NotEqualRule = 74,
    RealLiteral = 75, FractionLiteral = 76, DecimalLiteral = 77, OctalLiteral = 78,
    TrueLiteral = 79, FalseLiteral = 80, StringLiteral = 81,
    // Also tested as a range in Build: 82 to 88 must all be type keywords.
    TypeInt = 82, TypeObject = 88,
    // The highest production number, which fixes the size of kShortReductions; a production added
    // after it has to take over that role.
    FunctionNameDotted = 89, FunctionNameIdentifier = 90,
};

// A node whose kind comes with the value 0.0 (operators and statements).
[[gnu::always_inline]] inline std::unique_ptr<AlphaNode> NewNode(int32_t kind, std::unique_ptr<AlphaNode> first = nullptr,
                                   std::unique_ptr<AlphaNode> second = nullptr) {
    auto node = std::make_unique<AlphaNode>(std::move(first), std::move(second));
    node->kind = kind;
    node->value = 0.0f;
    return node;
}

[[gnu::always_inline]] inline std::unique_ptr<AlphaNode> NewNamedNode(int32_t kind, std::string_view name,
                                        std::unique_ptr<AlphaNode> first = nullptr) {
    auto node = std::make_unique<AlphaNode>(std::move(first));
    node->kind = kind;
    node->name.assign(name);
    return node;
}

[[gnu::always_inline]] inline std::unique_ptr<AlphaNode> NewConstant(float value) {
    auto node = std::make_unique<AlphaNode>();
    node->kind = AlphaKind::Constant;
    node->value = value;
    return node;
}

// Digits in the given base up to the first character that is not one;
// values beyond the unsigned 32-bit range read as its maximum.
float UnsignedLiteral(std::string_view text, uint32_t base) {
    // 64 bits wide, so that one more multiplication cannot wrap: value is at most 2^32 - 1 before
    // each step.
    uint64_t value = 0;
    for (char c : text) {
        uint32_t digit = static_cast<uint32_t>(c - '0');
        // A suffix letter or a digit too large for the base ends the number: "17" in base 8 gives
        // 1 * 8 + 7 = 15, while "19" stops at the 9 and gives 1.
        if (c < '0' || digit >= base) break;
        value = value * base + digit;
        if (value > std::numeric_limits<uint32_t>::max()) {
            value = std::numeric_limits<uint32_t>::max();
            break;
        }
    }
    // A float holds every integer only up to 2^24, so larger literals are rounded: 16777217
    // becomes 16777216.
    return static_cast<float>(static_cast<uint32_t>(value));
}

// A decimal floating number up to its suffix letter, in the "C" locale.
// Out of range is no error: too large reads as infinity, too small as 0.
float FloatLiteral(std::string_view text) {
    // Most literals are a few digits with a point and no exponent. When all
    // their digits make an integer below 2^24 with at most ten of them after
    // the point, the value is the quotient of two floats that are exact,
    // which one division rounds correctly, as from_chars does.
    {
        // 10^10 is the last power of ten that a float holds exactly (5^10 is below 2^24, 5^11 is
        // not), hence the limit of ten digits after the point.
        static constexpr float kPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
        uint32_t digits = 0;
        int32_t count = 0;
        int32_t afterPoint = -1; // -1 before the point
        size_t i = 0;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (c >= '0' && c <= '9') {
                digits = digits * 10 + static_cast<uint32_t>(c - '0');
                ++count;
                if (afterPoint >= 0) ++afterPoint;
                // Stopping here also keeps digits from wrapping: it is at most 2^24 before each
                // step, so ten times that plus a digit still fits in 32 bits.
                if (digits > (1u << 24) || afterPoint > 10) break;
            } else if (c == '.' && afterPoint < 0) {
                afterPoint = 0;
            } else {
                break;
            }
        }
        // An exponent, or a digit left over after the limits were hit, sends the text to
        // from_chars. "1.25f" stops at the suffix with digits 125 and afterPoint 2, and yields 125
        // / 100.
        const bool exact = digits <= (1u << 24) && afterPoint <= 10 && count > 0 &&
                           (i == text.size() || (text[i] != 'e' && text[i] != 'E' && (text[i] < '0' || text[i] > '9')));
        if (exact)
            return afterPoint > 0 ? static_cast<float>(digits) / kPowersOfTen[afterPoint] : static_cast<float>(digits);
    }
    const char* begin = text.data();
    const char* end = begin + text.size();
    float value = 0.0f;
    // Text without any number is not a range error either: from_chars then leaves value untouched
    // and 0.0 is returned.
    if (std::from_chars(begin, end, value, std::chars_format::general).ec != std::errc::result_out_of_range)
        return value;
    // from_chars does not say in which direction a float overflowed, so the number is read again
    // as a double. "1e39" then compares above the float maximum and becomes infinity; the
    // comparison comes first because converting a double outside the float range is undefined.
    double wide = 0.0;
    if (std::from_chars(begin, end, wide, std::chars_format::general).ec != std::errc::result_out_of_range)
        return wide > std::numeric_limits<float>::max() ? std::numeric_limits<float>::infinity()
                                                        : static_cast<float>(wide);
    // Beyond even a double: the literal has no sign, so it is huge unless all
    // of its digits before the point are zeros and it has no exponent.
    bool huge = text.find_first_of("eE") != std::string_view::npos ||
                text.find_first_of("123456789") < text.find('.');
    return huge ? std::numeric_limits<float>::infinity() : 0.0f;
}

// Appends `tail` (a chain ending at tailLast) to the chain ending at `last`.
AlphaNode* Append(AlphaNode* last, std::unique_ptr<AlphaNode> tail, AlphaNode* tailLast) {
    // Must be found before tail is moved from in the next statement; without a known end the chain
    // is walked.
    AlphaNode* end = tailLast ? tailLast : LastInChain(tail.get());
    // `last` must be the true end of its chain, since the assignment destroys whatever was linked
    // behind it.
    last->next = std::move(tail);
    return end;
}

// Productions that pass the node of their first symbol up unchanged.
constexpr bool PassesFirstNode(int32_t production) {
    switch (production) {
    case ListFirst:
    case OptionalList:
    case AssignmentValue:
    case ValueExpression:
    case StatementBlock:
    case StatementExpression:
    case StatementIf:
    case StatementLoop:
    case DeclarationFirst:
    case StatementFirst:
    case LiteralExpression:
    case ExpressionStatementRule:
        return true;
    default:
        return false;
    }
}

// The reductions the parse loop makes by itself: those that pass a node up
// unchanged (about a third of all) and the empty ones that yield none.
constexpr auto kShortReductions = [] {
    // Indexed by production number. Entries start as None, the enumerator with value zero, so a
    // production not named below goes through Reduce.
    std::array<SyntaxAnalyzer::ShortReduction, FunctionNameIdentifier + 1> forms{};
    for (int32_t p = 0; p <= FunctionNameIdentifier; ++p) {
        if (PassesFirstNode(p) && p != ExpressionStatementRule) // that one has two symbols
            forms[static_cast<size_t>(p)] = SyntaxAnalyzer::ShortReduction::PassFirstNode;
    }
    // These may yield no node, which ReduceHere accepts for the same three productions; the two
    // lists have to agree.
    for (int32_t p : {OptionalListEmpty, InitializerEmpty, IndexEmpty})
        forms[static_cast<size_t>(p)] = SyntaxAnalyzer::ShortReduction::YieldsNothing;
    return forms;
}();

} // namespace

// The base class picks up the shared table and lexer here, so an AlphaCreatingParser must have
// been made before this object; with no table, Parse throws ParseTableNotAssigned. The form array
// is static and thus outlives the analyzer, as SetShortReductions demands.
QEVSyntaxAnalyzer::QEVSyntaxAnalyzer() : SyntaxAnalyzer(true, true) {
    SetShortReductions(kShortReductions.data(), kShortReductions.size());
}

// The local struct may call the private ReduceHere because a class local to a member function has
// that function's access rights. It holds only a reference and lives until RunLoop returns.
void QEVSyntaxAnalyzer::RunParse() {
    struct Direct {
        QEVSyntaxAnalyzer& analyzer;
        ReducedNode Reduce(int32_t production, int32_t length) { return analyzer.ReduceHere(production, length); }
    } direct{*this};
    RunLoop(direct);
}

// Gives callers of the virtual function the same result as the inlined path, so both must keep
// going through ReduceHere.
ReducedNode QEVSyntaxAnalyzer::Reduce(int32_t production, int32_t length) { return ReduceHere(production, length); }

inline ReducedNode QEVSyntaxAnalyzer::ReduceHere(int32_t production, int32_t length) {
    if (PassesFirstNode(production)) {
        // The most frequent reductions, kept short.
        ParseStackEntry& first = EntryAt(0);
        // The node moves out of its entry together with the known end of its chain; dropping
        // `last` would make a later append walk the list again.
        if (first.node) {
            first.node->line = LookaheadLine();
            return {std::move(first.node), first.last};
        }
        // With no node here, the reduction that wraps this phrase as a statement finds its first
        // symbol empty and throws Custom below.
        if (production == ExpressionStatementRule) return {}; // a lone ";": its statement decides
        throw ParserException(ParserError::Custom);
    }
    ReducedNode reduced = Build(production, length);
    if (reduced.node) {
        reduced.node->line = LookaheadLine();
        return reduced;
    }
    // Only these productions may end without a node. The program ones have stored their tree in
    // root_ by now, so the line stamp above does not touch it. A new production that can yield
    // nothing must be added here, or it is refused.
    switch (production) {
    case OptionalListEmpty:
    case InitializerEmpty:
    case IndexEmpty:
    case ProgramBoth:
    case ProgramStatements:
    case ProgramEmpty:
    case ExpressionStatementRule: // a lone ";": its statement decides
        return reduced;
    default:
        throw ParserException(ParserError::Custom);
    }
}

inline ReducedNode QEVSyntaxAnalyzer::Build(int32_t production, int32_t length) {
    // Moving leaves the entry's node null, so a second take of the same entry yields nothing. An
    // index outside the production throws from EntryAt.
    auto take = [this](int32_t k) { return std::move(EntryAt(k).node); };
    auto pass = [this](int32_t k) {
        ParseStackEntry& e = EntryAt(k);
        return ReducedNode{std::move(e.node), e.last};
    };
    auto lexeme = [this](int32_t k) { return EntryAt(k).lexeme; };
    // A new node has no next link: it is the last of its own chain.
    auto single = [](std::unique_ptr<AlphaNode> node) {
        AlphaNode* last = node.get();
        return ReducedNode{std::move(node), last};
    };
    // C++ leaves the evaluation order of the two takes open, which does not matter because they
    // empty different entries.
    auto binary = [&](int32_t kind) { return single(NewNode(kind, take(0), take(2))); };
    // The list in entry `list` with the chain in entry `item` appended.
    auto append = [this](int32_t list, int32_t item) {
        ParseStackEntry& l = EntryAt(list);
        ParseStackEntry& i = EntryAt(item);
        ReducedNode out{std::move(l.node), l.last};
        // An empty list is replaced by the item, whose own chain end comes along.
        if (!out.node) return ReducedNode{std::move(i.node), i.last};
        if (i.node) out.last = Append(out.last ? out.last : LastInChain(out.node.get()), std::move(i.node), i.last);
        return out;
    };

    switch (production) {
    case ListFirst:
    case OptionalList:
    case AssignmentValue:
    case ValueExpression:
    case StatementBlock:
    case StatementExpression:
    case StatementIf:
    case StatementLoop:
    case DeclarationFirst:
    case StatementFirst:
    case LiteralExpression:
        return pass(0);
    case InitializerLiteral:
    case BlockDeclarations:
    case BlockStatements:
    case Parenthesized:
        return pass(1);
    case ExpressionStatementRule:
        return pass(0);
    case IndexList:
        return pass(1);
    // The item is entry 2 because a separator stands between it and the list; declarations and
    // statements follow each other directly, so theirs is entry 1.
    case ListAppend:
        return append(0, 2);
    case DeclarationAppend:
    case StatementAppend:
        return append(0, 1);
    // Entry 0 is the opening brace. Declarations come first in the joined chain, then the
    // statements.
    case BlockBoth:
        return append(1, 2);
    case OptionalListEmpty:
    case InitializerEmpty:
    case IndexEmpty:
        return {};

    case Assignment:
        return single(NewNode(AlphaKind::Assign, take(0), take(2)));
    // Entry 1 is the optional index, whose node is null when IndexEmpty was reduced, so a plain
    // name gets no child.
    case TargetDotted:
    case TargetIdentifier:
    case VariableIdentifier:
    case VariableDotted:
        return single(NewNamedNode(AlphaKind::VariableUse, lexeme(0), take(1)));

    // An empty block still needs a node, since ReduceHere would refuse the reduction without one.
    case BlockEmpty:
        return single(NewNode(AlphaKind::Empty));
    case DeclarationRule: {
        // TypeKeyword Identifier OptionalIndex Initializer ";": the keyword
        // does not reach the tree (every declared local is an integer).
        take(0);
        auto node = NewNamedNode(AlphaKind::Declaration, lexeme(1), take(3));
        // For 'int a[3] = 5;' the entries are 0 the keyword, 1 the name, 2 the index and 3 the
        // initializer, so the 5 was taken above and the 3 goes here.
        node->child1 = take(2);
        return single(std::move(node));
    }

    // In 'if (c) a else b' the condition is entry 2 and the branches are entries 4 and 6. The
    // condition goes to child4 here and in the loops below, apart from the body.
    case IfElseRule: {
        auto node = NewNode(AlphaKind::IfElse, take(4), take(6));
        node->child4 = take(2);
        return single(std::move(node));
    }
    case IfRule:
    case WhileRule: {
        auto node = NewNode(production == IfRule ? AlphaKind::If : AlphaKind::While, take(4));
        node->child4 = take(2);
        return single(std::move(node));
    }
    // The body precedes the condition in 'do a while (c)', so the entry numbers are swapped
    // against WhileRule while the children keep their roles.
    case DoWhileRule: {
        auto node = NewNode(AlphaKind::DoWhile, take(1));
        node->child4 = take(4);
        return single(std::move(node));
    }
    // In 'for (a; b; c) d' the parts are entries 2, 4, 6 and 8: a and d go to the constructor, b
    // to child4 and c to child5.
    case ForRule: {
        auto node = NewNode(AlphaKind::ForLoop, take(2), take(8));
        node->child4 = take(4);
        node->child5 = take(6);
        return single(std::move(node));
    }

    // Both lists become one chain whose head is the root. root_ changes only in the three program
    // productions, so it belongs to the current text only once Parse has returned.
    case ProgramBoth: {
        ReducedNode program = append(0, 1);
        root_ = std::move(program.node);
        return {};
    }
    case ProgramStatements:
        root_ = take(0);
        return {};
    case ProgramEmpty:
        root_ = NewNode(AlphaKind::Empty);
        return {};

    // The left operand is entry 0 and the right one entry 2, an order that subtraction, division,
    // exponentiation and the comparisons depend on.
    case AddRule: return binary(AlphaKind::Add);
    case SubtractRule: return binary(AlphaKind::Subtract);
    case MultiplyRule: return binary(AlphaKind::Multiply);
    case DivideRule: return binary(AlphaKind::Divide);
    case ExponentRule: return binary(AlphaKind::Exponent);
    case AndRule: return binary(AlphaKind::LogicalAnd);
    case OrRule: return binary(AlphaKind::LogicalOr);
    case LessRule: return binary(AlphaKind::LessThan);
    case GreaterRule: return binary(AlphaKind::GreaterThan);
    case LessEqualRule: return binary(AlphaKind::LessThanOrEqualTo);
    case GreaterEqualRule: return binary(AlphaKind::GreaterThanOrEqualTo);
    case EqualRule: return binary(AlphaKind::EqualTo);
    case NotEqualRule: return binary(AlphaKind::NotEqualTo);
    case NegateRule: return single(NewNode(AlphaKind::Negate, take(1)));
    case NotRule: return single(NewNode(AlphaKind::Not, take(1)));

    case IncludeRule:
        return single(NewNamedNode(AlphaKind::Include, lexeme(2)));
    case ReturnRule: return single(NewNode(AlphaKind::Return));
    case ReturnValueRule: return single(NewNode(AlphaKind::ReturnValue, take(1)));
    case BreakRule: return single(NewNode(AlphaKind::Break));
    case BreakValueRule: return single(NewNode(AlphaKind::BreakValue, take(1)));
    case TraceRule: return single(NewNode(AlphaKind::Trace));
    case TraceTwoValuesRule: return single(NewNode(AlphaKind::TraceTwoValues, take(2), take(4)));
    case TraceValueRule: return single(NewNode(AlphaKind::TraceValue, take(1)));

    case RealLiteral:
    case FractionLiteral:
        return single(NewConstant(FloatLiteral(lexeme(0))));
    case DecimalLiteral:
        return single(NewConstant(UnsignedLiteral(lexeme(0), 10)));
    case OctalLiteral:
        return single(NewConstant(UnsignedLiteral(lexeme(0), 8)));
    // Truth values become ordinary number constants, with no kind of their own in the tree.
    case TrueLiteral:
        return single(NewConstant(1.0f));
    case FalseLiteral:
        return single(NewConstant(0.0f));
    // Cuts off the first and last character, the quotes: a lexeme of 5 characters keeps the 3 from
    // index 1. Below two characters the subtraction would wrap around, so the text is taken as
    // empty. Escapes are not translated here.
    case StringLiteral: {
        std::string_view text = EntryAt(0).lexeme;
        return single(NewNamedNode(AlphaKind::ConstantText,
                                   text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string_view()));
    }

    // A carrier for the name only: the call production moves the name out and lets this node go.
    case FunctionNameDotted:
    case FunctionNameIdentifier:
        return single(NewNamedNode(AlphaKind::FunctionName, lexeme(0)));

    default:
        break;
    }

    // DeclarationRule throws this node away, yet it has to exist because a type reduction without
    // a node is refused.
    if (production >= TypeInt && production <= TypeObject) {
        return single(NewNamedNode(AlphaKind::TypeName, lexeme(0)));
    }
    if (production >= CallTenArguments && production <= CallNoArguments) {
        // FunctionName "(" [Expression {"," Expression}] ")": 2 + 2n symbols for n arguments.
        auto call = NewNamedNode(AlphaKind::FunctionCall, "");
        if (auto name = take(0)) call->name = std::move(name->name);
        // A call without arguments has 3 symbols and gives 0. 'f(a, b, c)' has 8, so (8 - 2) / 2 =
        // 3, and the arguments are entries 2, 4 and 6.
        int32_t arguments = length > 3 ? (length - 2) / 2 : 0;
        AlphaNode* previous = nullptr;
        for (int32_t i = 0; i < arguments; ++i) {
            auto argument = take(2 + 2 * i);
            AlphaNode* current = argument.get();
            // The first argument hangs from the call's child0 and each later one from the child2
            // of the argument before it: f(a, b, c) gives call.child0 = a, a.child2 = b, b.child2
            // = c. These links are not the `next` chain used for lists.
            if (!previous) call->child0 = std::move(argument);
            else previous->child2 = std::move(argument);
            // The raw pointer stays valid after the move, as only ownership changed hands. A
            // missing argument leaves previous alone, so the next one present takes its place.
            if (current) previous = current;
        }
        return single(std::move(call));
    }
    // StartProgram, IncludeTwoNames and any number outside the grammar.
    return {};
}

} // namespace tarvik
