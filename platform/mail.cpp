/*
 * Checks a message's recipients, turns it into xdg-email arguments and starts the composer without
 * waiting for it. If xdg-email cannot be found or executed, the message goes as text through a
 * pipe to the fallback program, whose exit status decides the result. A test file, when set, takes
 * the place of both programs. The test file's name and the list of running composers are
 * process-wide and outlast a single call.
 */
#include "platform/mail.h"

#include <cerrno>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tarvik {

namespace {

std::string& TestFile()
{
    static std::string path;
    return path;
}

// Mail composers may stay open long after the hand-off; they are reaped
// whenever the next mail goes out.
std::vector<pid_t>& Running()
{
    static std::vector<pid_t> pids;
    return pids;
}

void ReapFinished()
{
    auto& pids = Running();
    for (size_t i = 0; i < pids.size();) {
        int status = 0;
        // WNOHANG gives 0 while the child still runs. Its pid (just reaped) or -1 (no such child)
        // both mean that the entry can go.
        if (waitpid(pids[i], &status, WNOHANG) != 0) {
            // The last pid fills the gap and i stays, so that the moved one is checked too: {10,
            // 11, 12} with 10 finished becomes {12, 11}, and 12 is next.
            pids[i] = pids.back();
            pids.pop_back();
        } else {
            ++i;
        }
    }
}

// The pointers lead into the caller's strings, which must stay alive and unchanged until the spawn
// call has returned.
std::vector<char*> Argv(std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// Splits at white space and knows no quotes, so a program path that contains a blank comes apart.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Tests the cleaned text, since that is what gets sent: "\n-x" would pass as it stands but reach
// the program as "-x". Copy lists may be empty, the main list may not.
bool HasUsableRecipient(const MailMessage& message)
{
    if (message.recipients.empty())
        return false;
    // An address that starts with '-' would be read as an option of the mail program.
    for (const auto* list : {&message.recipients, &message.copyRecipients, &message.blindCopyRecipients})
        for (const std::string& r : *list)
            if (WithoutLineBreaks(r).empty() || WithoutLineBreaks(r).front() == '-')
                return false;
    return true;
}

void AddHeader(std::string& out, const char* name, const std::vector<std::string>& values)
{
    if (values.empty())
        return;
    out += name;
    out += ": ";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ", ";
        out += WithoutLineBreaks(values[i]);
    }
    out += "\r\n";
}

MailResult RunFallback(const MailMessage& message, const std::string& fallback)
{
    std::vector<std::string> arguments = Words(fallback);
    // Neither access nor posix_spawn searches the PATH, so the fallback needs a real path, not a
    // bare program name.
    if (arguments.empty() || access(arguments.front().c_str(), X_OK) != 0)
        return MailResult::NoMailProgram;
    // Rfc5322Message writes a single plain text part; failing here keeps a mail from going out
    // without its files.
    if (!message.attachments.empty())
        return MailResult::Failed;
    int pipeEnds[2];
    // Close-on-exec keeps the write end out of the child, which would otherwise hold its own input
    // open and never see its end.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return MailResult::Failed;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy to standard input comes before the closing of 3 and up, which takes the pipe's
    // original descriptor with it.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::vector<char*> argv = Argv(arguments);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[0]);
    if (spawned != 0) {
        close(pipeEnds[1]);
        return MailResult::Failed;
    }
    const std::string text = Rfc5322Message(message);
    bool written = true;
    // A write may take part of the text: if 600 of 1000 bytes went, the next one starts at offset
    // 600. An interrupted call that wrote nothing is repeated.
    for (size_t done = 0; done < text.size();) {
        ssize_t n = write(pipeEnds[1], text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            written = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Closing gives the program its end of input. Waiting first could leave both sides waiting for
    // each other.
    close(pipeEnds[1]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program ended by a signal has no exit status and counts as failed, as does a text that was
    // not written whole.
    return written && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? MailResult::Sent : MailResult::Failed;
}

} // namespace

std::string WithoutLineBreaks(const std::string& field)
{
    std::string out;
    out.reserve(field.size());
    for (char c : field)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

std::vector<std::string> XdgEmailArguments(const MailMessage& message)
{
    // xdg-email refuses an option whose value is empty, and then opens no
    // composer at all: an empty subject or body is left out instead.
    std::vector<std::string> arguments{"xdg-email"};
    for (const std::string& cc : message.copyRecipients)
        arguments.insert(arguments.end(), {"--cc", WithoutLineBreaks(cc)});
    for (const std::string& bcc : message.blindCopyRecipients)
        arguments.insert(arguments.end(), {"--bcc", WithoutLineBreaks(bcc)});
    if (const std::string subject = WithoutLineBreaks(message.subject); !subject.empty())
        arguments.insert(arguments.end(), {"--subject", subject});
    // Unlike the header fields, the body keeps its line breaks; it is still one argument.
    if (!message.body.empty())
        arguments.insert(arguments.end(), {"--body", message.body});
    for (const std::string& file : message.attachments)
        if (!file.empty())
            arguments.insert(arguments.end(), {"--attach", file});
    // Recipients stand without an option name, which is why a leading '-' has to be refused
    // beforehand.
    for (const std::string& to : message.recipients)
        arguments.push_back(WithoutLineBreaks(to));
    return arguments;
}

// The fallback gets no recipients as arguments, so these headers, Bcc included, are where it can
// find them.
std::string Rfc5322Message(const MailMessage& message)
{
    std::string out;
    if (!message.sender.empty())
        AddHeader(out, "From", {message.sender});
    AddHeader(out, "To", message.recipients);
    AddHeader(out, "Cc", message.copyRecipients);
    AddHeader(out, "Bcc", message.blindCopyRecipients);
    out += "Subject: " + WithoutLineBreaks(message.subject) + "\r\n";
    out += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n";
    // The body's lines end in CRLF, as the format wants.
    for (size_t i = 0; i < message.body.size(); ++i) {
        char c = message.body[i];
        // The CR of a CRLF pair is dropped and its LF writes the break, while a lone CR or LF also
        // becomes CRLF: "a\r\nb\rc" gives three lines.
        if (c == '\r' && i + 1 < message.body.size() && message.body[i + 1] == '\n')
            continue;
        if (c == '\n' || c == '\r')
            out += "\r\n";
        else
            out += c;
    }
    if (!message.body.empty())
        out += "\r\n";
    return out;
}

void SetMailTestFile(const std::string& path)
{
    TestFile() = path;
}

MailResult SendMail(const MailMessage& message, const std::string& fallback)
{
    if (!HasUsableRecipient(message))
        return MailResult::Refused;
    std::vector<std::string> arguments = XdgEmailArguments(message);
    // The recipient check has already run, so a test sees Refused just as a real send would.
    if (!TestFile().empty()) {
        std::ofstream out(TestFile(), std::ios::binary | std::ios::trunc);
        for (const std::string& a : arguments)
            out << a << '\n';
        out << '\n' << Rfc5322Message(message);
        return out ? MailResult::Sent : MailResult::Failed;
    }
    ReapFinished();
    std::vector<char*> argv = Argv(arguments);
    pid_t pid = 0;
    // The composer must not inherit our open files (the plant, the lock, sockets).
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself. These two mean that xdg-email is missing or
    // not executable; another error, such as lack of memory, does not lead to the fallback.
    if (spawned == ENOENT || spawned == EACCES)
        return RunFallback(message, fallback);
    if (spawned != 0)
        return MailResult::Failed;
    // Kept so that ReapFinished can collect the exit status later; Sent here means started, not
    // that the user has sent the mail.
    Running().push_back(pid);
    return MailResult::Sent;
}

} // namespace tarvik
