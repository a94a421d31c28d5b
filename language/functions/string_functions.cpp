/*
 * Implements the string functions, whose constructors bind parameters to fields that Evaluate or
 * EvaluateString reads, depending on whether the result is a number or a text. CheckCall examines
 * the argument nodes beforehand, and for the parsing function it also records the queue that
 * receives the pieces. Functions that can enlarge a text or fill a queue ask the procedure limits
 * first. The XML functions share two replaceable converter pointers, and number reading is a free
 * function that other code can call too.
 */
#include "language/functions/string_functions.h"

#include "core/base/xml_entities.h"
#include "language/functions/procedure_limits.h"
#include "language/values/queue_values.h"

#include <charconv>
#include <cmath>

namespace tarvik {

namespace {

// Looked up at each evaluation, so a converter installed later also serves calls that are already
// compiled. Neither is ever null, because the setter puts the standard function in place of null.
XmlTextConverter xmlEscape = &EscapeXmlEntities;
XmlTextConverter xmlUnescape = &UnescapeXmlEntities;

// The shared shape of the string built-ins: a prototype and a help text.
class StringFunction : public Function {
public:
    StringFunction(const char* prototype, const char* help) : help_(help) { SetName(prototype, 0); }
    std::string GetHelpText() const override { return std::string("Internally defined.\n") + help_; }

protected:
    const char* help_;
};

template <class Self>
class StringBuiltIn : public StringFunction {
public:
    using StringFunction::StringFunction;
    std::unique_ptr<Function> CloneForCall(ProcedureContext&) const override { return std::make_unique<Self>(); }
};

class StringAdd final : public StringBuiltIn<StringAdd> {
public:
    StringAdd()
        : StringBuiltIn("_StringAdd(string1, string2, line return count)",
                        "Adds string2 to the end of string 1.  If the return count is greater than 0, the specified "
                        "number of returns will be inserted between the two strings.  The return value is the "
                        "combined strings.")
    {
        parameters.Add("string1", &string1_, 0);
        parameters.Add("string2", &string2_, 0);
        parameters.AddBound("returncount", &returnCount_);
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        CheckValueArgument(callNode, context, 0, StringArgument);
        CheckValueArgument(callNode, context, 1, StringArgument);
    }
    std::string EvaluateString() override
    {
        const std::size_t returns = returnCount_ > 0 ? static_cast<std::size_t>(returnCount_) : 0;
        // The final length is checked before any text is added. For "ab", "cd" and two returns it
        // is 2 + 2 + 2 = 6; a negative return count adds nothing.
        CheckTextSize(GetName(), string1_.size() + returns + string2_.size());
        if (returnCount_ > 0) {
            string1_.append(static_cast<std::size_t>(returnCount_), '\n');
            returnCount_ = 0;
        }
        // The result is built in the first parameter's own field. Evaluation therefore relies on
        // the arguments being loaded again before the next run; otherwise string2 would be
        // appended a second time.
        string1_ += string2_;
        return string1_;
    }

private:
    std::string string1_;
    std::string string2_;
    int32_t returnCount_ = 0;
};

class StringLength final : public StringBuiltIn<StringLength> {
public:
    StringLength() : StringBuiltIn("_StringLength(string)", "Returns the length of the string.")
    {
        parameters.Add("the_string", &text_, 0);
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        CheckValueArgument(callNode, context, 0, StringArgument);
    }
    // Counts bytes, so a character stored as several bytes adds more than one.
    float Evaluate() override { return static_cast<float>(text_.size()); }

private:
    std::string text_;
};

class NumberToString final : public StringBuiltIn<NumberToString> {
public:
    NumberToString()
        : StringBuiltIn("_NumberToString(number)", "Converts the number to a string and returns the string.")
    {
        parameters.AddBound("variable", &number_);
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        CheckVariableArgument(callNode, context, 0, NumberArgument);
    }
    std::string EvaluateString() override
    {
        // "%.6g" in the C locale, whatever the desktop's number format.
        char buffer[32];
        // Six significant digits are kept: 0.1 gives "0.1" and 1234567 gives "1.23457e+06". Such
        // output is far shorter than the buffer, so the error code is not examined. No terminating
        // zero is written, which is why the text is taken up to written.ptr.
        auto written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(number_),
                                     std::chars_format::general, 6);
        formatted_.assign(buffer, written.ptr);
        return formatted_;
    }

private:
    float number_ = 0.0f;
    std::string formatted_;
};

class StringToNumber final : public StringBuiltIn<StringToNumber> {
public:
    StringToNumber()
        : StringBuiltIn("_StringToNumber(text)", "Converts the string to a number and returns the number.")
    {
        text_ = parameters.AddString("text");
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        CheckValueArgument(callNode, context, 0, StringArgument);
    }
    // Trailing text is ignored, so "12 psi" gives 12. A result of 0 does not tell "0" from a text
    // without a number.
    float Evaluate() override { return LeadingNumber(text_->GetString()); }

private:
    NumObj* text_;
};

class StringParse final : public StringBuiltIn<StringParse> {
public:
    StringParse()
        : StringBuiltIn(
              "_StringParse(original string, delimiter, trim, queue<string> results)",
              "Parses the string by the delimiter.  Results are returned in the fourth parameter.  The starting "
              "string will be broken into substrings with each substring being a separate string in the fourth "
              "parameter which must be a queue of strings.  The return value is the number of substrings created.  "
              "Any previous strings in the fourth parameter will be deleted.  If the third parameter is a 1, then "
              "the delimiter will not appear in the substring.  If the third parameter is a 0, then the delimiter "
              "will appear at the end of the substring.  To use a carriage return as a delimiter, use '\\n'.")
    {
        base_ = parameters.AddString("basestring");
        delimiter_ = parameters.AddString("delimiter");
        parameters.AddBound("trimswitch", &trim_);
        parameters.AddBound("a", &placeholder_);
    }
    // The result queue found by CheckCall is kept in the instance, so call sites cannot share one.
    bool NeedsOwnInstance() const override { return true; }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        CheckValueArgument(callNode, context, 0, StringArgument);
        CheckValueArgument(callNode, context, 1, StringArgument);
        // The cast relies on the StringQueueArgument check; a null result leaves results_ unset,
        // which Evaluate tests for.
        if (NumObj* queue = CheckVariableArgument(callNode, context, 3, StringQueueArgument))
            results_ = static_cast<NumObjQueue*>(queue);
    }
    float Evaluate() override
    {
        // A call site whose queue failed its check did not compile; should it
        // run anyway, it finds nothing.
        if (!results_)
            return 0.0f;
        results_->Clear();
        const std::string base = base_->GetString();
        const std::string delimiter = delimiter_->GetString();
        // An empty delimiter would be found at the same position again and again, and the loop
        // below would not end. In both cases the whole base, even when empty, becomes the single
        // piece.
        if (delimiter.empty() || base.empty()) {
            results_->PushBack(base);
            return 1.0f;
        }
        std::size_t position = 0;
        std::size_t pieces = 0;
        for (std::size_t found; (found = base.find(delimiter, position)) != std::string::npos;) {
            // Trimming only moves the end of the piece; the search resumes after the delimiter
            // either way. "a,b,,c" split at "," gives "a", "b", "" and "c" when trimmed, and "a,",
            // "b,", "," and "c" when not.
            std::size_t end = trim_ != 0 ? found : found + delimiter.size();
            // The limit check gets the number of pieces already stored, hence the increment after
            // use.
            CheckQueueRoom(GetName(), *results_, pieces++);
            results_->PushBack(base.substr(position, end - position));
            position = found + delimiter.size();
        }
        // A base that ends with the delimiter gets no empty last piece: "a,b," gives two.
        if (position < base.size()) {
            CheckQueueRoom(GetName(), *results_, pieces);
            results_->PushBack(base.substr(position));
        }
        return static_cast<float>(results_->GetElementCount());
    }

private:
    NumObj* base_;
    NumObj* delimiter_;
    int32_t trim_ = 0;
    // Fills the parameter slot of the fourth argument; the queue itself is reached through
    // results_.
    int16_t placeholder_ = 0;
    NumObjQueue* results_ = nullptr;
};

