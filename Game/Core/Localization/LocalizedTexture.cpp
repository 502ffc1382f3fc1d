/*
 * Swaps the texture a target shows for the one the localization service finds under the current
 * texture's name. Start and Refresh both pass Target to the static Localize, which tries it as a
 * GUI texture, a material and a renderer in turn and stops at the first match. The lookup uses the
 * name of the texture in place at that moment, so repeated runs rely on counterparts whose names
 * still lead to a resource.
 */
#include "Game/Core/Localization/LocalizedTexture.h"

#include "Game/Core/Localization/LocalizationService.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GUIElement.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace Game::Core
{
using NuvroEngine::AsCast;
using NuvroEngine::Texture;
using ScriptRuntime::Ref;

namespace
{
// The per-language counterpart of a texture, or none when the texture is none or the
// resource is missing or no texture.
Ref<Texture> LocalizedCounterpart(const Ref<Texture>& texture)
{
    // A target may carry no texture; leaving here keeps name() from being read through a null
    // reference.
    if (texture == nullptr)
        return nullptr;
    Ref<NuvroEngine::Object> loaded = LocalizationService::LoadLocalizedResource(texture->name()->ToUtf8());
    return AsCast<Texture>(loaded.Get());
}
} // namespace

void LocalizedTexture::Start()
{
    Localize(Target);
}

void LocalizedTexture::Refresh()
{
    Localize(Target);
}

void LocalizedTexture::Localize(Ref<NuvroEngine::Object> target)
{
    // A null target is logged and ends the call, so the casts below work on an existing object.
    if (target == nullptr)
    {
        NuvroEngine::Debug::LogError(System::String::New(kMissingTargetText));
        return;
    }
    if (Ref<NuvroEngine::GUITexture> guiTexture = AsCast<NuvroEngine::GUITexture>(target.Get()))
    {
        // A null counterpart skips the setter, so the old texture stays instead of being blanked.
        if (Ref<Texture> localized = LocalizedCounterpart(guiTexture->texture()))
            guiTexture->set_texture(localized.Get());
        return;
    }
    if (Ref<NuvroEngine::Material> material = AsCast<NuvroEngine::Material>(target.Get()))
    {
        if (Ref<Texture> localized = LocalizedCounterpart(material->mainTexture()))
            material->set_mainTexture(localized.Get());
        return;
    }
    if (Ref<NuvroEngine::Renderer> renderer = AsCast<NuvroEngine::Renderer>(target.Get()))
    {
        // Held in one reference so that the texture is read from and written to the same material.
        Ref<NuvroEngine::Material> material = renderer->material();
        if (Ref<Texture> localized = LocalizedCounterpart(material->mainTexture()))
            material->set_mainTexture(localized.Get());
        return;
    }
    // The error format has the single placeholder {0}, so the array holds one element, the target
    // itself.
    auto arguments = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(1);
    (*arguments)[0] = Ref<ScriptRuntime::Object>(target.Get());
    NuvroEngine::Debug::LogErrorFormat(System::String::New(kUnsupportedTargetFormat), arguments);
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::LocalizedTexture, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "LocalizedTexture")
{
    c.Field("Target", &Game::Core::LocalizedTexture::Target);
    c.Method("Start", &Game::Core::LocalizedTexture::Start);
    c.Method("Refresh", &Game::Core::LocalizedTexture::Refresh);
}
