#pragma once
// The archive reports bad input on stderr and stdout; a fuzzer feeds it bad
// input many thousand times a second. Point the C streams at /dev/null while
// one input runs; sanitizer and libFuzzer reports write to the descriptors
// directly and are unaffected.
#include <cstdio>

namespace tarvik {

class QuietOutput {
public:
    QuietOutput() : err_(stderr), out_(stdout)
    {
        static std::FILE* sink = std::fopen("/dev/null", "w");
        if (sink != nullptr) {
            stderr = sink;
            stdout = sink;
        }
    }
    ~QuietOutput()
    {
        stderr = err_;
        stdout = out_;
    }
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

private:
    std::FILE* err_;
    std::FILE* out_;
};

} // namespace tarvik
