/*
 * Carries a change of mode from the request to the clean-up. SwitchToDay and SwitchToNight both go
 * through StartSwitch, which records the target in isDay and starts SwitchRoutine; the routine
 * calls ApplyMode after its delay, while ShowPhaseAtOnce calls it directly. ApplyMode tints the
 * two registration lists and leaves the textures to SwapTextures, which works from the index that
 * Awake builds. Late registrations and ApplyMode take their colour from the same TintColor, so
 * they agree.
 */
#include "Game/Map/DayNight/DayNightSwitcher.h"

#include <algorithm>
#include <string_view>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/FrontEnd/SceneLoading/SpriteCollectionRelease.h"
#include "Game/Map/GameContext.h"
#include "Game/Toolkits/Sprite2D/SpriteCollectionResources.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
// Set in Awake and cleared in OnDestroy, so Instance is null outside that span and callers must
// test it.
ScriptRuntime::RunObject<DayNightSwitcher> s_DayNightSwitcher;

void RemoveAll(std::string& text, std::string_view marker)
{
    // The search resumes at the cut, not at the start, so a marker formed by text joining across
    // the cut is not found: "_ni_nightght" becomes "_night" and stays so.
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at))
        text.erase(at, marker.size());
}

// Compares object identity, the rule by which the lists keep one entry per object.
template<typename List, typename Item>
bool Contains(const Ref<List>& list, const Item& item)
{
    for (int32_t i = 0; i < list->Count(); ++i)
        if ((*list)[i].Get() == item.Get())
            return true;
    return false;
}

template<typename List, typename Item>
bool RemoveFrom(const Ref<List>& list, const Item& item)
{
    for (int32_t i = 0; i < list->Count(); ++i)
        if ((*list)[i].Get() == item.Get())
        {
            // Stopping at the first match is enough, because AddAnimation and AddSprite never add
            // the same object twice. The capacity is then cut to the count, so an emptied list
            // holds no spare storage.
            list->RemoveAt(i);
            list->set_Capacity(list->Count());
            return true;
        }
    return false;
}

void Tint(const Ref<Game::Core::SpriteAnimationPlayer>& player, NuvroEngine::Color color)
{
    // The colour goes to the player's animation state, so the player must have one by the time it
    // is registered or tinted.
    player->State()->SetColor(color);
}

void Tint(const Ref<Sprite2DToolkit::SpriteComponent>& sprite, NuvroEngine::Color color)
{
    sprite->Sprite().SetColor(Sprite2D::Color{color.r, color.g, color.b, color.a});
}
} // namespace

Ref<DayNightSwitcher> DayNightSwitcher::Instance()
{
    return Ref<DayNightSwitcher>(s_DayNightSwitcher.Get());
}

void DayNightSwitcher::ResetStatics()
{
    s_DayNightSwitcher.Clear();
    // The base class keeps a static of its own for the current controller, which has to be reset
    // along with this one.
    DayPhaseController::ResetStatics();
}

std::string DayNightSwitcher::PlatformName()
{
    // "@2x" gives "2x", and an empty suffix gives "1x", so a variant name always ends in a
    // platform part.
    std::string name = Sprite2D::PlatformSuffix();
    if (!name.empty() && name.front() == '@')
        name.erase(0, 1);
    return name.empty() ? std::string("1x") : name;
}

std::string DayNightSwitcher::BaseName(std::string textureName)
{
    // Markers are cut wherever they stand, not only at the end: "Ground_night_2x" becomes
    // "Ground_2x", then "Ground". Day and night names of one texture thus meet in one key.
    RemoveAll(textureName, kNightMarker);
    for (const char* marker : kPlatformMarkers)
        RemoveAll(textureName, marker);
    return textureName;
}

void DayNightSwitcher::ctor()
{
    animations = ScriptRuntime::New<PlayerList>();
    sprites = ScriptRuntime::New<SpriteList>();
    isDay = true;
}

