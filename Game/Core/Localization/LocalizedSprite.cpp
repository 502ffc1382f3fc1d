/*
 * Moves a sprite to the current language's sprite collection while keeping the name of the sprite
 * shown. Apply does so at once; ApplyAtEndOfFrame starts a coroutine that calls Apply when the
 * frame ends. The sprite must be set and have a current definition first, or Apply throws a null
 * reference exception. Both methods are registered by name for the script runtime.
 */
#include "Game/Core/Localization/LocalizedSprite.h"

#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Toolkits/Sprite2D/SpriteCollectionResources.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Core
{
void LocalizedSprite::Apply()
{
    // The language is read on each call, so French gives "SpriteCollections/FR_Sprites" right
    // after a switch.
    const std::string path = std::string(kCollectionPrefix) + std::string(GameLanguageCode(LocalizationService::Language())) + kCollectionSuffix;
    const Sprite2D::SpriteCollection* collection = Sprite2DToolkit::LoadSpriteCollection(path);
    if (m_Sprite == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const Sprite2D::SpriteDefinition* current = m_Sprite->CurrentDefinition();
    if (current == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // Copied before the sprite changes collection; the name, not the id, finds its counterpart
    // there.
    const std::string name = current->name;
    NuvroEngine::Debug::Log(System::String::New(name));
    m_Sprite->SetSprite(collection, name);
}

void LocalizedSprite::ApplyAtEndOfFrame()
{
    StartCoroutine(ApplyAfterFrame());
}

ScriptRuntime::IEnumerator LocalizedSprite::ApplyAfterFrame()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // Runs after the wait, so a language change made later in the same frame still counts.
    Apply();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::LocalizedSprite, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "LocalizedSprite")
{
    c.Method("Apply", &Game::Core::LocalizedSprite::Apply);
    c.Method("ApplyAtEndOfFrame", &Game::Core::LocalizedSprite::ApplyAtEndOfFrame);
}
