#pragma once
// A camera image effect: while its switch is on it copies the camera's image to the output
// through a material that tints it with a colour, otherwise it copies the image unchanged.
// The shader, the material and the colour property's id are found or made on first use.

#include <cstdint>

#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/RenderTexture.h"

namespace Game::AbilityEffects
{
class ScreenTintEffect : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kShaderName = "Hidden/Effects/ScreenTint";
    static constexpr const char* kColorPropertyName = "_TintColor";

    void OnRenderImage(ScriptRuntime::Ref<NuvroEngine::RenderTexture> source, ScriptRuntime::Ref<NuvroEngine::RenderTexture> destination);
    // The tint shader, looked up by name while absent.
    ScriptRuntime::Ref<NuvroEngine::Shader> Shader();
    // The tint material, made from the shader while absent or destroyed.
    ScriptRuntime::Ref<NuvroEngine::Material> Material();

    NuvroEngine::Color TintColor{1.0f, 1.0f, 1.0f, 0.25f};
    bool TintEnabled = false;
    int32_t ColorPropertyId = -1;
    ScriptRuntime::Ref<NuvroEngine::Shader> TintShader;
    ScriptRuntime::Ref<NuvroEngine::Material> TintMaterial;
};
} // namespace Game::AbilityEffects