void DayNightSwitcher::Awake()
{
    // Published before the early return below, so a switcher without swapped materials still
    // serves registrations and the day cycle.
    s_DayNightSwitcher.Set(Ref<DayNightSwitcher>(this));
    BecomeCurrent();
    if (swappedMaterials == nullptr)
        return;
    for (int32_t i = 0; i < swappedMaterials->Length(); ++i)
    {
        Ref<NuvroEngine::Material> material = (*swappedMaterials)[i];
        // An empty entry is reported and passed over; the entries after it are still indexed.
        if (material == nullptr)
        {
            NuvroEngine::Debug::LogError(System::String::New(kEmptyMaterialError + std::to_string(i)));
            continue;
        }
        Ref<NuvroEngine::Texture> texture = material->mainTexture();
        if (texture == nullptr)
            continue;
        const std::string base = BaseName(texture->name()->ToUtf8());
        // A linear search over a vector keeps the keys in the order first seen, which is also the
        // order in which SwapTextures loads.
        auto found = std::find_if(materialsByTexture.begin(), materialsByTexture.end(), [&](const auto& entry) { return entry.first == base; });
        if (found == materialsByTexture.end())
        {
            materialsByTexture.emplace_back(base, ScriptRuntime::New<MaterialList>());
            // Adding to the vector can move its storage and invalidate found, so the iterator is
            // taken again from the end.
            found = materialsByTexture.end() - 1;
        }
        found->second->Add(material);
    }
}

void DayNightSwitcher::OnDestroy()
{
    // Only the switcher that holds the slot clears it; another one that woke later stays
    // reachable.
    if (s_DayNightSwitcher.Get() == this)
        s_DayNightSwitcher.Clear();
    LeaveCurrent();
    animations->Clear();
    sprites->Clear();
    if (swappedMaterials == nullptr)
        return;
    for (int32_t i = 0; i < swappedMaterials->Length(); ++i)
        if (Ref<NuvroEngine::Material> material = (*swappedMaterials)[i]; material != nullptr)
            if (Ref<NuvroEngine::Texture> texture = material->mainTexture(); texture != nullptr)
                NuvroEngine::Resources::UnloadAsset(texture);
}

NuvroEngine::Color DayNightSwitcher::TintColor() const
{
    // During a switch isDay already holds the target, so an object registered before ApplyMode
    // runs gets the coming tint at once.
    return isDay ? NuvroEngine::Color{1.0f, 1.0f, 1.0f, 1.0f} : nightTint;
}

void DayNightSwitcher::SwitchToDay()
{
    StartSwitch(daySpriteCollection, kDayOverlaySprite, true);
}

void DayNightSwitcher::SwitchToNight()
{
    StartSwitch(nightSpriteCollection, kNightOverlaySprite, false);
}

void DayNightSwitcher::StartSwitch(const Ref<System::String>& collection, const char* overlaySprite, bool day)
{
    isSwitching = true;
    // By night the occluder fader waits until the mode is applied.
    if (!day)
        if (Ref<GameContext> context = GameContext::Instance(); context != nullptr && context->Fader != nullptr)
            context->Fader->SetSuspended(true);
    // Without a collection path the sprite is set from a null collection and the switch goes on.
    const Sprite2D::SpriteCollection* overlays = collection != nullptr ? Sprite2DToolkit::LoadSpriteCollection(collection->ToUtf8()) : nullptr;
    transitionSprite->Sprite().SetSprite(overlays, overlaySprite);
    // Must precede the coroutine, which reads isDay when its delay is over.
    isDay = day;
    StartCoroutine(SwitchRoutine());
}

