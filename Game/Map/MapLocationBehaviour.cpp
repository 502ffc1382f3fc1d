// What a shown map place does while the map runs: the throttled viewport check that keeps
// its visual inactive outside the view, the tap that walks the avatar there, the meeting
// on arrival, and the timed sequences that show and hide it with an effect.

#include <algorithm>
#include <cmath>

#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MapLocation.h"
#include "Game/Map/MapStoryLink.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
// Goes through the engine's own truth test, so an object that has been destroyed counts as missing
// even while a reference to it is still held.
bool PartExists(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

void SetActiveIfThere(const Ref<NuvroEngine::GameObject>& object, bool active)
{
    if (PartExists(object.Get()))
        object->SetActive(active);
}

bool DialogueOpen()
{
    MapStoryLink* story = MapStoryLink::Installed();
    return story != nullptr && story->DialogueShown();
}

bool TitleTransitionRunning()
{
    FrontEnd::ITitleTransitionManager* titles = FrontEnd::ITitleTransitionManager::Instance();
    return titles != nullptr && titles->IsTransitioning();
}

bool MissionPanelOpen()
{
    Ref<GameEvents> hub = GameEvents::Current();
    return hub != nullptr && hub->get_IsMissionPanelOpen();
}
} // namespace

bool MapLocation::NeverCulled() const
{
    return std::find(std::begin(kNeverCulledIds), std::end(kNeverCulledIds), LocationId) != std::end(kNeverCulledIds);
}

void MapLocation::Update()
{
    // Places 6, 74 and 8 leave before the viewport check, and their visual is switched back on
    // every frame. The exception is a running effect, whose routine keeps the visual hidden on
    // purpose.
    if (NeverCulled())
    {
        if (PartExists(Visual.Get()) && !IsAnimating)
            Visual->SetActive(true);
        return;
    }
    // During an effect or a hold the routines decide whether the visual is active; a check here
    // could switch it against them.
    if (IsAnimating || IsHeld)
        return;
    const float now = NuvroEngine::Time::time();
    // The slot number sets the interval: slot 12 waits 12 * 0.016 = 0.192 s between checks, or
    // 0.768 s once the scale is 4. Slot 0 gives an interval of zero and checks in every frame in
    // which time has moved on.
    if (!(now - LastCheckTime > CheckIntervalScale * (static_cast<float>(CheckStagger) * kSlotSeconds)))
        return;
    Ref<NuvroEngine::Camera> camera = get_Camera();
    if (!PartExists(camera.Get()))
        return;
    // Stamped only once a camera is found, so a place without one tries again in the next frame
    // instead of waiting out its interval.
    LastCheckTime = now;
    const NuvroEngine::Vector3 point = camera->WorldToViewportPoint(transform()->position());
    const float lo = ViewportRange.x;
    const float hi = ViewportRange.y;
    CheckIntervalScale = 1.0f;
    // Multiplying moves the bounds outward only while lo is not above zero and hi not below it. A
    // range of -0.2 to 1.2, for example, becomes -1.2 to 7.2, and a point beyond that on either
    // axis is checked four times less often.
    if (point.x < kFarFactor * lo || point.x > kFarFactor * hi || point.y < kFarFactor * lo || point.y > kFarFactor * hi)
        CheckIntervalScale = kFarIntervalScale;
    if (lo <= point.x && point.x <= hi && lo <= point.y && point.y <= hi)
    {
        if (IsCulled)
        {
            IsCulled = false;
            SetActiveIfThere(Visual, true);
        }
    }
    else if (!IsCulled)
    {
        IsCulled = true;
        SetActiveIfThere(Visual, false);
    }
    // Hide and the routines switch the visual too, so the flag is read back from the object. If
    // something else turned it off while in view, the flag becomes true here and the next check
    // turns it on again.
    if (PartExists(Visual.Get()))
        IsCulled = !Visual->activeSelf();
}

void MapLocation::OnTapped()
{
    Ref<GameContext> context = GameContext::Instance();
    if (context == nullptr || !PartExists(context->PathFinder.Get()) || !context->PathFinder->AcceptsInput() || DialogueOpen())
        return;
    if (LocationId == kTapGatedLocationId && Game::Figures::SaveSystem::GetIntOrDefault(kLocation38Key, 0) < 1)
        return;
    if (PartExists(Animator.Get()))
    {
        Animator->Play(System::String::New(kTapState));
        if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance(); sounds != nullptr)
        {
            Game::Core::SoundPlayRequest request;
            request.name = kTapSound;
            request.volume = 1.0f;
            sounds->Play(request);
        }
    }
    const NuvroEngine::Vector3 here = transform()->position();
    // The node is looked up on the first tap and then kept; the search runs again only when the
    // kept node is gone.
    if (!PartExists(TargetNode.Get()))
        TargetNode = context->FindNearestNode(false, here);
    const NuvroEngine::Vector3 avatar = context->PathFinder->transform()->position();
    if (NuvroEngine::Vector3::Distance(here, avatar) <= InteractDistance)
    {
        Interact();
        return;
    }
    // Standing on the node is not enough, because the avatar can belong to it and still be some
    // way off: at 0.05 from it the place is met at once, at 0.2 the avatar walks first.
    if (PartExists(TargetNode.Get()) && context->PathFinder->AvatarNode().Get() == TargetNode.Get() &&
        NuvroEngine::Vector3::Distance(avatar, TargetNode->transform()->position()) < kNearNodeDistance)
    {
        Interact();
        return;
    }
    if (PartExists(context->TouchCamera.Get()))
        context->TouchCamera->ShowCloseView(true);
    // The walk carries Interact as its arrival action, together with a reference to this place.
    // Without a node no walk starts.
    if (PartExists(TargetNode.Get()))
        context->PathFinder->WalkTo(TargetNode, MapPathfinderBase::ArrivalAction(Ref<MapLocation>(this), &MapLocation::Interact));
}

