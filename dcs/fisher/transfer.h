#pragma once
// Moving one variable's value between the variable and the CHIP database. The
// pair (tag type number, variable number) decides the CHIP access and the
// scaling. Both answer true when the value went across (or needs no transfer)
// and then clear the variable's waiting flag (write: bit 9, read: bit 1).
#include <cstdint>

namespace tarvik {

class CValue;
class DFCChipConnection;
class DFCTag;
class DFCVarBase;

bool WriteVariableToChip(DFCChipConnection& connection, DFCTag& tag, DFCVarBase& variable);
bool ReadVariableFromChip(DFCChipConnection& connection, DFCTag& tag, DFCVarBase& variable);

// The value limited to the range between the two limits, whichever is larger.
float LimitToRange(float value, float limitA, float limitB);
float Clamp(float value, float low, float high);
// (value - low) / (high - low); 0 when the two are equal.
float Normalise(float value, float low, float high);
float Interpolate(float fraction, float low, float high);
int8_t ValueAsByte(const CValue& value);

} // namespace tarvik
