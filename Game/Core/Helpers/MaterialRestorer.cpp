/*
 * Remembers a renderer's shared material on waking and assigns that same material again in
 * Restore. Both steps test the renderer first, so an object without one is left alone. Restore
 * relies on Awake having run.
 */
#include "Game/Core/Helpers/MaterialRestorer.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Core
{
void MaterialRestorer::Awake()
{
    // Looked up on waking, so a renderer already in the field is replaced.
    targetRenderer = GetComponent<NuvroEngine::Renderer>();
    if (NuvroEngine::Object::op_Implicit(targetRenderer.Get()))
        keptMaterial = targetRenderer->sharedMaterial();
}

void MaterialRestorer::Restore()
{
    if (NuvroEngine::Object::op_Implicit(targetRenderer.Get()))
        targetRenderer->set_sharedMaterial(keptMaterial.Get());
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::MaterialRestorer, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "MaterialRestorer")
{
    c.Field("targetRenderer", &Game::Core::MaterialRestorer::targetRenderer);
    c.Field("keptMaterial", &Game::Core::MaterialRestorer::keptMaterial);
    c.Method("Awake", &Game::Core::MaterialRestorer::Awake);
    c.Method("Restore", &Game::Core::MaterialRestorer::Restore);
}