ScriptRuntime::IEnumerator DayNightSwitcher::SwitchRoutine()
{
    // The walk is stopped before the overlay shows; a scene without a context or path finder skips
    // this step.
    if (Ref<GameContext> context = GameContext::Instance(); context != nullptr && context->PathFinder != nullptr)
        context->PathFinder->StopWalk(true, true);
    // Playing from normalised time 0 restarts the state even if an earlier switch left it at its
    // end.
    transitionAnimator->Play(System::String::New(kTransitionState), 0, 0.0f);
    transitionSprite->gameObject()->SetActive(true);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kApplyDelay);
    ApplyMode(isDay);
    // A time that is not a number ends the wait as the end of the state does.
    while (Game::Core::AnimatorHelper::GetNormalizedTime(transitionAnimator) < kOverlayEndTime)
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // The switch counts as over before the clean-up, so IsSwitching turns false while the release
    // and the sweep are still to come.
    isSwitching = false;
    transitionSprite->gameObject()->SetActive(false);
    // Both collections are released whichever way the switch went; a null path is passed over.
    for (const Ref<System::String>& collection : {daySpriteCollection, nightSpriteCollection})
        if (collection != nullptr)
            Game::FrontEnd::ReleaseSpriteCollectionAt(collection->ToUtf8());
    // The sweep comes after the release and a further wait, so it can find the dropped textures
    // unused.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    co_yield NuvroEngine::Resources::UnloadUnusedAssets();
}

void DayNightSwitcher::ApplyMode(bool day)
{
    // Set first because TintColor reads it; a direct call through ShowPhaseAtOnce has not set it
    // before.
    isDay = day;
    const NuvroEngine::Color tint = TintColor();
    for (int32_t i = 0; i < animations->Count(); ++i)
        if (const Ref<Game::Core::SpriteAnimationPlayer>& player = (*animations)[i]; player != nullptr)
            Tint(player, tint);
    const Sprite2D::Color spriteTint{tint.r, tint.g, tint.b, tint.a};
    for (int32_t i = 0; i < sprites->Count(); ++i)
        if (const Ref<Sprite2DToolkit::SpriteComponent>& sprite = (*sprites)[i]; sprite != nullptr)
            sprite->Sprite().SetColor(spriteTint);
    if (tintedRenderer != nullptr)
        tintedRenderer->material()->set_color(day ? dayMaterialColor : nightMaterialColor);
    Ref<GameContext> context = GameContext::Instance();
    // RestoreAll runs while the fader is still suspended, and the suspension is lifted only after
    // the textures are swapped, so fading resumes on the finished mode.
    if (context != nullptr && context->Fader != nullptr)
        context->Fader->RestoreAll();
    SwapTextures(day);
    if (context != nullptr && context->Fader != nullptr)
        context->Fader->SetSuspended(false);
}

void DayNightSwitcher::SwapTextures(bool day)
{
    const TextureIndex keys = materialsByTexture;
    const std::string platform = PlatformName();
    for (const auto& [key, materials] : keys)
    {
        // For key "Ground" on platform "2x" this gives "Ground_2x" by day and "Ground_night_2x" by
        // night.
        const std::string fullName = key + (day ? "" : kNightMarker) + kPlatformSeparator + platform;
        if (materials->Count() == 0 || (*materials)[0] == nullptr)
            continue;
        // The first material stands for the whole list: if its texture already carries the wanted
        // name, the key is skipped and nothing is loaded, whatever the other materials show.
        Ref<NuvroEngine::Texture> current = (*materials)[0]->mainTexture();
        if (current == nullptr || current->name()->ToUtf8() == fullName)
            continue;
        Ref<NuvroEngine::Texture> loaded = NuvroEngine::Resources::Load<NuvroEngine::Texture>(System::String::New(kVariantFolder + fullName));
        // A variant missing from the resources leaves the key with its texture.
        if (loaded == nullptr)
            continue;
        // Unloading waits until the load has succeeded, so a missing variant never costs the key
        // its present texture. One loaded texture then serves all materials of the key.
        NuvroEngine::Resources::UnloadAsset(current);
        for (int32_t i = 0; i < materials->Count(); ++i)
            if (Ref<NuvroEngine::Material> material = (*materials)[i]; material != nullptr)
                material->set_mainTexture(loaded.Get());
    }
}

void DayNightSwitcher::RegisterAnimation(Ref<Game::Core::SpriteAnimationPlayer> player)
{
    // A null player raises its exception in here, before the tint. A player already listed is not
    // added again but is still tinted, which brings its colour up to date.
    AddAnimation(player);
    Tint(player, TintColor());
}

