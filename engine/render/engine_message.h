#pragma once
// The engine's one scratch text for the back ends' error reports: the last
// graphics error and the last sound error text land here, for whoever shows
// or logs them next.
#include <string>

namespace tarvik {

std::string& EngineMessageBuffer();

} // namespace tarvik
