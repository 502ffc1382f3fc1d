#pragma once
// Keeps the shared material its renderer has when the component awakes and puts it back
// on request: what an object whose material was swapped or faded meanwhile (the
// renderer's own copy, another shader) uses to look as it was made again.

#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game::Core
{
class MaterialRestorer : public NuvroEngine::NovaBehaviour
{
public:
    void Awake();
    // The kept material on the renderer again; nothing without a renderer.
    void Restore();

    ScriptRuntime::Ref<NuvroEngine::Renderer> targetRenderer;
    ScriptRuntime::Ref<NuvroEngine::Material> keptMaterial;
};
} // namespace Game::Core
