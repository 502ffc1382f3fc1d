#pragma once
// The district map's overlay object: a piece of the map that registers itself while it is
// enabled, so that a scene load leaving the map hides it (a load that leads to the title
// leaves it alone). The piece enabled last is the registered one; disabling another piece
// keeps it. The map installs the hiding as one of the scene loader's leaving steps when
// its library loads.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class MapOverlayObject : public NuvroEngine::NovaBehaviour
{
public:
    // The registered piece, or null.
    static ScriptRuntime::Ref<MapOverlayObject> Current();
    // Deactivates the registered piece's game object; nothing when none is registered.
    static void HideCurrent();
    static void ResetStatics();

    void OnEnable();
    void OnDisable();
};
} // namespace Game::Map
