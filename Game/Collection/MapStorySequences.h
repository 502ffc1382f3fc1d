#pragma once
// The district map's story sequences, each played one at a time through the map's
// sequence queue, which takes the map's input and display over before and gives them
// back after:
// - PathUnlockSequence: the map overlay away and the cinematic overlay in, the avatar
//   along a path when one is set, a close zoom while a character plays its two clips and
//   a sound, the progress key unlocked, then the overlay out, the zoom back and a walk on.
// - RumbleSequence: the music out, a walk, a long camera shake with a looping rumble, a
//   second walk with a named looping sound and the cinematic overlay, a pan of the touch
//   camera's view offset, the key unlocked while the animator plays, the shake and rumble
//   stopped, a walk, the pan back, the named sound faded and the district music again.
//   Destroyed mid-way it leaves the queue and fades its named sound.
// - RevealSequence: the camera's target let go, the view offset set at once, a walk, a
//   sound and the key, a short shake while the animator plays, the pan back, the target
//   again and a walk on.
// The sequences that hide the map overlay show it again at their end.

#include <memory>

#include "Game/Map/Objects/MapSequence.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Tween
{
class Tween;
} // namespace Tween

namespace Game::Collection
{
using MapNodeRef = ScriptRuntime::Ref<Game::Map::MapNodeBase>;

class PathUnlockSequence : public Game::Map::MapSequence
{
public:
    static constexpr const char* kProgressKey = "PathUnlocked";
    static constexpr const char* kFirstCharacterClip = "PathUnlockStart";
    static constexpr const char* kSecondCharacterClip = "PathUnlockLoop";
    static constexpr float kZoomSmoothing = 0.3f;
    static constexpr float kZoom = 8.0f;

    ScriptRuntime::IEnumerator PlayBody() override;
    void OnSequenceFinished() override { SetMapOverlayShown(true); }
    ScriptRuntime::IEnumerator UnlockRoutine();

    // The character whose sprite animation player plays the two clips.
    ScriptRuntime::Ref<NuvroEngine::GameObject> Character;
    ScriptRuntime::Ref<System::String> Clip;
    float ClipDelay;
    MapNodeRef EndNode;
    MapNodeRef PathNode;
};

class RumbleSequence : public Game::Map::MapSequence
{
public:
    static constexpr const char* kProgressKey = "RumbleSeen";
    static constexpr const char* kSoundName = "RumbleNamed";
    static constexpr float kNamedFadeSeconds = 0.25f;

    void ctor();
    void OnDestroy();
    ScriptRuntime::IEnumerator PlayBody() override;
    void OnSequenceFinished() override { SetMapOverlayShown(true); }
    ScriptRuntime::IEnumerator RumbleRoutine();

    MapNodeRef StartNode;
    MapNodeRef SecondNode;
    MapNodeRef EndNode;
    ScriptRuntime::Ref<NuvroEngine::Animator> Animator;
    MapNodeRef PathNode;
    ScriptRuntime::Ref<NuvroEngine::GameObject> HiddenObject;
    float MusicFadeTime;
    float ShakeStrength;
    float RumbleDelay;
    NuvroEngine::Vector3 PanOffset;
    float PanDuration;
    float AfterPanWait;
    ScriptRuntime::Ref<System::String> RumbleClip;
    ScriptRuntime::Ref<System::String> NamedClip;
    ScriptRuntime::Ref<System::String> FirstClip;
    float FirstClipDelay;
    ScriptRuntime::Ref<System::String> SecondClip;
    float SecondClipDelay;

private:
    std::shared_ptr<Tween::Tween> m_Shake;
    std::shared_ptr<Tween::Tween> m_Pan;
};

class RevealSequence : public Game::Map::MapSequence
{
public:
    static constexpr const char* kProgressKey = "RevealSeen";

    void ctor();
    ScriptRuntime::IEnumerator PlayBody() override;
    void OnSequenceFinished() override { SetMapOverlayShown(true); }
    ScriptRuntime::IEnumerator RevealRoutine();

    MapNodeRef StartNode;
    MapNodeRef EndNode;
    ScriptRuntime::Ref<NuvroEngine::Animator> Animator;
    NuvroEngine::Vector3 StartOffset;
    float ShakeStrength;
    float PanDuration;
    ScriptRuntime::Ref<System::String> Clip;
    float ClipDelay;
};
} // namespace Game::Collection
