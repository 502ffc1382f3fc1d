/*
 * Draws a camera's image to its destination, tinted or plain. With the switch on, OnRenderImage
 * asks Material for the tint material, which asks Shader for its shader, so both are made only
 * when a tint is first drawn and are reused on later frames.
 */
#include "Game/AbilityEffects/ScreenTintEffect.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Graphics.h"

namespace Game::AbilityEffects
{
void ScreenTintEffect::OnRenderImage(ScriptRuntime::Ref<NuvroEngine::RenderTexture> source, ScriptRuntime::Ref<NuvroEngine::RenderTexture> destination)
{
    if (!TintEnabled)
    {
        NuvroEngine::Graphics::Blit(source.Get(), destination.Get());
        return;
    }
    // -1 means the id has not been looked up yet, so the name is resolved on the first tinted
    // frame only.
    if (ColorPropertyId == -1)
        ColorPropertyId = NuvroEngine::Shader::PropertyToID(System::String::New(kColorPropertyName));
    const ScriptRuntime::Ref<NuvroEngine::Material> material = Material();
    // Set on every tinted frame, so a change to TintColor shows on the next render although the
    // material is kept.
    material->SetColor(ColorPropertyId, TintColor);
    NuvroEngine::Graphics::Blit(source.Get(), destination.Get(), material.Get());
}

ScriptRuntime::Ref<NuvroEngine::Shader> ScreenTintEffect::Shader()
{
    if (TintShader == nullptr)
        TintShader = NuvroEngine::Shader::Find(System::String::New(kShaderName));
    return TintShader;
}

ScriptRuntime::Ref<NuvroEngine::Material> ScreenTintEffect::Material()
{
    // op_Implicit also tells a destroyed material from a live one, which a plain null test on the
    // reference would miss.
    if (!NuvroEngine::Object::op_Implicit(TintMaterial.Get()))
        TintMaterial = ScriptRuntime::New<NuvroEngine::Material>(Shader().Get());
    return TintMaterial;
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::ScreenTintEffect, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "ScreenTintEffect")
{
    // The looked-up shader and the material made from it are kept, never stored.
    const auto runTime = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("TintShader", &Game::AbilityEffects::ScreenTintEffect::TintShader, runTime);
    c.Field("TintMaterial", &Game::AbilityEffects::ScreenTintEffect::TintMaterial, runTime);
    c.Field("TintColor", &Game::AbilityEffects::ScreenTintEffect::TintColor);
    c.Field("TintEnabled", &Game::AbilityEffects::ScreenTintEffect::TintEnabled);
    c.Method("OnRenderImage", &Game::AbilityEffects::ScreenTintEffect::OnRenderImage);
}
