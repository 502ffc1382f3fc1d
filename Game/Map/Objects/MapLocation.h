#pragma once
// A place on the district map. What the avatar's walk reads of it: whether it is open by
// day and at night, which decides whether a stop node that carries the place halts the
// avatar in the current half of the day.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class MapLocation : public NuvroEngine::NovaBehaviour
{
public:
    bool get_AvailableByDay() const { return AvailableByDay; }
    bool get_AvailableAtNight() const { return AvailableAtNight; }

    bool AvailableByDay;
    bool AvailableAtNight;
};
} // namespace Game::Map
