/*
 * Turns one entry function of a shader source into GLSL 3.30 text and names the first profile
 * whose limits the result fits. Translate parses the source, finds the entry and hands it to a
 * Translator, which builds the code as strings from the leaves of each expression upwards and adds
 * to a shared cost record as it goes. Misfit then compares that cost with the profiles in table
 * order. An error at any stage is thrown as a CompileError and becomes a message in Translate. The
 * naming of attributes, varyings and constants is shared between the translator and the small
 * public lookups at the end.
 */
#include "engine/render/shaders/shader_translator.h"

#include "engine/render/shaders/shader_syntax.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>

namespace tarvik::shaders {

namespace {

using namespace syntax;

// ---------------------------------------------------------------- the engine's names

struct Varying {
    const char* semantic;
    const char* glsl;   // the GLSL name it reads or writes
    // Written into the attribute's layout qualifier, so these numbers must agree with
    // ShaderAttributeLocation: POSITION1 is 7 here and 0 + 7 * 1 there. Entries that are not
    // vertex inputs hold -1.
    int location;       // vertex inputs only
};

// Inputs of a vertex procedure.
std::optional<Varying> VertexInput(const std::string& semantic)
{
    // A bare semantic and the one ending in 0 give the same entry. The lookup is by exact,
    // case-sensitive text, so a semantic missing here is refused by DeclareParameters.
    static const std::map<std::string, Varying> inputs = {
        {"POSITION", {"POSITION0", "a_POSITION0", 0}},   {"POSITION0", {"POSITION0", "a_POSITION0", 0}},
        {"POSITION1", {"POSITION1", "a_POSITION1", 7}},  {"NORMAL", {"NORMAL0", "a_NORMAL0", 2}},
        {"NORMAL0", {"NORMAL0", "a_NORMAL0", 2}},        {"NORMAL1", {"NORMAL1", "a_NORMAL1", 9}},
        {"COLOR", {"COLOR0", "a_COLOR0", 4}},            {"COLOR0", {"COLOR0", "a_COLOR0", 4}},
        {"TEXCOORD", {"TEXCOORD0", "a_TEXCOORD0", 5}},   {"TEXCOORD0", {"TEXCOORD0", "a_TEXCOORD0", 5}},
        {"TEXCOORD1", {"TEXCOORD1", "a_TEXCOORD1", 6}},
    };
    const auto found = inputs.find(semantic);
    return found == inputs.end() ? std::nullopt : std::optional<Varying>(found->second);
}

// Outputs of a vertex procedure, inputs of a pixel procedure.
std::optional<Varying> Interstage(const std::string& semantic)
{
    // The v_ names are written by the vertex stage and read by the pixel stage, so both must take
    // them from this one table. A vertex procedure's POSITION output is not in it;
    // DeclareParameters handles that case itself.
    static const std::map<std::string, Varying> varyings = {
        {"COLOR", {"COLOR0", "v_COLOR0", -1}},         {"COLOR0", {"COLOR0", "v_COLOR0", -1}},
        {"TEXCOORD", {"TEXCOORD0", "v_TEXCOORD0", -1}}, {"TEXCOORD0", {"TEXCOORD0", "v_TEXCOORD0", -1}},
        {"TEXCOORD1", {"TEXCOORD1", "v_TEXCOORD1", -1}},
    };
    const auto found = varyings.find(semantic);
    return found == varyings.end() ? std::nullopt : std::optional<Varying>(found->second);
}

// The uniform names a source may declare; DeclareParameters refuses others. The parameter's
// declared type is not checked against the name, except that texture0 and texture1 must be
// samplers.
const std::set<std::string>& EngineConstants()
{
    static const std::set<std::string> names = {
        "world_matrix",   "inv_world_matrix", "view_matrix",    "inv_view_matrix",   "proj_matrix",
        "view_proj_matrix", "world_view_proj_matrix", "bounding_matrix", "inv_bounding_matrix",
        "material_diffuse", "arbitrary",      "env_strength",   "weight",            "light_pos",
        "light_diffuse",  "texture0",         "texture1",
    };
    return names;
}

// GLSL for a float: always with a point or an exponent, in the C locale.
std::string FloatText(double value)
{
    char buffer[64];
    // Narrowing to float first gives the shortest text that reads back as the same float, so 0.1
    // stays "0.1". The buffer is not null-terminated, hence the end pointer in the next step.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value));
    std::string text(buffer, r.ptr);
    // A bare "1" would be an integer in GLSL, where 1 / 2 is 0. Here 1 becomes "1.0", while
    // "1e+10" already reads as a float.
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

// Widens or cuts a value of type `from` to `to` (scalars widen, vectors may
// shorten as the source language allows); nothing when it cannot.
std::optional<std::string> Convert(const std::string& code, const Type& from, const Type& to)
{
    // Matrices can pass only here, by being of exactly the same type; the next test turns down any
    // other conversion that involves one.
    if (from == to)
        return code;
    if (!from.IsVectorish() || !to.IsVectorish())
        return std::nullopt;
    if (from.IsScalar())
        return to.IsScalar() ? code : to.Glsl() + "(" + code + ")";
    // A vector does not grow: float2 to float3 is refused, since there is no value for the missing
    // component.
    if (to.columns > from.columns)
        return std::nullopt;
    static const char* const masks[] = {"", ".x", ".xy", ".xyz", ".xyzw"};
    // The mask is picked by the target's width, so float4 to float2 gives "(code).xy". Entry 0
    // only pads the table.
    return "(" + code + ")" + masks[to.columns];
}

// The four components a varying carries: (x, y, z, w) with 0, 0, 1 filling in.
std::string ToVec4(const std::string& code, const Type& type)
{
    // Finish passes only output parameters, which DeclareParameters has limited to one to four
    // columns, so the default case is a vec4 already.
    switch (type.columns) {
    case 1: return "vec4(" + code + ", 0.0, 0.0, 1.0)";
    case 2: return "vec4(" + code + ", 0.0, 1.0)";
    case 3: return "vec4(" + code + ", 1.0)";
    default: return code;
    }
}

// ---------------------------------------------------------------- translation of one entry

struct Value {
    // A whole GLSL expression. Operators put parentheses round their own result, so a parent can
    // splice this text in without thinking about precedence.
    std::string code;
    Type type;
    bool leaf = true;      // needs no register of its own
    // Set by Computed and collected per statement by Count; Temporaries adds the live locals to
    // it.
    int scratch = 0;       // temporaries while it is computed
    int textureDepth = 0;  // texture reads nested in its computation
    bool plainInput = false; // an input parameter as it is (or swizzled)
};

// A parameter or a local of the entry. Both kinds live in one map, so a local cannot take a
// parameter's name. The span from firstStatement to lastUse is the time a local occupies a
// register.
struct Symbol {
    enum Kind { Input, Output, Uniform, Local } kind;
    Type type;
    int arraySize = 0;
    std::string glsl;
    // Points into the Function being translated, and is null for locals. Finish may follow it
    // without a test because it goes through `order`, which holds parameters only.
    const Param* param = nullptr;
    int firstStatement = -1; // locals: the declaring statement
    int lastUse = -1;
    bool used = false;
};

// Serves a single Run: body, cost, symbols and literals build up and are not reset. It keeps a
// reference to the Function, which must outlive it. Set functionNames before Run and read
// usesVertexTexture after it.
class Translator {
public:
    Translator(const Function& f, Stage stage) : function(f), stage(stage) {}

    TranslatedShader Run()
    {
        // Parameters come first because statements resolve names through the symbol map. Finish
        // comes last because it needs the used flags, the literals and the live ranges that the
        // statements leave behind.
        DeclareParameters();
        for (size_t i = 0; i < function.body.size(); ++i)
            TranslateStatement(static_cast<int>(i), function.body[i]);
        // The flag is set when the parameter is declared, so this tests for the presence of the
        // output and not for an assignment to it.
        if (stage == Stage::Vertex && !writesPosition)
            Fail(function.line, "a vertex procedure writes an output with the semantic POSITION");
        if (stage == Stage::Pixel && !writesColour)
            Fail(function.line, "a pixel procedure writes an output with the semantic COLOR0");
        return Finish();
    }

private:
    void DeclareParameters()
    {
        // Holds the semantics in their table form, so COLOR and COLOR0 on two outputs count as the
        // same one. Inputs are not entered: two of them may share a semantic.
        std::set<std::string> outputs;
        for (const Param& p : function.params) {
            if (symbols.count(p.name))
                Fail(p.line, "'" + p.name + "' is declared twice");
            Symbol s;
            s.type = p.type;
            s.arraySize = p.arraySize;
            s.param = &p;
            // The prefix keeps source names apart from GLSL keywords and built-ins and from the
            // a_, v_ and f_ names of the interface. Uniforms get c_ instead, which must match
            // ShaderConstant::GlslName.
            s.glsl = "t_" + p.name;
            if (p.uniform) {
                s.kind = Symbol::Uniform;
                if (!p.semantic.empty())
                    Fail(p.line, "a uniform parameter takes no semantic");
                if (!EngineConstants().count(p.name))
                    Fail(p.line, "'" + p.name + "' is not one of the engine's constants");
                const bool sampler = p.type.kind == Type::Sampler;
                const bool samplerName = p.name == "texture0" || p.name == "texture1";
                // Refuses both mismatches: a sampler under another name, and texture0 or texture1
                // declared as something else. Finish relies on it when it derives a sampler's
                // register from its name.
                if (sampler != samplerName)
                    Fail(p.line, sampler ? "the samplers are texture0 and texture1"
                                         : "'" + p.name + "' is a sampler2D");
                if (sampler && p.arraySize)
                    Fail(p.line, "sampler arrays are not part of the shader subset");
                s.glsl = "c_" + p.name;
            } else {
                if (p.arraySize)
                    Fail(p.line, "only uniform parameters may be arrays");
                if (p.type.kind != Type::Float || p.type.matrix)
                    Fail(p.line, "a varying parameter is a float, float2, float3 or float4");
                if (p.semantic.empty())
                    Fail(p.line, "the parameter '" + p.name + "' needs a semantic");
                std::optional<Varying> v;
                if (p.out) {
                    s.kind = Symbol::Output;
                    // Only a vertex procedure has this output, and only under the plain spelling
                    // POSITION. A semantic that matches no branch leaves `v` empty and is refused
                    // below.
                    if (stage == Stage::Vertex && p.semantic == "POSITION") {
                        v = Varying{"POSITION", "gl_Position", -1};
                    } else if (stage == Stage::Vertex) {
                        v = Interstage(p.semantic);
                    } else if (p.semantic == "COLOR" || p.semantic == "COLOR0") {
                        v = Varying{"COLOR0", "f_COLOR0", -1};
                    }
                    if (v && !outputs.insert(v->semantic).second)
                        Fail(p.line, "two outputs have the semantic " + std::string(v->semantic));
                } else {
                    s.kind = Symbol::Input;
                    // The stage decides the table: a vertex procedure reads attributes, a pixel
                    // procedure reads what the vertex stage wrote.
                    v = stage == Stage::Vertex ? VertexInput(p.semantic) : Interstage(p.semantic);
                }
                if (!v)
                    Fail(p.line, "the semantic '" + p.semantic + "' is not part of the shader subset here");
                if (p.out) {
                    if (std::string(v->glsl) == "gl_Position")
                        writesPosition = true;
                    if (std::string(v->glsl) == "f_COLOR0")
                        writesColour = true;
                }
                // Each input and output gets an entry and uniforms get none; Finish uses at() on
                // this map for just those two kinds.
                varyings[p.name] = *v;
            }
            symbols[p.name] = s;
            // The symbol map sorts by name, so declaration order is kept separately. Finish
            // numbers the constant registers by it.
            order.push_back(p.name);
        }
    }

    // Returns only for a known name, since Fail does not return. The reference stays valid while
    // later locals are added, because a std::map does not move its elements.
    Symbol& Lookup(const std::string& name, int line)
    {
        const auto found = symbols.find(name);
        if (found == symbols.end()) {
            if (name == "gl_Position" || name.compare(0, 3, "gl_") == 0)
                Fail(line, "'" + name + "' is not part of the shader subset");
            Fail(line, "undeclared name '" + name + "'");
        }
        return found->second;
    }

    void TranslateStatement(int index, const Statement& s)
    {
        // Must be set before the value is evaluated: Use stamps it on the locals that are read.
        current = index;
        // The value is evaluated before the target is declared, so `float x = x;` fails with an
        // undeclared name instead of reading itself.
        Value value = Evaluate(*s.value, 0);
        if (s.declared) {
            if (symbols.count(s.target))
                Fail(s.line, "'" + s.target + "' is declared twice");
            Symbol local;
            local.kind = Symbol::Local;
            local.type = *s.declared;
            local.glsl = "t_" + s.target;
            local.firstStatement = index;
            // A local that is never read still takes a register in its own statement.
            local.lastUse = index;
            const std::optional<std::string> code = Convert(value.code, value.type, local.type);
            if (!code)
                Fail(s.line, "cannot assign " + value.type.Hlsl() + " to " + local.type.Hlsl());
            body += "    " + local.type.Glsl() + " " + local.glsl + " = " + *code + ";\n";
            symbols[s.target] = local;
            Count(value, index);
            return;
        }
        Symbol& target = Lookup(s.target, s.line);
        // Inputs may be assigned, because Finish copies them into ordinary variables at the top of
        // main.
        if (target.kind == Symbol::Uniform)
            Fail(s.line, "the constant '" + s.target + "' cannot be assigned");
        Type to = target.type;
        std::string lhs = target.glsl;
        if (!s.mask.empty()) {
            if (!target.type.IsVectorish())
                Fail(s.line, "a write mask needs a vector");
            const std::string mask = SwizzleMask(s.mask, target.type, s.line);
            // A set drops repeats, so a mask such as .xx comes out shorter than its text; GLSL
            // does not allow writing a component twice.
            std::set<char> seen(mask.begin(), mask.end());
            if (seen.size() != mask.size())
                Fail(s.line, "a write mask names each component once");
            // The value has to fit the mask and not the whole target: with `.xy` a scalar widens
            // to vec2 and a float4 is cut to its first two components.
            to = Type::Vector(static_cast<int>(mask.size()));
            lhs += "." + mask;
        }
        // A write counts as a use, so the register stays taken up to the last assignment even when
        // nothing reads it afterwards.
        if (target.kind == Symbol::Local)
            target.lastUse = index;
        target.used = true;
        const std::optional<std::string> code = Convert(value.code, value.type, to);
        if (!code)
            Fail(s.line, "cannot assign " + value.type.Hlsl() + " to " + to.Hlsl());
        body += "    " + lhs + " = " + *code + ";\n";
        Count(value, index);
    }

    // The instruction and register cost of one statement's value.
    void Count(const Value& value, int index)
    {
        // Computed has already counted the instructions of a computed value. A leaf has counted
        // none, so `x = a` costs one here, the same as `x = a + b`.
        if (value.leaf)
            ++cost.instructions; // a plain move
        scratchAt.push_back({index, value.scratch});
    }

    // xyzw or rgba, within the type's size; returned as xyzw.
    std::string SwizzleMask(const std::string& text, const Type& type, int line)
    {
        // Rules out empty text before text[0] picks the letter set below.
        if (text.empty() || text.size() > 4)
            Fail(line, "bad swizzle '." + text + "'");
        const std::string xyzw = "xyzw", rgba = "rgba";
        // The first letter settles the set for the whole mask, so .xg fails. On a float3, .bgr
        // finds places 2, 1, 0 and returns "zyx", while .w is place 3 and is refused.
        const bool colour = rgba.find(text[0]) != std::string::npos;
        std::string mask;
        for (const char c : text) {
            const size_t at = (colour ? rgba : xyzw).find(c);
            if (at == std::string::npos || static_cast<int>(at) >= type.columns)
                Fail(line, "bad swizzle '." + text + "' on " + type.Hlsl());
            mask += xyzw[at];
        }
        return mask;
    }

    // Walks the tree recursively; children are evaluated one level deeper, which bounds the
    // recursion. Besides returning the text it records literals, uses and costs in the members, so
    // each node must be evaluated only once.
    Value Evaluate(const Expr& e, int depth)
    {
        if (depth > kMaxHeight)
            Fail(e.line, "expression nested too deeply");
        switch (e.kind) {
        case Expr::Number: {
            // A set, so a value that occurs twice takes one place; Finish packs four to a constant
            // register. Array indices do not reach this case, because the Index case reads the
            // number straight from its node.
            literals.insert(static_cast<float>(e.number));
            return {FloatText(e.number), Type::Scalar()};
        }
        case Expr::Name: {
            Symbol& s = Lookup(e.text, e.line);
            // Whole arrays and samplers have no value of their own. The Index case and tex2D look
            // these names up themselves and so do not pass through here.
            if (s.kind == Symbol::Uniform && s.arraySize)
                Fail(e.line, "the array '" + e.text + "' is used only through an index");
            if (s.kind == Symbol::Uniform && s.type.kind == Type::Sampler)
                Fail(e.line, "a sampler is used only in tex2D");
            Use(s);
            Value v{s.glsl, s.type};
            v.plainInput = s.kind == Symbol::Input;
            return v;
        }
        case Expr::Index: {
            const Expr& base = *e.args[0];
            if (base.kind != Expr::Name)
                Fail(e.line, "only uniform arrays may be indexed");
            Symbol& s = Lookup(base.text, base.line);
            if (s.kind != Symbol::Uniform || s.arraySize == 0)
                Fail(e.line, "only uniform arrays may be indexed");
            const Expr& index = *e.args[1];
            // A negative index is refused here too, since its node is a Negate and not a Number.
            // With an array of 4 the next test lets 0 to 3 through.
            if (index.kind != Expr::Number || !index.integral)
                Fail(e.line, "an array index is a whole number written out");
            if (index.number >= s.arraySize)
                Fail(e.line, "the index " + index.text + " is beyond the array '" + base.text + "'");
            Use(s);
            return {s.glsl + "[" + std::to_string(static_cast<int>(index.number)) + "]", s.type};
        }
        case Expr::Swizzle: {
            Value base = Evaluate(*e.args[0], depth + 1);
            if (!base.type.IsVectorish())
                Fail(e.line, "a swizzle needs a scalar or a vector");
            const std::string mask = SwizzleMask(e.text, base.type, e.line);
            // Only text and type change. The rest of the base is kept, so swizzling costs no
            // instruction or register, and a swizzled input still counts as a plain input.
            base.code = "(" + base.code + ")." + mask;
            base.type = Type::Vector(static_cast<int>(mask.size()));
            return base;
        }
        case Expr::Negate: {
            Value v = Evaluate(*e.args[0], depth + 1);
            if (!v.type.IsVectorish())
                Fail(e.line, "'-' needs a scalar or a vector");
            // Negation is counted as free and a leaf stays a leaf. It does stop being a plain
            // input, so tex2D with a coordinate of -uv is treated as a computed read.
            v.code = "(-" + v.code + ")";
            v.plainInput = false;
            return v;
        }
        case Expr::Binary: return Binary(e, depth);
        case Expr::Call: return Call(e, depth);
        }
        Fail(e.line, "unexpected expression");
    }

    // Marks a name as read. For a uniform this decides whether Finish declares it at all; for a
    // local it stretches the live range to the current statement.
    void Use(Symbol& s)
    {
        s.used = true;
        if (s.kind == Symbol::Local)
            s.lastUse = std::max(s.lastUse, current);
    }

    // A computed value: its children's scratch registers and one instruction count.
    Value Computed(std::string code, Type type, const std::vector<const Value*>& children, int instructions)
    {
        // The third initialiser makes the result a non-leaf: it needs a register while its parent
        // works on its other operands.
        Value v{std::move(code), type, false};
        // The number of earlier operands already sitting in registers while the next one is
        // computed. Leaves are not counted.
        int held = 0;
        for (const Value* child : children) {
            v.scratch = std::max(v.scratch, held + child->scratch);
            v.textureDepth = std::max(v.textureDepth, child->textureDepth);
            if (!child->leaf)
                ++held;
        }
        // All computed operands are held at once when the instruction itself runs. For a * b + c *
        // d neither product needs scratch, but both results wait for the sum, giving 2; for a + c
        // * d it is 1.
        v.scratch = std::max(v.scratch, held);
        cost.instructions += instructions;
        return v;
    }

    Value Binary(const Expr& e, int depth)
    {
        Value a = Evaluate(*e.args[0], depth + 1);
        Value b = Evaluate(*e.args[1], depth + 1);
        if (!a.type.IsVectorish() || !b.type.IsVectorish())
            Fail(e.line, "'" + e.text + "' takes scalars and vectors; matrices go through mul");
        // Either the types match or one side is a scalar. GLSL's own operators spread a scalar
        // over a vector, so the operands need no conversion here.
        if (!(a.type == b.type) && !a.type.IsScalar() && !b.type.IsScalar())
            Fail(e.line, "cannot combine " + a.type.Hlsl() + " and " + b.type.Hlsl() + " with '" + e.text + "'");
        const Type type = a.type.IsScalar() ? b.type : a.type;
        int instructions = 1;
        if (e.text == "/") {
            // Makes Misfit pass over the profiles that have no divide, such as ps_1_1.
            cost.usesDivideOrRoot = true;
            instructions = 2;
        }
        return Computed("(" + a.code + " " + e.text + " " + b.code + ")", type, {&a, &b}, instructions);
    }

    std::vector<Value> Arguments(const Expr& e, int depth, size_t count)
    {
        // Checked before anything is evaluated; callers then index the returned values without
        // testing the size.
        if (e.args.size() != count)
            Fail(e.line, "'" + e.text + "' takes " + std::to_string(count) + " argument" + (count == 1 ? "" : "s"));
        std::vector<Value> values;
        for (const auto& arg : e.args)
            values.push_back(Evaluate(*arg, depth + 1));
        return values;
    }

    void NeedVectorish(const Expr& e, const std::vector<Value>& values)
    {
        for (const Value& v : values)
            if (!v.type.IsVectorish())
                Fail(e.line, "'" + e.text + "' takes scalars and vectors");
    }

    // Two operands of one type, or a scalar that widens to the other's.
    Type Common(const Expr& e, const Value& a, const Value& b)
    {
        // float3 with float gives float3 from either side; float2 with float3 fails.
        if (a.type == b.type || b.type.IsScalar())
            return a.type;
        if (a.type.IsScalar())
            return b.type;
        Fail(e.line, "cannot combine " + a.type.Hlsl() + " and " + b.type.Hlsl() + " in '" + e.text + "'");
    }

    // The optional is opened without a test, so `to` must come from Common over this value: then
    // the value is either of that type or a scalar, and Convert succeeds. It is needed because
    // GLSL has no min(float, vec3).
    std::string Widened(const Value& v, const Type& to) { return *Convert(v.code, v.type, to); }

    Value Call(const Expr& e, int depth)
    {
        const std::string& f = e.text;
        // Type names are tried before the functions, so `float4(...)` is taken as a constructor.
        if (const std::optional<Type> type = TypeNamed(f)) {
            if (type->kind != Type::Float)
                Fail(e.line, "'" + f + "' cannot be constructed");
            std::vector<Value> values;
            int components = 0;
            for (const auto& arg : e.args) {
                values.push_back(Evaluate(*arg, depth + 1));
                if (!values.back().type.IsVectorish())
                    Fail(e.line, "a constructor takes scalars and vectors");
                // Counting columns is enough because matrices were just refused. float4(p, 1.0)
                // with a float3 p gives 3 + 1 = 4; float4(x) with one scalar gives 1 and is
                // refused.
                components += values.back().type.columns;
            }
            if (components != type->Components())
                Fail(e.line, "'" + f + "' needs " + std::to_string(type->Components()) + " components, not " +
                                 std::to_string(components));
            std::string code = type->Glsl() + "(";
            std::vector<const Value*> children;
            for (size_t i = 0; i < values.size(); ++i) {
                code += (i ? ", " : "") + values[i].code;
                children.push_back(&values[i]);
            }
            // With a single argument the constructor rearranges nothing and is counted as free.
            return Computed(code + ")", *type, children, values.size() > 1 ? 1 : 0);
        }
        if (f == "mul") {
            std::vector<Value> v = Arguments(e, depth, 2);
            const Type& a = v[0].type;
            const Type& b = v[1].type;
            if (a.IsScalar() || b.IsScalar()) {
                const Type type = a.IsScalar() ? b : a;
                return Computed("(" + v[0].code + " * " + v[1].code + ")", type, {&v[0], &v[1]}, b.Components());
            }
            if (!a.matrix && b.matrix) {
                if (a.columns != b.rows)
                    Fail(e.line, "mul of a " + a.Hlsl() + " and a " + b.Hlsl() + " does not fit");
                // The operands are swapped on purpose. A source matrix of R rows and C columns is
                // declared as matRxC, which in GLSL has R columns of C components, the transpose.
                // A float4 times a float4x3 therefore becomes mat4x3 * vec4 and gives a vec3.
                // Undoing the swap would break the sizes or the result.
                return Computed("(" + v[1].code + " * " + v[0].code + ")", Type::Vector(b.columns), {&v[0], &v[1]},
                                b.columns);
            }
            if (a.matrix && !b.matrix) {
                if (b.columns != a.columns)
                    Fail(e.line, "mul of a " + a.Hlsl() + " and a " + b.Hlsl() + " does not fit");
                // The same transposition from the other side: a float3x4 times a float4 becomes
                // vec4 * mat3x4, which gives a.rows = 3 components.
                return Computed("(" + v[1].code + " * " + v[0].code + ")", Type::Vector(a.rows), {&v[0], &v[1]},
                                a.rows);
            }
            if (a.matrix && b.matrix) {
                if (a.columns != b.rows)
                    Fail(e.line, "mul of a " + a.Hlsl() + " and a " + b.Hlsl() + " does not fit");
                // Swapped for the same reason, as the transpose of a product is the product of the
                // transposes in reverse. A float2x3 times a float3x4 becomes mat3x4 * mat2x3, a
                // mat2x4, which is how GLSL spells the float2x4 result.
                return Computed("(" + v[1].code + " * " + v[0].code + ")", Type{Type::Float, a.rows, b.columns, true},
                                {&v[0], &v[1]}, a.rows * b.columns);
            }
            // Only two true vectors get this far, and their mul is the dot product.
            if (!(a == b))
                Fail(e.line, "mul of a " + a.Hlsl() + " and a " + b.Hlsl() + " does not fit");
            return Computed("dot(" + v[0].code + ", " + v[1].code + ")", Type::Scalar(), {&v[0], &v[1]}, 1);
        }
        if (f == "dot") {
            std::vector<Value> v = Arguments(e, depth, 2);
            NeedVectorish(e, v);
            if (!(v[0].type == v[1].type))
                Fail(e.line, "dot takes two values of one type");
            if (v[0].type.IsScalar())
                return Computed("(" + v[0].code + " * " + v[1].code + ")", Type::Scalar(), {&v[0], &v[1]}, 1);
            return Computed("dot(" + v[0].code + ", " + v[1].code + ")", Type::Scalar(), {&v[0], &v[1]}, 1);
        }
        if (f == "normalize" || f == "length") {
            std::vector<Value> v = Arguments(e, depth, 1);
            NeedVectorish(e, v);
            cost.usesDivideOrRoot = true;
            const Type type = f == "length" ? Type::Scalar() : v[0].type;
            return Computed(f + "(" + v[0].code + ")", type, {&v[0]}, 3);
        }
        if (f == "lerp") {
            std::vector<Value> v = Arguments(e, depth, 3);
            NeedVectorish(e, v);
            const Type type = Common(e, v[0], v[1]);
            // The weight goes out without widening because mix accepts a float weight for vector
            // values. When the values are scalars, the weight must be a scalar as well.
            if (!(v[2].type == type) && !v[2].type.IsScalar())
                Fail(e.line, "lerp's weight is a scalar or of the values' type");
            return Computed("mix(" + Widened(v[0], type) + ", " + Widened(v[1], type) + ", " + v[2].code + ")", type,
                            {&v[0], &v[1], &v[2]}, stage == Stage::Pixel ? 1 : 2);
        }
        if (f == "min" || f == "max") {
            std::vector<Value> v = Arguments(e, depth, 2);
            NeedVectorish(e, v);
            cost.usesMinMaxAbs = true;
            const Type type = Common(e, v[0], v[1]);
            return Computed(f + "(" + Widened(v[0], type) + ", " + Widened(v[1], type) + ")", type, {&v[0], &v[1]},
                            1);
        }
        if (f == "saturate" || f == "abs") {
            std::vector<Value> v = Arguments(e, depth, 1);
            NeedVectorish(e, v);
            if (f == "abs")
                cost.usesMinMaxAbs = true;
            const std::string code =
                f == "abs" ? "abs(" + v[0].code + ")" : "clamp(" + v[0].code + ", 0.0, 1.0)";
            // The pixel units saturate for free.
            return Computed(code, v[0].type, {&v[0]}, f == "saturate" && stage == Stage::Pixel ? 0 : 1);
        }
        if (f == "tex2D") {
            // Arguments is not used here: it would evaluate the sampler's name, which Evaluate
            // refuses outside tex2D.
            if (e.args.size() != 2)
                Fail(e.line, "'tex2D' takes 2 arguments");
            const Expr& sampler = *e.args[0];
            if (sampler.kind != Expr::Name)
                Fail(e.line, "tex2D reads texture0 or texture1");
            Symbol& s = Lookup(sampler.text, sampler.line);
            if (s.kind != Symbol::Uniform || s.type.kind != Type::Sampler)
                Fail(e.line, "tex2D reads texture0 or texture1");
            Use(s);
            Value uv = Evaluate(*e.args[1], depth + 1);
            if (!uv.type.IsVectorish() || uv.type.columns < 2)
                Fail(e.line, "tex2D's coordinates are a float2");
            // The vertex stage has no derivatives to choose a mip level from, so the read below
            // names level 0 explicitly.
            if (stage == Stage::Vertex)
                usesVertexTexture = true;
            // 0: coordinates straight from an input; 1: computed; each texture
            // read inside them adds one.
            if (stage == Stage::Pixel) {
                // A read at an input uv gives 0 and one at uv * 2.0 gives 1. Using tex2D(texture0,
                // uv).xy as the coordinates of a second read gives 1 + 1 = 2.
                const int dependent = uv.plainInput ? 0 : 1 + uv.textureDepth;
                cost.dependentDepth = std::max(cost.dependentDepth, dependent);
            }
            const std::string coordinates = uv.type.columns == 2 ? uv.code : "(" + uv.code + ").xy";
            const std::string code = stage == Stage::Vertex
                                         ? "textureLod(" + s.glsl + ", " + coordinates + ", 0.0)"
                                         : "texture(" + s.glsl + ", " + coordinates + ")";
            ++cost.textureReads;
            // No instruction is counted, because reads have their own counter. Misfit adds the two
            // together for profiles that share one budget.
            Value v = Computed(code, Type::Vector(4), {&uv}, 0);
            // Computed only carried over the depth of the coordinates; this read adds its own
            // level.
            v.textureDepth = uv.textureDepth + 1;
            return v;
        }
        // Only chooses the clearer message for a function that the source does define; both paths
        // fail.
        if (std::any_of(functionNames.begin(), functionNames.end(), [&](const std::string& n) { return n == f; }))
            Fail(e.line, "calls between functions are not part of the shader subset");
        Fail(e.line, "'" + f + "' is not a function of the shader subset");
    }

    // Assembles the final text and completes the cost. It must run once, after the last statement,
    // since it also adds to the instruction count.
    TranslatedShader Finish()
    {
        TranslatedShader out;
        int floatRegister = 0;
        std::string declarations;
        for (const std::string& name : order) {
            const Symbol& s = symbols.at(name);
            const Param& p = *s.param;
            if (s.kind == Symbol::Uniform) {
                if (!s.used)
                    continue; // like a compiler, only what the entry uses gets a register
                ShaderConstant c;
                // GlslName drops the "$" and puts c_ in front, which gives back the uniform name
                // declared below.
                c.name = "$" + p.name;
                c.type = p.type.kind == Type::Sampler ? ShaderConstant::Type::Sampler : ShaderConstant::Type::Float;
                c.rows = p.type.rows;
                c.columns = p.type.columns;
                c.elements = std::max(1, p.arraySize);
                if (c.type == ShaderConstant::Type::Sampler) {
                    // Fixed by name and not by order: an entry that uses only texture1 still gets
                    // register 1.
                    c.registerIndex = p.name == "texture1" ? 1 : 0;
                } else {
                    c.registerIndex = floatRegister;
                    // One register per row: a used float4x4 declared first takes 0 to 3 and the
                    // next constant starts at 4. An array of ten such matrices takes 40.
                    floatRegister += c.rows * c.elements;
                }
                out.constants.push_back(c);
                declarations += "uniform " + p.type.Glsl() + " " + s.glsl +
                                (p.arraySize ? "[" + std::to_string(p.arraySize) + "]" : "") + ";\n";
            }
        }
        // Rounds up to whole registers: 5 distinct literals make (5 + 3) / 4 = 2.
        cost.constantRegisters = floatRegister + static_cast<int>((literals.size() + 3) / 4);
        cost.temporaries = Temporaries();

        std::string head = "#version 330 core\n";
        std::string prologue, epilogue;
        if (stage == Stage::Vertex) {
            std::set<std::string> attributes;
            for (const std::string& name : order) {
                const Symbol& s = symbols.at(name);
                if (s.kind != Symbol::Input)
                    continue;
                const Varying& v = varyings.at(name);
                // Two inputs with one semantic share the attribute, which may be declared only
                // once. It is a vec4 whatever the parameter's width; the prologue cuts it down.
                if (attributes.insert(v.glsl).second)
                    declarations += "layout(location = " + std::to_string(v.location) + ") in vec4 " + v.glsl + ";\n";
            }
            // All three are declared whichever ones the entry writes, so a translated pixel stage
            // finds a match for each of its inputs.
            declarations += "out vec4 v_COLOR0;\nout vec4 v_TEXCOORD0;\nout vec4 v_TEXCOORD1;\n";
            // These defaults must stay ahead of the entry's own outputs, which are appended to the
            // epilogue later and overwrite them.
            epilogue += "    v_COLOR0 = vec4(0.0, 0.0, 0.0, 1.0);\n    v_TEXCOORD0 = vec4(0.0, 0.0, 0.0, 1.0);\n"
                        "    v_TEXCOORD1 = vec4(0.0, 0.0, 0.0, 1.0);\n";
        } else {
            declarations += "in vec4 v_COLOR0;\nin vec4 v_TEXCOORD0;\nin vec4 v_TEXCOORD1;\n"
                            "layout(location = 0) out vec4 f_COLOR0;\n";
        }
        static const char* const masks[] = {"", ".x", ".xy", ".xyz", ".xyzw"};
        for (const std::string& name : order) {
            const Symbol& s = symbols.at(name);
            if (s.kind == Symbol::Input) {
                const Varying& v = varyings.at(name);
                // GLSL inputs are read-only and the source may assign its parameters, so the body
                // works on a copy. A float2 uv with TEXCOORD0 in a pixel procedure gives `vec2
                // t_uv = v_TEXCOORD0.xy;`.
                prologue += "    " + s.type.Glsl() + " " + s.glsl + " = " + v.glsl + masks[s.type.columns] + ";\n";
            } else if (s.kind == Symbol::Output) {
                const Varying& v = varyings.at(name);
                // Starting from zero gives a defined value to components that the body leaves out,
                // for instance when it writes only through a mask.
                prologue += "    " + s.type.Glsl() + " " + s.glsl + " = " +
                            (s.type.IsScalar() ? std::string("0.0") : s.type.Glsl() + "(0.0)") + ";\n";
                epilogue += "    " + std::string(v.glsl) + " = " + ToVec4(s.glsl, s.type) + ";\n";
                ++cost.instructions; // the output's move
            }
        }
        out.glsl = head + declarations + "void main()\n{\n" + prologue + body + epilogue + "}\n";
        // Copied after the loop above, which is still adding the moves of the outputs.
        out.cost = cost;
        return out;
    }

    // The peak over all statements of live locals plus scratch. Both ends of a live range count:
    // with one local live over statements 0 to 2 and another only in 1, statement 1 has 2, and a
    // scratch of 1 makes 3. An empty body gives 0.
    int Temporaries() const
    {
        int most = 0;
        for (const auto& [index, scratch] : scratchAt) {
            int live = 0;
            for (const auto& [name, s] : symbols)
                if (s.kind == Symbol::Local && s.firstStatement <= index && s.lastUse >= index)
                    ++live;
            most = std::max(most, live + scratch);
        }
        return most;
    }

public:
    // The names of all functions in the source, used only to word the error for a call to one of
    // them.
    std::vector<std::string> functionNames;
    bool usesVertexTexture = false;

private:
    const Function& function;
    Stage stage;
    std::map<std::string, Symbol> symbols;
    std::map<std::string, Varying> varyings;
    std::vector<std::string> order;
    std::string body;
    ShaderCost cost;
    std::set<float> literals;
    // One pair for each statement: its index and the scratch registers of its value.
    std::vector<std::pair<int, int>> scratchAt;
    int current = 0;
    bool writesPosition = false;
    bool writesColour = false;
};

// Why a procedure does not fit the profile; empty when it does.
std::string Misfit(const ShaderProfile& p, const ShaderCost& c, bool vertexTexture)
{
    // The tests run in a fixed order and the first failure supplies the message, so a procedure
    // that breaks several limits reports only one.
    const std::string name = p.name;
    if (vertexTexture && !p.vertexTextures)
        return "tex2D in a vertex procedure needs vs_3_0, not " + name;
    if (c.usesDivideOrRoot && !p.divideAndRoots)
        return "division, normalize and length are beyond " + name;
    if (c.usesMinMaxAbs && !p.minMaxAbs)
        return "min, max and abs are beyond " + name;
    // A negative textureReads means reads have no limit of their own and take instruction slots.
    // With 60 instructions and 6 reads, ps_2_0 compares 60 with 64 and 6 with 32, while ps_2_b
    // compares 66 with 512.
    const int slots = p.textureReads < 0 ? c.instructions + c.textureReads : c.instructions;
    if (slots > p.instructions)
        return "the procedure needs " + std::to_string(slots) + " instruction slots, " + name + " has " +
               std::to_string(p.instructions);
    if (p.textureReads >= 0 && c.textureReads > p.textureReads)
        return "the procedure reads " + std::to_string(c.textureReads) + " textures, " + name + " allows " +
               std::to_string(p.textureReads);
    if (c.constantRegisters > p.constantRegisters)
        return "the procedure needs " + std::to_string(c.constantRegisters) + " constant registers, " + name +
               " has " + std::to_string(p.constantRegisters);
    if (c.temporaries > p.temporaries)
        return "the procedure needs " + std::to_string(c.temporaries) + " temporary registers, " + name + " has " +
               std::to_string(p.temporaries);
    // Only pixel reads raise this depth, so the 0 in the vertex profiles refuses nothing.
    if (c.dependentDepth > p.dependentReads)
        return "texture coordinates computed this way are beyond " + name;
    return {};
}

} // namespace

// ---------------------------------------------------------------- public

int ShaderAttributeLocation(VertexUsage usage, int usageIndex)
{
    // Two sets of each usage exist; other indices have no attribute.
    if (usageIndex < 0 || usageIndex > 1)
        return -1;
    // The distance between the sets: five usages at 0 to 4 and the two texture coordinates at 5
    // and 6. The second set starts at 7, so Normal 1 is 9.
    constexpr int elements = 7;
    switch (usage) {
    case VertexUsage::Position: return 0 + elements * usageIndex;
    case VertexUsage::PositionT: return 1 + elements * usageIndex;
    case VertexUsage::Normal: return 2 + elements * usageIndex;
    case VertexUsage::PointSize: return 3 + elements * usageIndex;
    case VertexUsage::Color: return 4 + elements * usageIndex;
    // Does not step by `elements`: both coordinates sit side by side in the gap between the two
    // sets.
    case VertexUsage::TexCoord: return 5 + usageIndex;
    }
    return -1;
}

// "$weight" gives "c_weight"; a name without the "$" is used whole. The emptiness test must come
// before name[0] is read.
std::string ShaderConstant::GlslName() const
{
    return "c_" + (name.empty() || name[0] != '$' ? name : name.substr(1));
}

// The name has to include the "$". A uniform that the entry does not use was left out by Finish
// and gives null. The pointer refers into `constants` and lasts only as long as that vector is
// unchanged.
const ShaderConstant* TranslatedShader::FindConstant(const std::string& name) const
{
    for (const ShaderConstant& c : constants)
        if (c.name == name)
            return &c;
    return nullptr;
}

// Order matters twice: Translate takes the first profile that fits, and FallbackProfile picks one
// by position. Insert a row only with both in mind.
const std::vector<ShaderProfile>& VertexProfiles()
{
    // name, slots, textures, constants, temporaries, divide/roots, min/max/abs, vertex textures, dependent
    static const std::vector<ShaderProfile> profiles = {
        {"vs_1_1", 128, -1, 96, 12, true, true, false, 0},
        {"vs_2_0", 256, -1, 256, 12, true, true, false, 0},
        {"vs_2_a", 256, -1, 256, 13, true, true, false, 0},
        {"vs_3_0", 512, -1, 256, 32, true, true, true, 0},
        {"vs_2_sw", 65536, -1, 8192, 32, true, true, false, 0},
        {"vs_3_sw", 65536, -1, 8192, 32, true, true, true, 0},
    };
    return profiles;
}

// The columns are those of VertexProfiles, and the order matters in the same way. The first four
// rows refuse division and min, so a procedure using either starts its match at ps_2_0.
const std::vector<ShaderProfile>& PixelProfiles()
{
    static const std::vector<ShaderProfile> profiles = {
        {"ps_1_1", 8, 4, 8, 2, false, false, false, 0},
        {"ps_1_2", 8, 4, 8, 2, false, false, false, 0},
        {"ps_1_3", 8, 4, 8, 2, false, false, false, 0},
        {"ps_1_4", 8, 6, 8, 6, false, false, false, 2},
        {"ps_2_0", 64, 32, 32, 12, true, true, false, 5},
        {"ps_2_a", 512, -1, 32, 22, true, true, false, 1000},
        {"ps_2_b", 512, -1, 32, 32, true, true, false, 1000},
        {"ps_3_0", 512, -1, 224, 32, true, true, false, 1000},
        {"ps_2_sw", 65536, -1, 8192, 32, true, true, false, 1000},
        {"ps_3_sw", 65536, -1, 8192, 32, true, true, false, 1000},
    };
    return profiles;
}

// Indices 3 and 7 are vs_3_0 and ps_3_0 in the tables above and must move along with those rows.
const ShaderProfile& FallbackProfile(Stage stage)
{
    return stage == Stage::Vertex ? VertexProfiles()[3] : PixelProfiles()[7];
}

TranslateResult Translate(const std::string& source, const std::string& entry, Stage stage)
{
    TranslateResult result;
    try {
        // Must outlive the translator, which refers to the chosen function in this vector.
        std::vector<Function> functions = ParseSource(source);
        const Function* found = nullptr;
        std::vector<std::string> names;
        for (const Function& f : functions) {
            // Goes through all functions even once the entry is found, so a duplicate anywhere in
            // the source is an error.
            if (std::find(names.begin(), names.end(), f.name) != names.end())
                Fail(f.line, "the function '" + f.name + "' is defined twice");
            names.push_back(f.name);
            if (f.name == entry)
                found = &f;
        }
        if (!found) {
            // No line belongs to this error, so the message has no "(line)" prefix.
            result.message = "error: entry point '" + entry + "' not found";
            return result;
        }
        Translator translator(*found, stage);
        translator.functionNames = names;
        result.shader = translator.Run();
        const auto& profiles = stage == Stage::Vertex ? VertexProfiles() : PixelProfiles();
        for (const ShaderProfile& p : profiles) {
            // An empty text means that the profile fits.
            if (Misfit(p, result.shader.cost, translator.usesVertexTexture).empty()) {
                result.shader.profile = p.name;
                result.ok = true;
                return result;
            }
        }
        // No profile fitted, and the fallback is in the same table, so this second call gives a
        // non-empty reason. The throw lands in the catch just below.
        Fail(found->line, Misfit(FallbackProfile(stage), result.shader.cost, translator.usesVertexTexture));
    } catch (const CompileError& error) {
        // The shader may already be filled in when no profile fits; clearing it keeps a failed
        // result from carrying code. Exceptions of other types pass through to the caller.
        result = {};
        result.message = "(" + std::to_string(error.line) + "): error: " + error.text;
    }
    return result;
}

// Reads the line back out of a message and returns it counted from 0: "(12): error: ..." gives 11.
// It gives -1 when there is no pair of parentheses or no number at its start.
int ErrorLineOf(const std::string& message)
{
    const size_t open = message.find('(');
    if (open == std::string::npos)
        return -1;
    const size_t close = message.find(')', open);
    if (close == std::string::npos)
        return -1;
    int line = 0;
    const char* begin = message.data() + open + 1;
    // Parsing stops at the first character that is not part of the number, so "(12,5)" also yields
    // 12.
    const auto parsed = std::from_chars(begin, message.data() + close, line);
    if (parsed.ec != std::errc() || parsed.ptr == begin)
        return -1;
    // A 0 is returned as it is, so it does not turn into the -1 that means no line.
    return line > 0 ? line - 1 : line;
}

} // namespace tarvik::shaders
