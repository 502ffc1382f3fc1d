#pragma once
// A scripted sequence that takes the district map over for a while. Sequences never
// overlap: one asked to play joins a queue shared by every sequence (first in, first
// out, kept across scenes) and waits until it is first and the map is free for a menu;
// then the avatar stops and takes no taps, the display and the marker widgets go away,
// the subclass's own steps run, and all of it comes back before the sequence leaves the
// queue. A sequence destroyed while queued (its scene ended) is dropped once it is met
// first in the queue, so it holds back none of the later ones.

#include "Game/Map/Camera/MapCameraFollow.h"
#include "Game/Map/Camera/TouchCameraController.h"
#include "Game/Map/MapSceneParts.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class MapSequence : public NuvroEngine::NovaBehaviour
{
public:
    using SequenceList = System::Collections::Generic::List<ScriptRuntime::Ref<MapSequence>>;

    static constexpr const char* kAlreadyPlayingLog = "MapSequence: the sequence plays already";

    // The queue, made on first use.
    static ScriptRuntime::Ref<SequenceList> Queue();
    static bool get_AnyQueued();
    // Takes the first entry of the sequence out of the queue; false when it was not there.
    static bool Dequeue(ScriptRuntime::Ref<MapSequence> sequence);
    static void ResetStatics();
    // A debug loop, started by nothing in the game: once a frame, whether the map allows a
    // menu and the queue's entries with their places.
    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator LogQueueRoutine();

    // Whether the map allows a menu and this sequence is first in the queue.
    bool IsNextInQueue();
    void Play();
    ScriptRuntime::IEnumerator RunQueued();

    // The subclass's own steps; none here.
    virtual ScriptRuntime::IEnumerator PlayBody();
    // Once the map is given back after the steps.
    virtual void OnSequenceFinished() {}

    // Steps the sequences share. Walks the avatar to the node and ends on its arrival; at
    // once without a node or a walker, or when the walker refuses the walk.
    ScriptRuntime::IEnumerator WalkTo(ScriptRuntime::Ref<MapNodeBase> node);
    void OnWalkArrived() { WalkArrived = true; }
    // The map hub's overlay (its game object) on or off.
    static void SetMapOverlayShown(bool shown);
    // Plays the named sound at volume 1 after the delay; none for an empty name.
    static void PlayClip(const ScriptRuntime::Ref<System::String>& clip, bool loop, float delay);

    ScriptRuntime::IEnumerator RunningBody;
    ScriptRuntime::Ref<MapCameraFollow> CameraFollow;
    ScriptRuntime::Ref<TouchCameraController> TouchCamera;
    bool WalkArrived;

private:
    static void TakeMapOver();
    static void GiveMapBack();
};
} // namespace Game::Map
