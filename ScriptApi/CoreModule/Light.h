#pragma once
// The script class Light: colour, intensity, shadow bias and strength of an engine light.
// The engine clamps a shadow strength outside 0 to 1 with a warning.

#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class Light : public Behaviour
{
public:
    Color color();
    void set_color(Color value);
    float intensity();
    void set_intensity(float value);
    void set_shadowBias(float value);
    float shadowStrength();
    void set_shadowStrength(float value);
};
} // namespace NuvroEngine
