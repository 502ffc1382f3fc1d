/*
 * Takes a hunt pickup from its enable, through an optional patrol, to its return to the pool.
 * OnEnable subscribes StartPatrol to the hunt's start; from then on each finished tween makes its
 * waypoint the current one, ChooseNextIndex picks the following one and Move starts the next
 * tween. ChooseNextIndex must run before Move, which only reads nextWaypoint. The moveTween handle
 * stands for the whole patrol: once OnDisable or OnTriggered kills and clears it, the chain of
 * legs ends.
 */
#include "Game/Map/Hunt/SpeedPickup.h"

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/FrontEnd/Views/CameraFacing.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/Navigation/MapPathfinder.h"
#include "Game/Map/TicketHuntController.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
void SpeedPickup::ctor()
{
    direction = 1;
    waypointIndex = -1;
    waypoints = ScriptRuntime::New<NodeList>();
}

void SpeedPickup::OnEnable()
{
    ResetTrigger();
    if (animator != nullptr)
        animator->Play(System::String::New(kIdleState));
    // Without a hunt in the scene there is no start to wait for.
    if (ScriptRuntime::Ref<TicketHuntController> hunt = TicketHuntController::Current(); hunt != nullptr)
        hunt->add_HuntStarted(TicketHuntController::Handler(this, &SpeedPickup::StartPatrol));
    StartCoroutine(ShowKindSprite());
}

ScriptRuntime::IEnumerator SpeedPickup::ShowKindSprite()
{
    // Without the wait, kind could still be that of the pickup's previous spawn, as SpawnLayout
    // writes it only after Spawn has returned.
    co_yield nullptr;
    if (!NuvroEngine::Object::op_Implicit(sprite.Get()))
        co_return;
    // A kind that is neither of the two leaves the sprite as it was.
    if (kind == kBoost)
        sprite->Sprite().SetSprite(kBoostSprite);
    else if (kind == kSlowDown)
        sprite->Sprite().SetSprite(kSlowDownSprite);
}

void SpeedPickup::Start()
{
    ScriptRuntime::Ref<GameContext> context = GameContext::Instance();
    ScriptRuntime::Ref<Game::FrontEnd::CameraFacing> facing = GetComponent<Game::FrontEnd::CameraFacing>();
    if (context != nullptr && NuvroEngine::Object::op_Implicit(context->TouchCamera.Get()) && NuvroEngine::Object::op_Implicit(facing.Get()))
        facing->SetTarget(context->TouchCamera->transform());
}

void SpeedPickup::OnDisable()
{
    OnDisableHook();
    // A pickup going back to the pool stops its patrol, so that it neither moves while
    // pooled nor carries the old patrol into its next spawn.
    if (moveTween != nullptr)
        moveTween->Kill();
    // With the handle cleared, the comparison in Move's completion callback fails too, so a late
    // completion starts no further leg.
    moveTween = nullptr;
    if (ScriptRuntime::Ref<TicketHuntController> hunt = TicketHuntController::Current(); hunt != nullptr)
        hunt->remove_HuntStarted(TicketHuntController::Handler(this, &SpeedPickup::StartPatrol));
}

void SpeedPickup::OnTriggered()
{
    // The sound doubles as the test for a known kind: for any other it is null, and neither a
    // collect state nor a sound is played.
    const char* sound = kind == kSlowDown ? kSlowDownCollectSound : kind == kBoost ? kBoostCollectSound : nullptr;
    if (animator != nullptr && sound != nullptr)
        animator->Play(System::String::New(kind == kSlowDown ? kSlowDownCollectState : kBoostCollectState));
    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance(); sounds != nullptr && sound != nullptr)
    {
        Game::Core::SoundPlayRequest request;
        request.name = sound;
        sounds->Play(request);
    }
    if (ScriptRuntime::Ref<GameContext> context = GameContext::Instance(); context != nullptr)
        if (auto* finder = dynamic_cast<MapPathfinder*>(context->PathFinder.Get()); finder != nullptr)
            finder->ApplySpeedEffect(kind);
    // The object stays active while the collect state plays, so a live tween would carry it on
    // along its path.
    if (moveTween != nullptr)
        moveTween->Kill();
    moveTween = nullptr;
    StartCoroutine(ReleaseAfterCollect());
}

void SpeedPickup::StartPatrol()
{
    // Unsubscribing comes before the checks, so a start that ends in an early return uses up the
    // subscription as well; the next enable adds it again.
    if (ScriptRuntime::Ref<TicketHuntController> hunt = TicketHuntController::Current(); hunt != nullptr)
        hunt->remove_HuntStarted(TicketHuntController::Handler(this, &SpeedPickup::StartPatrol));
    if (!patrols || waypoints == nullptr)
        return;
    const int32_t found = waypoints->IndexOf(startWaypoint);
    if (startWaypoint == nullptr || found < 0)
    {
        NuvroEngine::Debug::LogError(System::String::New(kMissingStartError), ScriptRuntime::Ref<NuvroEngine::Object>(gameObject()));
        return;
    }
    // A single node would equal itself at both ends, hence the count test. A, B, C, D, A is
    // closed; A, B, C is not.
    closedPath = waypoints->Count() > 1 && (*waypoints)[0] == (*waypoints)[waypoints->Count() - 1];
    direction = reverse ? -1 : 1;
    waypointIndex = found;
    currentWaypoint = (*waypoints)[found];
    ChooseNextIndex();
    Move();
}

