#pragma once
// Message boxes asked for by engine code go through this one interface, so that
// the engine runs without a display: the program installs a notice that shows
// wxMessageBox, tests install one that records the texts.
#include <string>

namespace tarvik {

class UserNotice {
public:
    virtual ~UserNotice() = default;
    // A message for the user with its caption ("Tarvik" unless the caller names another).
    virtual void Show(const std::string& text, const std::string& caption) = 0;
    // A yes/no question; true for yes.
    virtual bool Ask(const std::string& text, const std::string& caption) = 0;
    // A question with two named answers and Cancel; the first answer is the
    // default. Without its own box a notice asks Ask's question, whose yes is
    // the first answer and whose no is Cancel, so that the second (which may
    // give something up) is never chosen unasked.
    enum class Choice { First, Second, Cancel };
    virtual Choice Choose(const std::string& text, const std::string& caption, const std::string& /*first*/,
                          const std::string& /*second*/)
    {
        return Ask(text, caption) ? Choice::First : Choice::Cancel;
    }
};

// The installed notice; without one, Show writes to stderr and Ask answers `no`.
UserNotice& GetUserNotice();
// Installs `notice` (not owned; null restores the default) and returns the previous one.
UserNotice* SetUserNotice(UserNotice* notice);

} // namespace tarvik
