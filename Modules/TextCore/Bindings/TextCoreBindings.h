#pragma once
// The twelve calls of the script-side font engine class
// ("NuvroEngine.TextCore.LowLevel.FontEngine::<method>"), registered without their
// argument lists. Records passed by reference are read and written in place; the script
// arrays are the limits of every result.

#include <cstdint>

#include "Runtime/BaseClasses/ScriptingTypes.h"

// The script's face record as the face-metrics call receives it: the family and style
// strings, then the pixel size and the sixteen numbers in the engine's order.
struct ScriptFaceInfo
{
    ScriptingStringPtr familyName;
    ScriptingStringPtr styleName;
    int32_t pointSize;
    float numbers[16];
};

void RegisterTextCoreInternalCalls();
