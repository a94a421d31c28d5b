/*
 * Keeps one program-wide notice pointer and falls back to a stderr notice while it is null, so
 * asking for the notice always yields an object.
 */
#include "core/base/user_notice.h"

#include <cstdio>

namespace tarvik {
namespace {

class StderrNotice final : public UserNotice {
public:
    void Show(const std::string& text, const std::string& caption) override
    {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
    bool Ask(const std::string& text, const std::string& caption) override
    {
        Show(text, caption);
        // A no here also makes the inherited Choose return Cancel.
        return false;
    }
};

StderrNotice g_stderrNotice;
UserNotice* g_notice = nullptr;

} // namespace

UserNotice& GetUserNotice()
{
    return g_notice ? *g_notice : g_stderrNotice;
}

UserNotice* SetUserNotice(UserNotice* notice)
{
    UserNotice* previous = g_notice;
    g_notice = notice;
    return previous;
}

} // namespace tarvik
