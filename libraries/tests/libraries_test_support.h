/*
 * Each helper ties its effect to its lifetime: a notice is installed while it exists and the one
 * before it returns afterwards, and a folder is deleted with its contents. Nested notices must
 * therefore end in the reverse order of their creation.
 */
#pragma once
// A user notice that records what the library code shows and answers its
// questions from a script, and a scratch folder for library files.
#include "core/base/user_notice.h"

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace tarvik {

class RecordingNotice final : public UserNotice {
public:
    RecordingNotice() { previous_ = SetUserNotice(this); }
    ~RecordingNotice() override { SetUserNotice(previous_); }
    void Show(const std::string& text, const std::string& caption) override
    {
        shown.push_back(text);
        captions.push_back(caption);
    }
    bool Ask(const std::string& text, const std::string&) override
    {
        asked.push_back(text);
        // With the script used up the answer is no: answers {true} gives yes to the first question
        // and no to the second.
        if (answers.empty())
            return false;
        bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::vector<std::string> shown;
    std::vector<std::string> captions;
    std::vector<std::string> asked;
    std::deque<bool> answers;

private:
    UserNotice* previous_ = nullptr;
};

class ScratchFolder {
public:
    ScratchFolder()
    {
        // The process number keeps parallel test runs apart, the counter the folders within one
        // run.
        path_ = std::filesystem::temp_directory_path() /
                ("tarvik_libraries_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

} // namespace tarvik
