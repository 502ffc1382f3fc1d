#include "ScriptApi/MeshBuilding/Helpers/CheckedConversion.h"

#include <cmath>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Nuvro::MeshBuilding
{
int32_t CheckedRoundToInt32(double value)
{
    // The bounds are the halves beyond int32's ends: anything that rounds into range passes.
    if (!(value < 2147483647.5 && value >= -2147483648.5))
        ScriptRuntime::RaiseCorlibException("System", "OverflowException", "Value was either too large or too small for an Int32.");
    // nearbyint rounds in the current mode, which the engine never changes from nearest-even.
    double rounded = std::nearbyint(value);
    if (rounded > 2147483647.0 || rounded < -2147483648.0)
        ScriptRuntime::RaiseCorlibException("System", "OverflowException", "Value was either too large or too small for an Int32.");
    return static_cast<int32_t>(rounded);
}
} // namespace Nuvro::MeshBuilding
