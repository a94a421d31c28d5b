#pragma once
// Hand-off of an e-mail to the user's mail program: xdg-email, which opens
// the desktop's mail composer, or else a given fallback program that takes a
// standard (RFC 5322) message on its standard input, such as
// "/usr/sbin/sendmail -t". No shell is involved: every value is one argument,
// and header fields lose their CR and LF so that no value can add a header.
#include <string>
#include <vector>

namespace tarvik {

struct MailMessage {
    std::vector<std::string> recipients;
    std::string sender;
    std::vector<std::string> copyRecipients;
    std::vector<std::string> blindCopyRecipients;
    std::string subject;
    std::string body;
    std::vector<std::string> attachments;      // local file paths
    std::vector<std::string> attachmentTitles; // kept for the caller; xdg-email names files itself
};

enum class MailResult {
    Sent,            // handed to the mail program
    NoMailProgram,   // neither xdg-email nor the fallback program is there
    Refused,         // no recipient, or a recipient that would read as an option
    Failed,          // the program could not be started or reported a failure
};

// Sends through xdg-email when it is on the PATH, else through `fallback`
// (a program path followed by its own fixed arguments, separated by blanks;
// empty for none). The fallback cannot carry attachments.
MailResult SendMail(const MailMessage& message, const std::string& fallback);

// What the layer would run and send, for the record and for tests.
std::string WithoutLineBreaks(const std::string& field);
std::vector<std::string> XdgEmailArguments(const MailMessage& message);
std::string Rfc5322Message(const MailMessage& message);

// With a file set, SendMail runs nothing: it writes the xdg-email arguments,
// one per line, an empty line and the RFC 5322 message to the file, and
// answers Sent. An empty name ends it.
void SetMailTestFile(const std::string& path);

} // namespace tarvik
