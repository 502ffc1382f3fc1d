#pragma once
// Clears its camera with the skybox each time the camera renders: the camera is the one on
// its own object, taken when it wakes (or on first use when it was missing then).

#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class SkyboxClearCamera : public NuvroEngine::NovaBehaviour
{
public:
    void Awake() { ClearedCamera = GetComponent<NuvroEngine::Camera>(); }
    // The camera's render message: the clear, depth included.
    void OnPreRender();

    ScriptRuntime::Ref<NuvroEngine::Camera> ClearedCamera;
};
} // namespace Game::Map
