// Text files read and written by procedures, by names relative to the
// configuration's folder.
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <utility>

#include "core/archive/paths.h"
#include "core/base/atomic_file.h"
#include "core/base/text_lines.h"
#include "builtins/builtin_support.h"
#include "builtins/engine_builtins.h"
#include "language/eval/call_nodes.h"
#include "language/functions/procedure_limits.h"
#include "simulation/runtime/message_log.h"

namespace tarvik {
namespace {

// Reads and writes whole text files for procedures, and returns the name of the parameter file.
// The base class gives the reader and the writer the same two string parameters and the same
// check; both build the path with MakeFullPath and answer with a code, 0 for success. Reading
// gathers the complete text before it touches the caller's variable, and writing goes through an
// AtomicFile that must be committed.
class FileIO : public SimulationFunction {
public:
    FileIO(const char* prototype, const char* help) : SimulationFunction(prototype, help)
    {
        // FileName and the writer fetch these by index, so the name must stay first and the data
        // second.
        parameters.AddString("filename");
        parameters.AddString("filedata");
    }
    bool NeedsOwnInstance() const override { return false; }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        // Both arguments go through the variable check rather than the value check, since FileRead
        // needs a variable behind argument 1 to store its text in.
        CheckVariableArgument(callNode, context, 0, StringArgument);
        CheckVariableArgument(callNode, context, 1, StringArgument);
    }

protected:
    std::string FileName() const { return parameters.At(0)->GetString(); }
};

// Lines keep their '\n' but lose a '\r' before it, so a file written on
// Windows reads as the same text.
std::string WithoutCarriageReturns(const std::string& text)
{
    if (text.find('\r') == std::string::npos)
        return text;
    std::istringstream in(text);
    std::string result, line;
    while (ReadTextLine(in, line)) {
        result += line;
        // End of input is already reached when the last line has no newline, and then none is
        // added: "a\r\nb" becomes "a\nb", while "a\r\nb\r\n" becomes "a\nb\n".
        if (!in.eof())
            result += '\n';
    }
    return result;
}

class FileRead final : public SimulationBuiltIn<FileRead, FileIO> {
public:
    explicit FileRead(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_FileRead(filename, filedata)",
                            "Reads data from the indicated file.  Both the filename and the data must be character "
                            "strings.\n\nReturns:\n  0 - good return\n  1 - problem opening file\n  2 - problem "
                            "closing file.\n\nWARNING: Accessing files can seriously affect the performance of the "
                            "engine when it is running continuously.")
    {
    }
    float Evaluate() override
    {
        const std::string name = FileName();
        // An empty name gives the same code as a failed open, and the data variable keeps its old
        // text.
        if (name.empty())
            return 1.0f;
        std::FILE* file = std::fopen(MakeFullPath(name).c_str(), "r");
        if (!file)
            return 1.0f;
        // Closed on every way out, also when the text grows past the limit.
        struct Closer {
            // A reference to the pointer, not a copy: once the normal path sets file to null, the
            // destructor sees that and does not close it a second time.
            std::FILE*& file;
            ~Closer()
            {
                if (file)
                    std::fclose(file);
            }
        } closer{file};
        std::string text;
        char buffer[4096];
        bool ended = false;
        while (!ended) {
            const std::size_t count = std::fread(buffer, 1, sizeof buffer, file);
            // The text ends at the first NUL byte.
            const auto kept = static_cast<std::size_t>(std::find(buffer, buffer + count, '\0') - buffer);
            // Tests the size the text would have after the append, so an oversized file is stopped
            // before the text grows.
            CheckTextSize(GetName(), text.size() + kept);
            text.append(buffer, kept);
            // A short read or a NUL ends the loop. A file of 5000 bytes takes reads of 4096 and
            // 904; one of exactly 4096 needs a second read that returns 0.
            ended = kept < count || count < sizeof buffer;
        }
        // Done on the joined text, because a "\r\n" pair may be split between two buffers.
        text = WithoutCarriageReturns(text);
        // Written through the argument, so an indexed queue element receives it.
        if (arguments && arguments->nextArgument && arguments->nextArgument->argumentVariable)
            arguments->nextArgument->argumentVariable->SetString(text);
        // The variable has been set by now, so code 2 still comes with the text delivered. The
        // pointer is cleared before the result is known, as a stream must not be closed again even
        // when fclose fails.
        const bool closed = std::fclose(std::exchange(file, nullptr)) == 0;
        return closed ? 0.0f : 2.0f;
    }
};

class FileWrite final : public SimulationBuiltIn<FileWrite, FileIO> {
public:
    explicit FileWrite(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_FileWrite(filename, filedata)",
                            "Writes the data to the indicated file.  Both the filename and the data must be "
                            "character strings.\n\nReturns:\n  -1 - file writing is disabled\n  0 - good return\n  1 "
                            "- problem opening file\n  2 - problem closing file.\n\nWARNING: Accessing files can "
                            "seriously affect the performance of the engine when it is running continuously.")
    {
    }
    float Evaluate() override
    {
        const std::string name = FileName();
        if (name.empty())
            return 1.0f;
        // The text replaces the file's, through a temporary beside it, so a
        // failed write leaves the old file whole.
        const std::string path = MakeFullPath(name);
        AtomicFile file(path);
        if (!file.ok())
            return Failed(path, file.error(), 1.0f);
        const bool written = file.Write(parameters.At(1)->GetString());
        // Commit stands first so that it also runs after a failed write; with the operands
        // swapped, the short circuit would skip it.
        if (!file.Commit() || !written)
            return Failed(path, file.error(), 2.0f);
        return 0.0f;
    }

private:
    // The code alone tells the procedure; the log tells whoever runs it why.
    float Failed(const std::string& path, const std::string& reason, float code) const
    {
        // With the reason "disk full" the line ends in "': disk full."; without a reason it ends
        // in "'.".
        GetMessageLog().PostText("_FileWrite: unable to write file '" + path + "'" +
                                 (reason.empty() ? std::string(".") : ": " + reason + "."));
        return code;
    }
};

class GetParameterFile final : public SimulationBuiltIn<GetParameterFile> {
public:
    explicit GetParameterFile(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_GetParameterFile()",
                            "Returns a string containing the name of the file passed at the start of execution.  The "
                            "file would normally contain information appropriate to a command line.")
    {
    }
    bool NeedsOwnInstance() const override { return false; }
    std::string EvaluateString() override { return Shell().ParameterFile(); }
};

// T needs a constructor that takes a ProcedureContext pointer, even if it ignores it. The lambda
// captures nothing, so the entry depends on nothing local to this call.
template <class T>
BuiltInEntry Entry(int32_t row)
{
    return {row, [](ProcedureContext& context) { return std::make_unique<T>(&context); }};
}

} // namespace

void AddFileBuiltIns(std::vector<BuiltInEntry>& entries)
{
    entries.push_back(Entry<FileRead>(65));
    entries.push_back(Entry<FileWrite>(66));
    entries.push_back(Entry<GetParameterFile>(122));
}

} // namespace tarvik