void SpeedPickup::OnWaypointReached()
{
    currentWaypoint = nextWaypoint;
    ChooseNextIndex();
    Move();
}

// Turns or wraps first if the next step would leave the list, then takes it. In a closed A, B, C,
// D, A in loop mode, a reversed patrol starts at index 0, is put on index 4 and steps to 3, which
// is D. In an open A, B, C it turns at index 2 and steps back to 1; started at index 0 it goes to
// B even when reverse is set.
void SpeedPickup::ChooseNextIndex()
{
    const int32_t last = waypoints->Count() - 1;
    if (last <= 0)
    {
        nextWaypoint = currentWaypoint;
        return;
    }
    if (closedPath && waypointMode == kLoopMode)
    {
        // The two ends are one node: leaving the list at one end goes on from the other.
        if (waypointIndex == last && direction > 0)
            waypointIndex = 0;
        else if (waypointIndex == 0 && direction < 0)
            waypointIndex = last;
    }
    else if (waypointIndex <= 0)
        direction = 1;
    else if (waypointIndex >= last)
        direction = -1;
    waypointIndex += direction;
    nextWaypoint = (*waypoints)[waypointIndex];
}

void SpeedPickup::Move()
{
    if (moveTween != nullptr)
        moveTween->Kill();
    moveTween = nullptr;
    // No tween means no completion callback, so the patrol ends here. A list with a single
    // waypoint comes this way.
    if (nextWaypoint == nullptr || nextWaypoint == currentWaypoint)
        return;
    // SetSpeedBased makes the last argument a speed instead of a duration: at speed 4 an edge of
    // length 1 takes 0.25 s.
    moveTween = Tweening::Move(transform(), nextWaypoint->Position(), speed);
    moveTween->SetSpeedBased(true);
    moveTween->SetEase(Tween::Ease::kLinear);
    // The raw pointer only identifies the tween and is not dereferenced: a completion counts only
    // while its tween is still the one in moveTween.
    Tween::Tween* move = moveTween.get();
    moveTween->OnComplete([this, move] {
        if (moveTween.get() == move)
            OnWaypointReached();
    });
}

ScriptRuntime::IEnumerator SpeedPickup::ReleaseAfterCollect()
{
    // Gives the animator a frame to enter the collect state; the time read at once could still be
    // that of the state before. Without an animator the pickup is released after this one frame.
    co_yield nullptr;
    while (animator != nullptr && Game::Core::AnimatorHelper::GetNormalizedTime(animator) < kCollectedTime)
        co_yield nullptr;
    // The hunt's end releases what is still on its list; a pickup back in the pool leaves
    // it, or the end would release it a second time (and, handed out again by then, away
    // from its new holder).
    if (ScriptRuntime::Ref<TicketHuntController> hunt = TicketHuntController::Current(); hunt != nullptr && hunt->Pickups != nullptr)
        hunt->Pickups->Remove(gameObject());
    Game::Core::ObjectPool::Release(gameObject());
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::SpeedPickup, Game::Map::MapTrigger, "Game.Map.dll", "Game.Map", "SpeedPickup")
{
    using Game::Map::SpeedPickup;
    c.Field("kind", &SpeedPickup::kind);
    c.Field("animator", &SpeedPickup::animator);
    c.Field("sprite", &SpeedPickup::sprite);
    c.Field("currentWaypoint", &SpeedPickup::currentWaypoint);
    c.Field("nextWaypoint", &SpeedPickup::nextWaypoint);
    c.Field("direction", &SpeedPickup::direction);
    c.Field("waypointIndex", &SpeedPickup::waypointIndex);
    c.Field("closedPath", &SpeedPickup::closedPath);
    c.Field("patrols", &SpeedPickup::patrols);
    c.Field("startWaypoint", &SpeedPickup::startWaypoint);
    c.Field("waypoints", &SpeedPickup::waypoints);
    c.Field("reverse", &SpeedPickup::reverse);
    c.Field("speed", &SpeedPickup::speed);
    c.Field("waypointMode", &SpeedPickup::waypointMode);
    c.Method("OnEnable", &SpeedPickup::OnEnable);
    c.Method("Start", &SpeedPickup::Start);
    c.Method("ShowKindSprite", &SpeedPickup::ShowKindSprite);
    c.Method("OnDisable", &SpeedPickup::OnDisable);
    c.Method("OnTriggered", &SpeedPickup::OnTriggered).Virtual();
    c.Method("StartPatrol", &SpeedPickup::StartPatrol);
    c.Method("ReleaseAfterCollect", &SpeedPickup::ReleaseAfterCollect);
}
