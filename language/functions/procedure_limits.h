#pragma once
// How much memory a procedure may take through the built-ins that make texts
// and fill queues. A procedure that asks for more stops with an execution
// error before anything is allocated, instead of filling the machine.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvik {

class NumObj;

inline constexpr std::size_t kMaxProcedureTextBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxProcedureQueueEntries = std::size_t{16} << 20;

// Throws the execution error (code 6) when `function` would make a text of
// `bytes` bytes, more than the limit.
void CheckTextSize(const std::string& function, std::size_t bytes);
// Throws the execution error when `function` would grow `queue` from
// `entries` entries by `added`, beyond the limit.
void CheckQueueRoom(const std::string& function, const NumObj& queue, std::size_t entries, std::size_t added = 1);

} // namespace tarvik