void MapLocation::Interact()
{
    Ref<GameContext> context = GameContext::Instance();
    // The walk is stopped before the tests below, so the avatar halts even when a title transition
    // or a dialogue ends the meeting here.
    if (context != nullptr && PartExists(context->PathFinder.Get()))
        context->PathFinder->StopWalk(true, true);
    if (TitleTransitionRunning() || DialogueOpen())
        return;
    // The avatar turns to face the place: flipped when the place stands to its left on screen.
    Ref<NuvroEngine::Camera> camera = get_Camera();
    if (context != nullptr && PartExists(context->PathFinder.Get()) && PartExists(camera.Get()))
    {
        const float avatarX = camera->WorldToViewportPoint(context->PathFinder->transform()->position()).x;
        const float placeX = camera->WorldToViewportPoint(transform()->position()).x;
        context->PathFinder->SetAvatarFlipped(avatarX < placeX);
    }
}

void MapLocation::RestartHold()
{
    // An older hold has to be stopped first. Left running from 2 s ago, it would clear IsHeld 1 s
    // into the new hold.
    StopCoroutine(System::String::New(kHoldRoutine));
    StartCoroutine(System::String::New(kHoldRoutine));
}

ScriptRuntime::IEnumerator MapLocation::HoldRoutine()
{
    IsHeld = true;
    SetActiveIfThere(Visual, true);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kHoldSeconds);
    IsHeld = false;
}

ScriptRuntime::IEnumerator MapLocation::ShowHoldRoutine()
{
    SetActiveIfThere(Visual, true);
    IsHeld = true;
    // Started during a frame, the first wait ends with that frame and the second with the next, so
    // at least one whole Update passes without a viewport check.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    IsHeld = false;
}

// Returns null when the prefab does not load, and both callers go on without the puff. Switching
// the effect on is left to them.
Ref<NuvroEngine::GameObject> MapLocation::MakeEffect()
{
    Ref<NuvroEngine::GameObject> prefab = NuvroEngine::AsCast<NuvroEngine::GameObject>(NuvroEngine::Resources::Load(System::String::New(kEffectPrefabPath)).Get());
    if (!PartExists(prefab.Get()))
        return nullptr;
    Ref<NuvroEngine::GameObject> effect = NuvroEngine::Object::Instantiate(prefab);
    Ref<NuvroEngine::Transform> placed = effect->transform();
    placed->SetParent(transform(), false);
    placed->set_localPosition(kEffectPosition);
    placed->set_localScale(NuvroEngine::Vector3{kEffectScale, kEffectScale, kEffectScale});
    placed->set_localRotation(NuvroEngine::Quaternion::identity());
    return effect;
}

ScriptRuntime::IEnumerator MapLocation::AppearRoutine()
{
    IsAnimating = true;
    SetActiveIfThere(Visual, false);
    // The puff waits until the mission panel has closed, except at location 8. IsAnimating is
    // already set, so Update leaves the visual hidden meanwhile.
    if (LocationId != kFixedLocationId)
        while (MissionPanelOpen())
            co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // Once per disappearance: a second appear leaves the visual as it is, inactive.
    if (AppearEffectPlayed)
    {
        IsAnimating = false;
        co_return;
    }
    IsAnimating = true;
    AppearEffectPlayed = true;
    if (Ref<NuvroEngine::GameObject> effect = MakeEffect(); effect != nullptr)
        effect->SetActive(true);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kAppearWait);
    IsAnimating = false;
    SetActiveIfThere(Visual, true);
}

ScriptRuntime::IEnumerator MapLocation::DisappearRoutine()
{
    IsAnimating = true;
    Ref<NuvroEngine::GameObject> effect = MakeEffect();
    // Detached with its world position kept, so the puff stays where it was made and no longer
    // depends on the place's own object.
    if (effect != nullptr)
        effect->transform()->SetParent(nullptr, true);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    SetActiveIfThere(effect, true);
    // Reopens AppearRoutine, which otherwise ends early and leaves the visual inactive.
    AppearEffectPlayed = false;
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kDisappearWait);
    SetActiveIfThere(Visual, false);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    IsAnimating = false;
}
} // namespace Game::Map