class StringSubString final : public StringBuiltIn<StringSubString> {
public:
    StringSubString()
        : StringBuiltIn("_StringSubString(string, start_position, character_count)",
                        "Returns a substring of the given string.  The substring starts at the given position and "
                        "includes the designated number of characters.  A count value of -1 will include all "
                        "remaining characters.")
    {
        parameters.Add("string1", &text_, 0);
        parameters.AddBound("start", &start_);
        parameters.AddBound("count", &count_);
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        CheckValueArgument(callNode, context, 0, StringArgument);
    }
    std::string EvaluateString() override
    {
        // Positions count from 0, so "steam" with start 1 and count 3 gives "tea". A start at or
        // past the end gives an empty string, which also avoids the exception substr throws for a
        // start beyond the size.
        if (start_ < 0 || static_cast<std::size_t>(start_) >= text_.size())
            return std::string();
        // Any negative count, not just -1, takes the rest. A count that is too large is cut off by
        // substr.
        std::size_t count = count_ < 0 ? std::string::npos : static_cast<std::size_t>(count_);
        return text_.substr(static_cast<std::size_t>(start_), count);
    }

private:
    std::string text_;
    int32_t start_ = 0;
    int32_t count_ = 0;
};

// The two XML built-ins take a tag name and an IO-system name before the
// text; only the text is converted.
template <bool ToXml>
class XmlConversion final : public StringFunction {
public:
    XmlConversion()
        : StringFunction(ToXml ? "_ConvertToXMLFormat(string data_string)" : "_ConvertFromXMLFormat(string data_string)",
                         ToXml ? "Takes the string passed, converts the XML special characters to XML format, and "
                                 "returns the result."
                               : "Takes the string passed, converts the XML special characters from XML format back "
                                 "to normal, and returns the result.")
    {
        parameters.Add("tagname", &tagName_, 0);
        parameters.Add("iosystem", &ioSystem_, 0);
        parameters.Add("value", &value_, 0);
    }
    bool NeedsOwnInstance() const override { return true; }
    std::unique_ptr<Function> CloneForCall(ProcedureContext&) const override
    {
        return std::make_unique<XmlConversion>();
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        CheckValueArgument(callNode, context, 0, StringArgument);
        CheckValueArgument(callNode, context, 1, StringArgument);
    }
    std::string EvaluateString() override
    {
        if constexpr (ToXml) {
            // Each special character becomes an entity of at most six characters ("&quot;").
            std::size_t specials = 0;
            // Each match adds 1. As one character becomes at most six, five more are reserved per
            // match: "a<b" is checked as 3 + 5 = 8, although "a&lt;b" needs only 6. The estimate
            // may therefore be high but not low for these entities.
            for (char c : value_)
                specials += c == '&' || c == '<' || c == '>' || c == '"';
            CheckTextSize(GetName(), value_.size() + 5 * specials);
        }
        return (ToXml ? xmlEscape : xmlUnescape)(value_);
    }

private:
    std::string tagName_;
    std::string ioSystem_;
    std::string value_;
};

