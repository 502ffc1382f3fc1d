/*
 * Listens to the game context's zone changes while enabled and turns each into one of three
 * outcomes: hide the banner, leave it as it is, or show it. The handler sets the icon and the text
 * at once and leaves the timing to a coroutine, which outlasts the call and ends by hiding the
 * banner itself. The two tables filled in ctor must cover the same zones, since a zone missing
 * from either shows nothing. Engine objects are tested again after every wait, because they can be
 * destroyed while a reference to them is still held.
 */
#include "Game/Map/Objects/ZoneBanner.h"

#include <string>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/Objects/MapSequence.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
constexpr int32_t kZoneCount = 9;
// Zones count from 1 and these arrays from 0, so zone 3 takes index 2, "ZoneIcon_Market" here and
// "zone_name_market" below. Both arrays must keep the same order.
constexpr const char* kIconNames[kZoneCount] = {"ZoneIcon_Harbour", "ZoneIcon_OldTown", "ZoneIcon_Market",  "ZoneIcon_Park",  "ZoneIcon_Station",
                                                "ZoneIcon_Arena",   "ZoneIcon_Docks",   "ZoneIcon_Hillside", "ZoneIcon_Castle"};
constexpr const char* kNameKeys[kZoneCount] = {"zone_name_harbour", "zone_name_old_town", "zone_name_market",   "zone_name_park",  "zone_name_station",
                                               "zone_name_arena",   "zone_name_docks",    "zone_name_hillside", "zone_name_castle"};

// Is false for a null reference and also for a destroyed object that is still referenced, which a
// plain null test would let through.
bool BannerPartExists(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}
} // namespace

void ZoneBanner::ctor()
{
    ZoneIcons = ScriptRuntime::New<ZoneTexts>();
    ZoneNames = ScriptRuntime::New<ZoneTexts>();
    for (int32_t zone = 1; zone <= kZoneCount; ++zone)
    {
        ZoneIcons->Add(zone, System::String::New(kIconNames[zone - 1]));
        ZoneNames->Add(zone, System::String::New(kNameKeys[zone - 1]));
    }
}

void ZoneBanner::OnEnable()
{
    // Without a context at this moment nothing is subscribed, and only another enable tries again.
    if (Ref<GameContext> context = GameContext::Instance(); context != nullptr)
        context->add_ZoneChanged(GameContext::ZoneHandler(this, &ZoneBanner::OnZoneChanged));
}

void ZoneBanner::OnDisable()
{
    // The handler is built anew from the same object and method, so those two are what the removal
    // has to match by.
    if (Ref<GameContext> context = GameContext::Instance(); BannerPartExists(context.Get()))
        context->remove_ZoneChanged(GameContext::ZoneHandler(this, &ZoneBanner::OnZoneChanged));
}

void ZoneBanner::Hide()
{
    if (BannerPartExists(BannerAnimator.Get()))
        BannerAnimator->gameObject()->SetActive(false);
}

void ZoneBanner::OnZoneChanged(int32_t zone)
{
    const Game::FrontEnd::ITitleTransitionManager* title = Game::FrontEnd::ITitleTransitionManager::Instance();
    // Checked before the tables, so even a zone with an entry hides the banner in these cases, and
    // no coroutine is started on an inactive object.
    if (zone == 0 || (title != nullptr && title->IsTransitioning()) || !gameObject()->activeInHierarchy() || MapSequence::get_AnyQueued())
    {
        Hide();
        return;
    }
    Ref<System::String> icon;
    Ref<System::String> nameKey;
    // Unlike zone 0, a zone without an entry does not hide a banner that is already up.
    if (!ZoneIcons->TryGetValue(zone, &icon) || !ZoneNames->TryGetValue(zone, &nameKey))
        return;
    if (BannerPartExists(IconSprite.Get()))
        IconSprite->Sprite().SetSprite(System::String::Utf8Of(icon));
    // The table holds a localization key, so the text is looked up when the zone changes, before
    // the banner is visible.
    if (BannerPartExists(NameLabel.Get()))
        NameLabel->set_text(System::String::New(Game::Core::LocalizationService::GetText(System::String::Utf8Of(nameKey))));
    StartCoroutine(ShowRoutine());
}

// Resumed over several frames: the delay only starts counting once the loading transition is done,
// however long that took.
ScriptRuntime::IEnumerator ZoneBanner::ShowRoutine()
{
    while (!Game::FrontEnd::SceneLoader::TransitionDone())
        co_yield nullptr;
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kShowDelay);
    if (!BannerPartExists(BannerAnimator.Get()))
        co_return;
    BannerAnimator->gameObject()->SetActive(true);
    // Gives the animator, just activated with its object, a frame before it is first asked whether
    // it plays.
    co_yield nullptr;
    // Also ends when the animator is destroyed while playing; Hide makes the same test, so the
    // call after the loop is still valid.
    while (BannerPartExists(BannerAnimator.Get()) && Game::Core::AnimatorHelper::IsPlaying(BannerAnimator))
        co_yield nullptr;
    Hide();
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::ZoneBanner, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "ZoneBanner")
{
    using Game::Map::ZoneBanner;
    c.Method("ctor", &ZoneBanner::ctor);
    c.Field("ZoneIcons", &ZoneBanner::ZoneIcons);
    c.Field("ZoneNames", &ZoneBanner::ZoneNames);
    c.Field("BannerAnimator", &ZoneBanner::BannerAnimator);
    c.Field("IconSprite", &ZoneBanner::IconSprite);
    c.Field("NameLabel", &ZoneBanner::NameLabel);
    c.Method("OnEnable", &ZoneBanner::OnEnable);
    c.Method("OnDisable", &ZoneBanner::OnDisable);
    c.Method("Hide", &ZoneBanner::Hide);
    c.Method("OnZoneChanged", &ZoneBanner::OnZoneChanged);
    c.Method("ShowRoutine", &ZoneBanner::ShowRoutine);
}
