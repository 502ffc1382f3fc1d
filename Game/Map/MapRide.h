#pragma once
// The map object that carries the avatar on a ride. Instance is the ride of the map
// scene (set when it wakes, cleared when it goes); its two busy states say that a ride
// is starting and that one runs. The ride itself is the map's; taps on the map's places
// wait while either state holds.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class MapRide : public NuvroEngine::NovaBehaviour
{
public:
    static ScriptRuntime::Ref<MapRide> Instance();
    static void ResetStatics();

    void Awake();
    void OnDestroy();

    bool get_IsStarting() const { return IsStarting; }
    bool get_IsRiding() const { return IsRiding; }
    bool get_IsBusy() const { return IsStarting || IsRiding; }

    bool IsStarting;
    bool IsRiding;
};
} // namespace Game::Map
