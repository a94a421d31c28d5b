/*
 * Builds two matching program texts side by side, one in the procedure language and one in Lua,
 * until the first reaches a requested size. Generate appends numbered blocks, and each block
 * passes its statements in pairs to Both, which extends the two strings together. Names and
 * numbers come from a small generator with a fixed start value, so a new writer asked for the same
 * size produces the same texts again.
 */
#pragma once
// The procedures that the parse benchmark reads, and the same procedures in
// Lua for its peer; the lexer's tests scan them too.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvik::bench {

// Writes the same procedures in the procedure language and in Lua.
class TextWriter {
public:
    std::string procedures;
    std::string lua;

    // Only the procedure text is measured, and only between blocks, so it can overshoot by less
    // than one block; the Lua text gets whatever length results.
    void Generate(size_t size) {
        int block = 0;
        while (procedures.size() < size) Block(block++);
    }

private:
    uint32_t seed_ = 12345;
    // Keeps 15 bits of the state, giving 0 to range - 1; range must not be zero. Unsigned overflow
    // wraps, as the generator needs.
    uint32_t Draw(uint32_t range) {
        seed_ = seed_ * 214013u + 2531011u;
        return ((seed_ >> 16) & 0x7fff) % range;
    }
    std::string Name() {
        static const char* names[] = {"tank.level", "valve.pos", "pump.flow", "inlet.temp", "level", "flow",
                                      "setpoint", "gain", "outflow", "heater.duty"};
        return names[Draw(10)];
    }
    std::string Number() {
        return std::to_string(Draw(100)) + "." + std::to_string(Draw(10));
    }
    void Both(const std::string& ours, const std::string& theirs) {
        procedures += ours;
        lua += theirs;
    }

    // The number picks the local names: block 8 uses i1 and s3.
    void Block(int n) {
        // Appended rather than "i" + std::to_string(...), which GCC 12 warns of falsely (-Wrestrict).
        std::string i(1, 'i'), s(1, 's');
        i += std::to_string(n % 7);
        s += std::to_string(n % 5);
        Both("{ int " + i + " = 0; double " + s + " = 0.0;\n", "do local " + i + " = 0 local " + s + " = 0.0\n");
        Both("  // pass " + std::to_string(n) + ": integrate the level\n",
             "  -- pass " + std::to_string(n) + ": integrate the level\n");
        Both("  while (" + i + " < 20) {\n", "  while " + i + " < 20 do\n");
        // Drawn into variables first, so that both languages receive the same names and numbers.
        std::string a = Name(), b = Name(), c = Number(), d = Number();
        Both("    " + s + " = " + s + " + " + a + " * " + c + " - min(" + b + ", " + d + ") / 3.0;\n",
             "    " + s + " = " + s + " + " + a + " * " + c + " - math.min(" + b + ", " + d + ") / 3.0\n");
        std::string t = Name(), u = Name();
        Both("    if (" + s + " > " + t + " && " + u + " != 0) { " + u + " = max(0.0, " + u + " - 0.1); }\n",
             "    if " + s + " > " + t + " and " + u + " ~= 0 then " + u + " = math.max(0.0, " + u + " - 0.1)\n");
        Both("    else { " + u + " = sqrt(" + u + " + 1.0) * gain; }\n",
             "    else " + u + " = math.sqrt(" + u + " + 1.0) * gain end\n");
        Both("    " + i + " = " + i + " + 1;\n  }\n", "    " + i + " = " + i + " + 1\n  end\n");
        std::string v = Name();
        // Lua's upper bound is inclusive, so j < 10 becomes 0, 9.
        Both("  for (j = 0; j < 10; j = j + 1) " + v + " = " + v + " + j ** 2 / (1.0 + " + Number() + ");\n",
             "  for j = 0, 9 do " + v + " = " + v + " + j ^ 2 / (1.0 + " + Number() + ") end\n");
        std::string w = Name();
        Both("  if (!(" + w + " >= 0.0) || " + w + " <= -1.0) " + w + " = limit(" + w + ", 0.0, 100.0);\n}\n",
             "  if not (" + w + " >= 0.0) or " + w + " <= -1.0 then " + w + " = limit(" + w +
                 ", 0.0, 100.0) end\nend\n");
    }
};

} // namespace tarvik::bench
