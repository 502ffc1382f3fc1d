#pragma once
// Puts the current language's counterpart of a texture in place: the texture of a
// legacy GUI texture, the main texture of a material, or that of a renderer's material
// is replaced by the per-language resource of the same name. It runs on start and on
// every language load; a missing counterpart leaves the texture as it is.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Core
{
class LocalizedTexture : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kMissingTargetText = "LocalizedTexture has no target to localize";
    static constexpr const char* kUnsupportedTargetFormat = "LocalizedTexture cannot localize {0}";

    void Start();
    void Refresh();
    static void Localize(ScriptRuntime::Ref<NuvroEngine::Object> target);

    ScriptRuntime::Ref<NuvroEngine::Object> Target;
};
} // namespace Game::Core
