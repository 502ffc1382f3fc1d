#pragma once
// The root of the map's overlay: the object the scene controller and the front end show
// and hide. The root that woke last is the registered one, and the end of any root
// clears the registration, even when a newer root registered after it.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class MapOverlayRoot : public NuvroEngine::NovaBehaviour
{
public:
    // The registered root, or none.
    static ScriptRuntime::Ref<MapOverlayRoot> Instance();
    static void ResetStatics();

    void Awake();
    void OnDestroy();
};
} // namespace Game::Map
