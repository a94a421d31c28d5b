// Values take their units from the measurement system, so every test of this
// program runs with it set up, over a private configuration folder.
#include "language/units/unit_converter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace tarvik {
namespace {

class MeasurementSystem : public ::testing::Environment {
public:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("tarvik-simulation-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        if (!GetUnitConverter().IsInitialized())
            GetUnitConverter().Initialize();
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::filesystem::path folder_;
};

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new MeasurementSystem);

} // namespace
} // namespace tarvik
