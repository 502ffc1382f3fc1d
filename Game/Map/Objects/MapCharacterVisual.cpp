/*
 * Finds a figure's sprite parts when they are needed and hands two of them to the day and night
 * tint. Waking fills in the animation root and collider where they are not already set, and Start
 * later registers with the tint, taking the animation through its getter. The getters share one
 * pattern: a cached reference is used while its object lives, a lost one is searched for again,
 * and a failed search gives null.
 */
#include "Game/Map/Objects/MapCharacterVisual.h"

#include "Game/Map/DayNight/DayNightSwitcher.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
bool VisualPartExists(NuvroEngine::Object* object)
{
    // A destroyed object can still sit behind a non-null reference, so the engine's own conversion
    // is asked instead of comparing with nullptr.
    return NuvroEngine::Object::op_Implicit(object);
}
} // namespace

void MapCharacterVisual::Awake()
{
    if (!VisualPartExists(SpriteRoot.Get()))
        SpriteRoot = GetComponentInChildren<Game::Core::SpriteAnimationState>();
    if (!VisualPartExists(BodyCollider.Get()))
        BodyCollider = GetComponent<NuvroEngine::BoxCollider>();
    if (VisualPartExists(BodyCollider.Get()))
        BodyCollider->set_enabled(false);
}

void MapCharacterVisual::Start()
{
    // Registration is tried once, in Start, so the switcher has to exist by then for the figure to
    // be tinted.
    Ref<DayNightSwitcher> tint = DayNightSwitcher::Instance();
    if (tint == nullptr)
        return;
    if (Ref<Game::Core::SpriteAnimationPlayer> animation = get_Animation(); animation != nullptr)
        tint->RegisterAnimation(animation);
    if (VisualPartExists(MainSprite.Get()))
        tint->RegisterSprite(MainSprite);
}

Ref<Game::Core::SpriteAnimationPlayer> MapCharacterVisual::get_Animation()
{
    if (!VisualPartExists(AnimationPlayer.Get()))
        AnimationPlayer = GetComponentInChildren<Game::Core::SpriteAnimationPlayer>();
    // A player that was destroyed and has no replacement comes back as null, not as the stale
    // reference.
    return VisualPartExists(AnimationPlayer.Get()) ? AnimationPlayer : nullptr;
}

Ref<NuvroEngine::Renderer> MapCharacterVisual::get_ExtraRenderer()
{
    // ExtraPart is needed just for a new search; a living cached renderer is returned even when
    // ExtraPart is gone.
    if (!VisualPartExists(ExtraRenderer.Get()) && VisualPartExists(ExtraPart.Get()))
        ExtraRenderer = ExtraPart->GetComponentInChildren<NuvroEngine::Renderer>(true);
    return VisualPartExists(ExtraRenderer.Get()) ? ExtraRenderer : nullptr;
}

Ref<NuvroEngine::Renderer> MapCharacterVisual::get_MainRenderer()
{
    if (!VisualPartExists(MainRenderer.Get()) && VisualPartExists(MainSprite.Get()))
        MainRenderer = MainSprite->GetComponent<NuvroEngine::Renderer>();
    return VisualPartExists(MainRenderer.Get()) ? MainRenderer : nullptr;
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::MapCharacterVisual, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapCharacterVisual")
{
    using Game::Map::MapCharacterVisual;
    c.Field("SpriteRoot", &MapCharacterVisual::SpriteRoot);
    c.Field("MainSprite", &MapCharacterVisual::MainSprite);
    c.Field("ExtraPart", &MapCharacterVisual::ExtraPart);
    c.Field("BodyCollider", &MapCharacterVisual::BodyCollider);
    c.Field("AnimationPlayer", &MapCharacterVisual::AnimationPlayer);
    c.Field("ExtraRenderer", &MapCharacterVisual::ExtraRenderer);
    c.Field("MainRenderer", &MapCharacterVisual::MainRenderer);
    c.Method("Awake", &MapCharacterVisual::Awake);
    c.Method("Start", &MapCharacterVisual::Start);
    c.Method("get_Animation", &MapCharacterVisual::get_Animation);
    c.Method("get_ExtraRenderer", &MapCharacterVisual::get_ExtraRenderer);
    c.Method("get_MainRenderer", &MapCharacterVisual::get_MainRenderer);
}
