/*
 * Works out from the player's mission entries whether a map item can be collected, sets its view
 * to match and carries out the collection on a tap. Refresh runs from Start and on the player's
 * mission events, and leaves its result in EntryId and IsCollectible, which Collect relies on. A
 * tap passes through OnViewTapped to Collect, which sends a copy of the view towards the HUD, then
 * records the key and reports progress. Collect leaves IsCollectible and the view as they are;
 * they change when a mission event leads back to Refresh.
 */
#include "Game/Map/Objects/MissionCollectible.h"

#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Figures/PlayerData.h"
#include "Game/FrontEnd/Views/CameraFacing.h"
#include "Game/Map/Camera/TouchCameraController.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Missions/MissionServices.h"
#include "Game/Missions/Model/MissionList.h"
#include "Game/Missions/Model/MissionListServices.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Map
{
using Game::Figures::PlayerData;
using ScriptRuntime::Ref;

namespace
{
// Asks the engine's own object test instead of comparing pointers, so a reference to an object
// that has already been destroyed counts as missing, just like null.
bool CollectiblePartExists(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

// Compares the text of the keys, not the string objects. A null list counts as empty.
bool ListHoldsKey(const Ref<System::Collections::Generic::List<Ref<System::String>>>& keys, const std::string& key)
{
    for (int32_t i = 0; keys.Get() != nullptr && i < keys->Count(); ++i)
        if (System::String::Utf8Of((*keys)[i]) == key)
            return true;
    return false;
}
} // namespace

void MissionCollectibleView::Start()
{
    if (!CollectiblePartExists(Facing.Get()))
        Facing = GetComponent<Game::FrontEnd::CameraFacing>();
    // A target that is already set is kept. Otherwise the touch camera is used, and without a
    // context or camera the target stays unset.
    if (CollectiblePartExists(Facing.Get()) && !CollectiblePartExists(Facing->Target.Get()))
        if (Ref<GameContext> context = GameContext::Instance(); context != nullptr && CollectiblePartExists(context->TouchCamera.Get()))
            Facing->SetTarget(context->TouchCamera->transform());
}

// Switches the marker and the hit area only. Whether the view's object is shown at all is decided
// separately by MissionCollectible::SetViewActive, which is how an item can be visible without
// being collectible.
void MissionCollectibleView::ShowCollectible()
{
    if (CollectiblePartExists(ReadyMarker.Get()))
        ReadyMarker->SetActive(true);
    if (CollectiblePartExists(HitCollider.Get()))
        HitCollider->set_enabled(true);
}

void MissionCollectibleView::HideCollectible()
{
    if (CollectiblePartExists(ReadyMarker.Get()))
        ReadyMarker->SetActive(false);
    if (CollectiblePartExists(HitCollider.Get()))
        HitCollider->set_enabled(false);
}

Ref<NuvroEngine::Camera> MissionCollectibleView::get_Camera()
{
    // The camera is looked up again only when the cached one is missing or destroyed. The main
    // camera is used solely when there is no game context; with a context but no touch camera,
    // nothing new is cached.
    if (!CollectiblePartExists(CachedCamera.Get()))
    {
        Ref<GameContext> context = GameContext::Instance();
        if (context == nullptr)
            CachedCamera = NuvroEngine::Camera::main();
        else if (CollectiblePartExists(context->TouchCamera.Get()))
            CachedCamera = context->TouchCamera->ViewCamera();
    }
    return CachedCamera;
}

void MissionCollectible::ctor()
{
    ItemKey = System::String::New("");
    // -1 means that no mission has matched so far. Refresh overwrites it on a match but does not
    // set it back, so EntryId is meaningful only together with IsCollectible.
    EntryId = -1;
}

void MissionCollectible::Start()
{
    Context = GameContext::Instance();
    if (Context != nullptr)
        CameraController = Context->TouchCamera;
    // OnEnable only subscribes, so this call gives the item its first look.
    Refresh();
}

void MissionCollectible::OnEnable()
{
    Ref<PlayerData> player = PlayerData::Instance();
    player->add_MissionUpdated(PlayerData::MissionUpdatedHandler(this, &MissionCollectible::OnEntryEvent));
    player->add_MissionCompleted(PlayerData::MissionCompletedHandler(this, &MissionCollectible::OnEntryEvent));
    player->add_MissionStarted(PlayerData::MissionStartedHandler(this, &MissionCollectible::OnEntryStarted));
    // Zero means that no tap handler is registered, which keeps a second one from being added. The
    // view and its button must be assigned before the item is enabled, or taps stay unconnected
    // until the next enable.
    if (CollectiblePartExists(View.Get()) && CollectiblePartExists(View->Button.Get()) && m_TapHandler == 0)
        m_TapHandler = View->Button->Item().OnClick.Add([this] { OnViewTapped(); });
}

void MissionCollectible::OnDisable()
{
    // Taking the handlers out never makes the player data.
    if (PlayerData::HasInstance())
    {
        Ref<PlayerData> player = PlayerData::Instance();
        // These handlers are built anew from the same object and methods as in OnEnable, since
        // nothing is kept from adding them. The tap handler is different: it is removed by its
        // stored id.
        player->remove_MissionUpdated(PlayerData::MissionUpdatedHandler(this, &MissionCollectible::OnEntryEvent));
        player->remove_MissionCompleted(PlayerData::MissionCompletedHandler(this, &MissionCollectible::OnEntryEvent));
        player->remove_MissionStarted(PlayerData::MissionStartedHandler(this, &MissionCollectible::OnEntryStarted));
    }
    if (CollectiblePartExists(View.Get()) && CollectiblePartExists(View->Button.Get()) && m_TapHandler != 0)
        View->Button->Item().OnClick.Remove(m_TapHandler);
    // Reset even when the view or button is already gone, so that the next OnEnable can register
    // again.
    m_TapHandler = 0;
}

// Acts on the view's object, not the item's own. With the view on a child object, the item stays
// enabled while hidden and goes on receiving the mission events that may show it again.
void MissionCollectible::SetViewActive(bool active)
{
    if (CollectiblePartExists(View.Get()))
        View->gameObject()->SetActive(active);
}

void MissionCollectible::Refresh()
{
    Ref<PlayerData> player = PlayerData::Instance();
    const std::string key = System::String::Utf8Of(ItemKey);
    // A remembered item is settled before any mission is looked at, so it stays hidden even with
    // ShowWhenInactive set. Only the presence of the saved value counts, not its number: an item
    // saved with day 0 is gone as well.
    if (RememberInSave && player->HasSavedInt(key))
    {
        SetViewActive(false);
        IsCollectible = false;
        return;
    }
    Ref<Game::Missions::MissionList> list = Game::Missions::MissionListServices::InstalledList();
    const auto& entries = player->get_ActiveMissions();
    for (int32_t i = 0; list.Get() != nullptr && entries.Get() != nullptr && i < entries->Count(); ++i)
    {
        const Ref<Game::Missions::MissionEntry>& entry = (*entries)[i];
        if (entry.Get() == nullptr)
            continue;
        Ref<Game::Missions::MissionDefinition> mission = list->GetMission(entry->Id);
        // Entries whose definition is unknown, has another goal type or belongs to another group
        // are passed over.
        if (mission.Get() == nullptr || mission->kind != kCollectGoalType || mission->groupNumber != GroupId)
            continue;
        // The first match decides, as both outcomes below return. If entry 10 already holds this
        // key and entry 11 of the same group does not, the item is not collectible, although 11
        // could still use it.
        EntryId = entry->Id;
        const bool collected = ListHoldsKey(entry->get_CollectedKeys(), key);
        if (!entry->IsCompleted && !collected)
        {
            if (CollectiblePartExists(View.Get()))
                View->ShowCollectible();
            SetViewActive(true);
            IsCollectible = true;
            return;
        }
        if (CollectiblePartExists(View.Get()))
            View->HideCollectible();
        // The mission is completed or this key is already recorded. A collected item disappears
        // unless ShowWhenInactive is set, while one that was never picked up stays visible after
        // the mission is completed.
        SetViewActive(ShowWhenInactive || !collected);
        IsCollectible = false;
        return;
    }
    // No entry matched, or there is no mission list or entry list to search.
    if (CollectiblePartExists(View.Get()))
        View->HideCollectible();
    SetViewActive(ShowWhenInactive);
    IsCollectible = false;
}

void MissionCollectible::OnViewTapped()
{
    // The overview check lives here, so a direct call to Collect is not held back by it. Without a
    // camera controller the tap goes through.
    if (CollectiblePartExists(CameraController.Get()) && CameraController->get_IsOverview())
        return;
    Collect();
}

void MissionCollectible::Collect()
{
    // Also keeps the code below from running with an EntryId that Refresh has not confirmed.
    if (!IsCollectible)
        return;
    if (Context != nullptr && CollectiblePartExists(Context->PathFinder.Get()))
        Context->PathFinder->StopWalk(true, true);
    Ref<GameHud> hud = GameHud::Instance();
    Ref<NuvroEngine::Camera> mapCamera = CollectiblePartExists(CameraController.Get()) ? CameraController->ViewCamera() : nullptr;
    // The flight is decoration. If the view, the HUD target or the map camera is missing, it is
    // skipped and the item is still collected below.
    if (CollectiblePartExists(View.Get()) && hud != nullptr && CollectiblePartExists(hud->collectTarget.Get()) && CollectiblePartExists(mapCamera.Get()))
    {
        // The map and the HUD are seen by different cameras, so the start point goes from map
        // position to screen and from there into the HUD camera's world. Without a camera above
        // the target, the copy starts at the target itself and the move covers no distance.
        const NuvroEngine::Vector3 screen = mapCamera->WorldToScreenPoint(View->transform()->position());
        Ref<NuvroEngine::Transform> target = hud->collectTarget;
        Ref<NuvroEngine::Camera> hudCamera = target->gameObject()->GetComponentInParent<NuvroEngine::Camera>();
        const NuvroEngine::Vector3 start = CollectiblePartExists(hudCamera.Get()) ? hudCamera->ScreenToWorldPoint(screen) : target->position();
        // Copied before the key is recorded, while the view still has its collectible look.
        Ref<NuvroEngine::GameObject> copy = NuvroEngine::CastTo<NuvroEngine::GameObject>(NuvroEngine::Object::Instantiate(View->gameObject().Get()).Get());
        if (copy != nullptr)
        {
            // The copy's facing component is switched off so that it does not work against the
            // fixed rotation set below.
            if (Ref<MissionCollectibleView> copiedView = copy->GetComponent<MissionCollectibleView>(); copiedView != nullptr && CollectiblePartExists(copiedView->Facing.Get()))
                copiedView->Facing->set_enabled(false);
            Ref<NuvroEngine::Transform> flying = copy->transform();
            // Detached from any parent, so the position, rotation and scale set next are world
            // values and the copy does not depend on the item's object.
            flying->SetParent(nullptr, true);
            flying->set_position(start);
            flying->set_rotation(NuvroEngine::Quaternion::identity());
            flying->set_localScale(NuvroEngine::Vector3{kFlightScale, kFlightScale, kFlightScale});
            // Cameras draw by layer, so the copy and its children move to the HUD layer to be seen
            // there.
            Game::Core::GameUtils::SetLayerRecursively(copy, NuvroEngine::LayerMask::NameToLayer(System::String::New(kHudLayerName)));
            std::shared_ptr<Tween::Sequence> flight = Tweening::TweenHost::Manager().NewSequence();
            if (flight)
            {
                Tweening::Vector3Tween move = Tweening::Move(flying, target->position(), kFlightSeconds);
                move->SetEase(Tween::Ease::kOutSine);
                Tweening::Vector3Tween pop = Tweening::Scale(flying, NuvroEngine::Vector3{kPopScale, kPopScale, kPopScale}, kPopSeconds);
                Tweening::Vector3Tween shrink = Tweening::Scale(flying, NuvroEngine::Vector3{}, kPopSeconds);
                shrink->SetDelay(kPopSeconds);
                // Appended tweens run in turn: 0.8 seconds to the target, 0.1 seconds growing from
                // scale 200 to 300, then the shrink to zero, which has its own delay of 0.1
                // seconds.
                flight->Append(move).Append(pop).Append(shrink);
                // The callback holds its own reference to the copy and tests it again, because the
                // copy may have been destroyed before the flight ends.
                flight->OnComplete([copy] {
                    if (CollectiblePartExists(copy.Get()))
                        NuvroEngine::Object::Destroy(copy.Get());
                });
                flight->Play();
            }
        }
    }
    // The bookkeeping happens at once and does not wait for the flight.
    Ref<PlayerData> player = PlayerData::Instance();
    Ref<Game::Missions::MissionEntry> entry = player->FindEntry(EntryId);
    // The entry may have left the player's data since the last Refresh. Then nothing is recorded,
    // saved or reported.
    if (entry.Get() == nullptr)
        return;
    // Must come before the progress report: if that leads to a Refresh, the key has to be in the
    // entry already, or the item would be shown as collectible again.
    entry->get_CollectedKeys()->Add(ItemKey);
    if (RememberInSave)
    {
        Ref<GameEvents> clock = GameEvents::Current();
        // Stores the current day, or 0 when there is no clock. Both hide the item for good, since
        // Refresh only asks whether a value exists.
        player->SetSavedInt(System::String::Utf8Of(ItemKey), clock != nullptr ? clock->get_Day() : 0);
    }
    Game::Missions::MissionServices::Current().AddEntryProgress(EntryId, 1);
}
} // namespace Game::Map

// Members are registered under explicit strings, so renaming one in C++ does not change its
// registered name.
NUVRO_SCRIPT_CLASS(Game::Map::MissionCollectibleView, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MissionCollectibleView")
{
    using Game::Map::MissionCollectibleView;
    c.Field("Button", &MissionCollectibleView::Button);
    c.Field("HitCollider", &MissionCollectibleView::HitCollider);
    c.Field("Facing", &MissionCollectibleView::Facing);
    c.Field("ReadyMarker", &MissionCollectibleView::ReadyMarker);
    c.Field("CachedCamera", &MissionCollectibleView::CachedCamera);
    c.Method("Start", &MissionCollectibleView::Start);
    c.Method("ShowCollectible", &MissionCollectibleView::ShowCollectible);
    c.Method("HideCollectible", &MissionCollectibleView::HideCollectible);
    c.Method("get_Camera", &MissionCollectibleView::get_Camera);
}

NUVRO_SCRIPT_CLASS(Game::Map::MissionCollectible, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MissionCollectible")
{
    using Game::Map::MissionCollectible;
    // Registered because the item sets starting values there; the view has no such method.
    c.Method("ctor", &MissionCollectible::ctor);
    c.Field("ItemKey", &MissionCollectible::ItemKey);
    c.Field("GroupId", &MissionCollectible::GroupId);
    c.Field("View", &MissionCollectible::View);
    c.Field("RememberInSave", &MissionCollectible::RememberInSave);
    c.Field("ShowWhenInactive", &MissionCollectible::ShowWhenInactive);
    c.Field("Context", &MissionCollectible::Context);
    c.Field("CameraController", &MissionCollectible::CameraController);
    c.Field("EntryId", &MissionCollectible::EntryId);
    c.Field("IsCollectible", &MissionCollectible::IsCollectible);
    c.Method("Start", &MissionCollectible::Start);
    c.Method("OnEnable", &MissionCollectible::OnEnable);
    c.Method("OnDisable", &MissionCollectible::OnDisable);
    c.Method("Refresh", &MissionCollectible::Refresh);
    c.Method("OnViewTapped", &MissionCollectible::OnViewTapped);
    // The event handlers, SetViewActive and the tap handler id are private and are not registered.
    c.Method("Collect", &MissionCollectible::Collect);
    c.Method("get_ItemKey", &MissionCollectible::get_ItemKey);
    c.Method("get_GroupId", &MissionCollectible::get_GroupId);
    c.Method("get_View", &MissionCollectible::get_View);
    c.Method("get_RememberInSave", &MissionCollectible::get_RememberInSave);
    c.Method("get_ShowWhenInactive", &MissionCollectible::get_ShowWhenInactive);
    c.Method("get_IsCollectible", &MissionCollectible::get_IsCollectible);
    c.Method("set_IsCollectible", &MissionCollectible::set_IsCollectible);
}
