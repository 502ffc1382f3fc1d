#pragma once
// The script class QualitySettings: the two settings scripts reach, the shadow distance
// (negative distances become 0 in the engine) and the active colour space (0 gamma,
// 1 linear).

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine
{
class QualitySettings : public ScriptRuntime::Object
{
public:
    static void set_shadowDistance(float distance);
    static int32_t activeColorSpace();
};
} // namespace NuvroEngine
