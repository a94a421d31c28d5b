// Runs every procedure of procedure_cases/: each file is a procedure with
// directive lines that declare its variables and state what it must do
// (see procedure_script.h).
#include "language/procedures/procedure_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tarvik {
namespace {

std::filesystem::path CaseFolder()
{
    return std::filesystem::path(TARVIK_TEST_SOURCE_DIR) / "tests" / "procedure_cases";
}

std::vector<std::string> CaseNames()
{
    // An extension other than .txt is passed over, so the folder may hold other files. The name
    // builder at the end of the file relies on this when it cuts off four characters.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(CaseFolder())) {
        if (entry.path().extension() == ".txt")
            names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order; sorting keeps the order of the cases the same
    // from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

class ProcedureCase : public ::testing::TestWithParam<std::string> {};

TEST_P(ProcedureCase, MeetsItsExpectations)
{
    std::ifstream file(CaseFolder() / GetParam(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    ProcedureScript script;
    std::string problem;
    ASSERT_TRUE(script.Read(text.str(), problem)) << problem;
    // A file without expectations would give Check nothing to compare and would pass unnoticed.
    ASSERT_FALSE(script.Expectations().empty()) << "a case states what it expects";
    ScriptOutcome outcome = script.Run();
    for (const std::string& failure : script.Check(outcome))
        ADD_FAILURE() << GetParam() << ", " << failure;
}

INSTANTIATE_TEST_SUITE_P(Files, ProcedureCase, ::testing::ValuesIn(CaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // Removes ".txt". Test names may hold just letters, digits and
                             // underscores, so "a-b.txt" becomes "a_b"; "a_b.txt" beside it would
                             // clash, since names must be unique.
                             std::string name = info.param.substr(0, info.param.size() - 4);
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

} // namespace
} // namespace tarvik
