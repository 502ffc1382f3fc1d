/*
 * Clears with the skybox before the camera renders, using the camera kept in ClearedCamera.
 */
#include "Game/Map/Hud/SkyboxClearCamera.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Graphics.h"

namespace Game::Map
{
void SkyboxClearCamera::OnPreRender()
{
    // Looked up again at each render while it is null; once found, the kept camera is reused.
    if (ClearedCamera == nullptr)
        ClearedCamera = GetComponent<NuvroEngine::Camera>();
    // Without a camera nothing is cleared.
    if (ClearedCamera != nullptr)
        NuvroEngine::GL::ClearWithSkybox(true, ClearedCamera.Get());
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::SkyboxClearCamera, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "SkyboxClearCamera")
{
    using Game::Map::SkyboxClearCamera;
    c.Field("ClearedCamera", &SkyboxClearCamera::ClearedCamera);
    c.Method("Awake", &SkyboxClearCamera::Awake);
    c.Method("OnPreRender", &SkyboxClearCamera::OnPreRender);
}