template <class T>
BuiltInEntry Made(int32_t row)
{
    return {row, [](ProcedureContext&) { return std::make_unique<T>(); }};
}

// Written out because std::isspace depends on the current locale and is undefined for most
// negative char values.
bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

float LeadingNumber(const std::string& text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && IsCSpace(*p))
        ++p;
    bool negative = false;
    // The sign is taken here because from_chars does not accept a leading plus. A second sign, as
    // in "--5", then fails the digit test below and gives 0.
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    // Only a decimal number: from_chars would also take "inf" and "nan".
    if (p == end || !(IsDigit(*p) || (*p == '.' && p + 1 < end && IsDigit(p[1]))))
        return 0.0f;
    // On a range error from_chars leaves this unchanged, so the size of the number has to be
    // judged from its characters.
    double value = 0.0;
    auto read = std::from_chars(p, end, value, std::chars_format::general);
    if (read.ec == std::errc::result_out_of_range) {
        // Like strtod: overflow gives infinity (as float), underflow zero.
        bool large = *p != '.' && *p != '0';
        for (const char* q = p; q < read.ptr; ++q) {
            if (*q == 'e' || *q == 'E') {
                large = q + 1 < read.ptr && q[1] != '-';
                break;
            }
        }
        value = large ? HUGE_VAL : 0.0;
    } else if (read.ec != std::errc()) {
        return 0.0f;
    }
    float result = static_cast<float>(value);
    // The sign is applied last, so "-1e999" gives negative infinity.
    return negative ? -result : result;
}

void SetXmlEntityConverters(XmlTextConverter escape, XmlTextConverter unescape)
{
    // Each converter falls back separately, so passing null for one does not affect the other.
    xmlEscape = escape ? escape : &EscapeXmlEntities;
    xmlUnescape = unescape ? unescape : &UnescapeXmlEntities;
}

void AddStringBuiltIns(std::vector<BuiltInEntry>& entries)
{
    entries.push_back(Made<StringAdd>(59));
    entries.push_back(Made<StringLength>(60));
    entries.push_back(Made<NumberToString>(61));
    entries.push_back(Made<StringToNumber>(62));
    entries.push_back(Made<StringParse>(63));
    entries.push_back(Made<StringSubString>(64));
    // The template argument is the direction: false converts from XML and takes row 93, true
    // converts to XML and takes row 94.
    entries.push_back(Made<XmlConversion<false>>(93));
    entries.push_back(Made<XmlConversion<true>>(94));
}

} // namespace tarvik
