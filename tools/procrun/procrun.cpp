// procrun FILE [--quiet]
// Compiles and runs a procedure file (the form of procedure_script.h) once:
// prints the compile messages, the messages it posted (traces, breaks), the
// result and every declared variable, then checks the file's expectations.
// Exit status: 0 when every expectation holds, 1 when one fails, 2 when the
// file cannot be read.
#include "language/procedures/procedure_script.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <optional>
#include <string>

namespace {

// The whole text of a regular file. A folder, a FIFO (which would wait for a
// writer for ever) or a device (which never ends) is refused like a file
// that does not open; the open itself does not block on a FIFO.
std::optional<std::string> ReadRegularFile(const char* name)
{
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: procrun FILE [--quiet]\n";
        return 2;
    }
    bool quiet = argc > 2 && std::string(argv[2]) == "--quiet";
    std::optional<std::string> text = ReadRegularFile(argv[1]);
    if (!text) {
        std::cerr << "procrun: cannot open " << argv[1] << "\n";
        return 2;
    }

    tarvik::ProcedureScript script;
    std::string problem;
    if (!script.Read(*text, problem)) {
        std::cerr << "procrun: " << problem << "\n";
        return 2;
    }
    tarvik::ScriptOutcome outcome = script.Run();
    if (!quiet) {
        for (const std::string& message : outcome.compileMessages)
            std::cout << "compile: " << message << "\n";
        for (const std::string& message : outcome.messages)
            std::cout << "message: " << message << "\n";
        if (outcome.failed)
            std::cout << "error: code " << outcome.error.code << ", " << outcome.error.text << "\n";
        else if (outcome.compiled)
            std::cout << "result: " << tarvik::ShortNumberText(outcome.result) << "\n";
        tarvik::NumObjList& variables = script.Variables();
        for (int i = 0; i < variables.Count(); ++i) {
            const std::string& name = variables.At(i)->GetName();
            std::cout << name << " = " << script.ValueText(name) << "\n";
        }
    }
    std::vector<std::string> failures = script.Check(outcome);
    for (const std::string& failure : failures)
        std::cout << "FAILED " << failure << "\n";
    return failures.empty() ? 0 : 1;
}
