/*
 * Keeps a static list of sequences and lets the one at its front drive the map. Play starts
 * RunQueued, which adds the sequence to the list and then asks IsNextInQueue once a frame until it
 * answers yes. It then takes the map over, saves the camera follow's target and speed, runs
 * PlayBody through RunningBody, and undoes these steps before the entry leaves the list. WalkTo,
 * PlayClip and SetMapOverlayShown are helpers for the steps in PlayBody.
 */
#include "Game/Map/Objects/MapSequence.h"

#include <string>

#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
ScriptRuntime::RunObject<MapSequence::SequenceList> s_SequenceQueue;

// Goes through the engine's own conversion and not a pointer test: a destroyed object can still be
// referenced, and it has to count as gone here.
bool SequencePartExists(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}
} // namespace

Ref<MapSequence::SequenceList> MapSequence::Queue()
{
    return s_SequenceQueue.GetOrMake([] { return ScriptRuntime::New<SequenceList>(); });
}

bool MapSequence::get_AnyQueued()
{
    // The playing sequence still counts, as it leaves the list at the end of RunQueued; so does a
    // destroyed one that IsNextInQueue has not dropped yet.
    return Queue()->Count() > 0;
}

bool MapSequence::Dequeue(Ref<MapSequence> sequence)
{
    return Queue()->Remove(sequence);
}

void MapSequence::ResetStatics()
{
    s_SequenceQueue.Clear();
}

// Asking also tidies the front of the list. With a destroyed entry, A and B queued, a call from A
// or B removes the destroyed one; A then gets true if the map allows a menu, and B gets false.
// Without a game context the answer is false.
bool MapSequence::IsNextInQueue()
{
    const Ref<SequenceList> queue = Queue();
    // A sequence whose scene ended would never play; it gives its place up.
    while (queue->Count() > 0 && !SequencePartExists((*queue)[0].Get()))
        queue->RemoveAt(0);
    Ref<GameContext> context = GameContext::Instance();
    return context != nullptr && context->CanOpenMenu() && queue->Count() > 0 && (*queue)[0].Get() == this;
}

void MapSequence::Play()
{
    // RunningBody is set from just before the steps until the map is given back, so this guard
    // covers that span and not the wait in the queue.
    if (RunningBody != nullptr)
    {
        NuvroEngine::Debug::Log(System::String::New(kAlreadyPlayingLog));
        return;
    }
    StartCoroutine(RunQueued());
}

ScriptRuntime::IEnumerator MapSequence::PlayBody()
{
    // Makes the empty base form a coroutine that ends at once, so RunQueued can wait on it like on
    // a subclass's steps.
    co_return;
}

// Tests each part separately, so a scene without a path finder, HUD or event hub still has the
// others taken over.
void MapSequence::TakeMapOver()
{
    Ref<GameContext> context = GameContext::Instance();
    if (context != nullptr && SequencePartExists(context->PathFinder.Get()))
    {
        context->PathFinder->SetAcceptsInput(false);
        context->PathFinder->StopWalk(true, true);
    }
    if (Ref<GameHud> hud = GameHud::Instance(); SequencePartExists(hud.Get()))
    {
        hud->HideButtons(false);
        hud->ShowOnlyWidget(nullptr);
    }
    if (Ref<GameEvents> hub = GameEvents::Current(); SequencePartExists(hub.Get()))
        hub->SetHudShown(false, true);
}

// Leaves the path finder's input alone: RunQueued turns that on again itself, after the camera
// follow is restored.
void MapSequence::GiveMapBack()
{
    if (Ref<GameHud> hud = GameHud::Instance(); SequencePartExists(hud.Get()))
    {
        hud->ShowButtons();
        hud->ShowAvailableWidgets();
    }
    if (Ref<GameEvents> hub = GameEvents::Current(); SequencePartExists(hub.Get()))
        hub->SetHudShown(true, false);
}

