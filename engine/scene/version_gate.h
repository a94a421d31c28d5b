#pragma once
// The two forms in which the scene's records compare a file's version with a
// field's threshold. Most records widen the stored float to double and compare
// with a double constant; the tri-mesh record and the records it carries
// compare float against float. Keeping the form visible at each call matters at
// the thresholds themselves: 2.287f widened is not the double 2.287.
namespace tarvik {

// version > threshold, the float widened to double.
constexpr bool VersionAbove(float version, double threshold)
{
    return static_cast<double>(version) > threshold;
}
// version >= threshold, the float widened to double.
constexpr bool VersionAtLeast(float version, double threshold)
{
    return static_cast<double>(version) >= threshold;
}
// version < threshold, the float widened to double.
constexpr bool VersionBelow(float version, double threshold)
{
    return static_cast<double>(version) < threshold;
}
// version <= threshold, the float widened to double.
constexpr bool VersionAtMost(float version, double threshold)
{
    return static_cast<double>(version) <= threshold;
}
// version > threshold, float against float.
constexpr bool VersionAboveF(float version, float threshold)
{
    return version > threshold;
}
// version >= threshold, float against float.
constexpr bool VersionAtLeastF(float version, float threshold)
{
    return version >= threshold;
}
// version < threshold, float against float.
constexpr bool VersionBelowF(float version, float threshold)
{
    return version < threshold;
}

// Files up to and including 2.233 keep a tri-mesh node's format, count and
// draw settings at the head of its first stream record, give every material
// group the header's flag and end no group with a trailing long; newer files
// keep the settings in the node's record, store the flag with each group's
// material and end each group with a long. A file of exactly 2.233 is read the
// old way by all four, so that format and count are read exactly once.
constexpr bool NodeKeepsFormat(float version)
{
    return VersionAboveF(version, 2.233f);
}

} // namespace tarvik
