#pragma once
// The length of one world unit. The editor shows lengths in metres or feet
// from it, and the VRML export scales its world to metres by it.

namespace tarvik {

inline constexpr float MetresPerWorldUnit = 0.01f;

} // namespace tarvik