ScriptRuntime::IEnumerator MapSequence::RunQueued()
{
    // Joining before the first yield fixes the place by the order of the Play calls; the wait for
    // the end of the frame then keeps the steps from starting inside Play itself.
    Queue()->Add(Ref<MapSequence>(this));
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    while (!IsNextInQueue())
        co_yield nullptr;

    TakeMapOver();
    Ref<GameContext> context = GameContext::Instance();
    // Both camera fields are filled before PlayBody starts, so the steps can use them.
    CameraFollow = context != nullptr && SequencePartExists(context->CameraTarget.Get()) ? context->CameraTarget->GetComponent<MapCameraFollow>() : nullptr;
    TouchCamera = context != nullptr ? context->TouchCamera : nullptr;
    const bool hasFollow = SequencePartExists(CameraFollow.Get());
    // Saved before the steps, which may point the camera elsewhere: a follow at speed 6 that the
    // steps set to 40 gets 6 back below.
    Ref<NuvroEngine::Transform> followTarget = hasFollow ? CameraFollow->get_Target() : nullptr;
    const float followSpeed = hasFollow ? CameraFollow->FollowSpeed : 0.0f;
    // Set before the coroutine starts, so a Play called from within the steps already meets the
    // guard.
    RunningBody = PlayBody();
    co_yield StartCoroutine(RunningBody);

    GiveMapBack();
    // Both tests are needed: without a follow at the start the saved values are just null and 0,
    // and a follow that was there may have been destroyed during the steps.
    if (hasFollow && SequencePartExists(CameraFollow.Get()))
    {
        CameraFollow->FollowSpeed = followSpeed;
        CameraFollow->set_Target(followTarget);
    }
    if (context != nullptr && SequencePartExists(context->PathFinder.Get()))
        context->PathFinder->SetAcceptsInput(true);
    // Cleared before the hook, so a Play called from OnSequenceFinished is not turned away as
    // already playing.
    RunningBody = nullptr;
    OnSequenceFinished();
    // Comes last, so the hook has returned before a later sequence can find itself first.
    Queue()->Remove(Ref<MapSequence>(this));
}

ScriptRuntime::IEnumerator MapSequence::WalkTo(Ref<MapNodeBase> node)
{
    Ref<GameContext> context = GameContext::Instance();
    if (!SequencePartExists(node.Get()) || context == nullptr || !SequencePartExists(context->PathFinder.Get()))
        co_return;
    // Cleared before the walk is requested. A flag left from an earlier walk would end the wait at
    // once, and clearing it after the request could wipe out an arrival reported during the call.
    WalkArrived = false;
    if (!context->PathFinder->WalkTo(node, MapPathfinderBase::ArrivalAction(Ref<MapSequence>(this), &MapSequence::OnWalkArrived)))
        co_return;
    while (!WalkArrived)
        co_yield nullptr;
}

void MapSequence::SetMapOverlayShown(bool shown)
{
    if (Ref<GameEvents> hub = GameEvents::Current(); SequencePartExists(hub.Get()))
        hub->gameObject()->SetActive(shown);
}

void MapSequence::PlayClip(const Ref<System::String>& clip, bool loop, float delay)
{
    Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance();
    const std::string name = System::String::Utf8Of(clip);
    // A missing sound player is passed over in silence too, so the steps go on without the sound.
    if (sounds == nullptr || name.empty())
        return;
    Game::Core::SoundPlayRequest request;
    request.name = name;
    request.loop = loop;
    request.volume = 1.0f;
    request.delay = delay;
    sounds->Play(request);
}

// Has no end of its own and runs until its coroutine is stopped. A pass may log "MapSequence:
// queue: 0=First 1=(gone)"; it reads the list without dropping anything, so destroyed entries show
// up and are not asked for their name.
ScriptRuntime::IEnumerator MapSequence::LogQueueRoutine()
{
    for (;;)
    {
        Ref<GameContext> context = GameContext::Instance();
        NuvroEngine::Debug::Log(System::String::New(std::string("MapSequence: menus allowed: ") +
                                                    (context != nullptr && context->CanOpenMenu() ? "yes" : "no")));
        std::string line = "MapSequence: queue:";
        const Ref<SequenceList> queue = Queue();
        for (int32_t i = 0; i < queue->Count(); ++i)
        {
            const Ref<MapSequence>& entry = (*queue)[i];
            line += " " + std::to_string(i) + "=" + (SequencePartExists(entry.Get()) ? System::String::Utf8Of(entry->name()) : std::string("(gone)"));
        }
        NuvroEngine::Debug::Log(System::String::New(line));
        co_yield nullptr;
    }
}
} // namespace Game::Map

// The quoted names are separate from the C++ identifiers, so renaming a member does not change the
// name it is registered under.
NUVRO_SCRIPT_CLASS(Game::Map::MapSequence, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapSequence")
{
    using Game::Map::MapSequence;
    c.Field("RunningBody", &MapSequence::RunningBody);
    c.Field("CameraFollow", &MapSequence::CameraFollow);
    c.Field("TouchCamera", &MapSequence::TouchCamera);
    c.Method("Play", &MapSequence::Play);
    c.Method("RunQueued", &MapSequence::RunQueued);
    c.Method("PlayBody", &MapSequence::PlayBody);
    c.Method("OnSequenceFinished", &MapSequence::OnSequenceFinished);
    c.Method("IsNextInQueue", &MapSequence::IsNextInQueue);
    c.Method("get_AnyQueued", &MapSequence::get_AnyQueued);
    c.Method("Dequeue", &MapSequence::Dequeue);
}
