#pragma once
// One area of the district map: an axis-aligned box with the zone's id (0 is never a
// zone in use) and the colour the editor view draws its box in. The scene controller
// keeps a list of them and finds the one the avatar stands in.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Map
{
class MapZone : public ScriptRuntime::Object
{
public:
    static constexpr float kDefaultBoxSize = 5.0f;

    // White, and a box of 5 on each side about the origin.
    void ctor();
    // The distance between the box's lowest and highest corners.
    float get_DiagonalLength() const;

    int32_t ZoneId;
    NuvroEngine::Color GizmoColour;
    NuvroEngine::Bounds Box;
};
} // namespace Game::Map