void DayNightSwitcher::UnregisterAnimation(Ref<Game::Core::SpriteAnimationPlayer> player)
{
    // An object that is not listed is ignored, so a member may unregister more than once.
    RemoveFrom(animations, player);
}

void DayNightSwitcher::RegisterSprite(Ref<Sprite2DToolkit::SpriteComponent> sprite)
{
    AddSprite(sprite);
    Tint(sprite, TintColor());
}

void DayNightSwitcher::UnregisterSprite(Ref<Sprite2DToolkit::SpriteComponent> sprite)
{
    RemoveFrom(sprites, sprite);
}

void DayNightSwitcher::AddAnimation(Ref<Game::Core::SpriteAnimationPlayer> player)
{
    if (player == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    if (!Contains(animations, player))
        animations->Add(player);
}

void DayNightSwitcher::AddSprite(Ref<Sprite2DToolkit::SpriteComponent> sprite)
{
    if (sprite == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    if (!Contains(sprites, sprite))
        sprites->Add(sprite);
}
} // namespace Game::Map

namespace
{
// The index is a plain vector and not a registered field, so this visit is what shows its material
// lists to the runtime. The cast relies on a Ref having the layout of a single object pointer.
void TraverseDayNightSwitcher(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    for (auto& entry : static_cast<Game::Map::DayNightSwitcher*>(object)->materialsByTexture)
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&entry.second));
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Map::DayNightSwitcher, Game::Map::DayPhaseController, "Game.Map.dll", "Game.Map", "DayNightSwitcher")
{
    using Game::Map::DayNightSwitcher;
    // Covers materialsByTexture, the one data member holding script references that has no Field
    // line below.
    c.Traverse(&TraverseDayNightSwitcher);
    c.Field("transitionAnimator", &DayNightSwitcher::transitionAnimator);
    c.Field("transitionSprite", &DayNightSwitcher::transitionSprite);
    c.Field("dayMaterialColor", &DayNightSwitcher::dayMaterialColor);
    c.Field("nightMaterialColor", &DayNightSwitcher::nightMaterialColor);
    c.Field("nightTint", &DayNightSwitcher::nightTint);
    c.Field("tintedRenderer", &DayNightSwitcher::tintedRenderer);
    c.Field("swappedMaterials", &DayNightSwitcher::swappedMaterials);
    c.Field("animations", &DayNightSwitcher::animations);
    c.Field("sprites", &DayNightSwitcher::sprites);
    c.Field("daySpriteCollection", &DayNightSwitcher::daySpriteCollection);
    c.Field("nightSpriteCollection", &DayNightSwitcher::nightSpriteCollection);
    c.Field("isDay", &DayNightSwitcher::isDay);
    c.Field("isSwitching", &DayNightSwitcher::isSwitching);
    c.Method("get_IsSwitching", &DayNightSwitcher::IsSwitching);
    // The three overrides of DayPhaseController are marked virtual, matching their C++
    // declarations.
    c.Method("SwitchToDay", &DayNightSwitcher::SwitchToDay).Virtual();
    c.Method("SwitchToNight", &DayNightSwitcher::SwitchToNight).Virtual();
    c.Method("ShowPhaseAtOnce", &DayNightSwitcher::ShowPhaseAtOnce).Virtual();
    c.Method("ApplyMode", &DayNightSwitcher::ApplyMode);
    c.Method("RegisterAnimation", &DayNightSwitcher::RegisterAnimation);
    c.Method("UnregisterAnimation", &DayNightSwitcher::UnregisterAnimation);
    c.Method("RegisterSprite", &DayNightSwitcher::RegisterSprite);
    c.Method("UnregisterSprite", &DayNightSwitcher::UnregisterSprite);
    c.Method("AddAnimation", &DayNightSwitcher::AddAnimation);
    c.Method("AddSprite", &DayNightSwitcher::AddSprite);
    c.Method("Awake", &DayNightSwitcher::Awake);
    c.Method("OnDestroy", &DayNightSwitcher::OnDestroy);
}
