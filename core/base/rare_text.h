#pragma once
// A text that is empty as a rule (a port's description, a procedure's own
// name): kept off its owner until set, so an empty one costs a pointer
// instead of a whole string in every owner.
#include <memory>
#include <ostream>
#include <string>

namespace tarvik {

class RareText {
public:
    RareText() = default;
    RareText(const RareText& other) { *this = other.str(); }
    RareText& operator=(const RareText& other)
    {
        if (this != &other)
            *this = other.str();
        return *this;
    }
    RareText& operator=(std::string text)
    {
        if (text.empty())
            text_.reset();
        else if (text_)
            *text_ = std::move(text);
        else
            text_ = std::make_unique<std::string>(std::move(text));
        return *this;
    }
    const std::string& str() const { return text_ ? *text_ : None(); }
    operator const std::string&() const { return str(); }
    bool empty() const { return !text_; }
    void clear() { text_.reset(); }
    friend bool operator==(const RareText& a, const std::string& b) { return a.str() == b; }
    friend std::ostream& operator<<(std::ostream& out, const RareText& text) { return out << text.str(); }

    static const std::string& None()
    {
        static const std::string empty;
        return empty;
    }

private:
    std::unique_ptr<std::string> text_;
};

} // namespace tarvik
