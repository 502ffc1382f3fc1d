#pragma once
// The behaviour that plays one sprite animation asset: it keeps the play position (time
// and frame), advances it every frame on scaled or unscaled time at its speed, raises an
// event for every frame passed, for each wrap of a looping play and for the end of a
// non-looping one, and applies the pose of the frame reached. How a pose reaches the
// screen is its subclass's: ApplyPose is where the parts of the clip take their frame.

#include <cstdint>

#include "Game/Core/SpriteAnimation/SpriteAnimationAsset.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Core
{
class SpriteAnimationState : public NuvroEngine::NovaBehaviour
{
public:
    using CompletedHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<SpriteAnimationState>)>;
    using FrameHandler = ScriptRuntime::Delegate<void(int32_t)>;
    using LoopedHandler = ScriptRuntime::Delegate<void()>;

    void ctor();

    void Play() { m_IsPlaying = true; }
    void Pause() { m_IsPlaying = false; }
    void Stop(bool rewind);
    void Rewind() { SetFrame(0); }
    void PlayFromFrame(int32_t frame);
    void PlayFromTime(float time);
    // Clamps to the asset's frames, stops and applies the pose; raises nothing.
    void SetFrame(int32_t frame);
    // Wraps into one pass of the asset, stops and applies the pose; raises nothing.
    void SetTime(float time);

    // Shows another asset with its pivot (fractions of the clip's size placed at the
    // origin); the asset already shown keeps its pivot.
    void SetAnimation(ScriptRuntime::Ref<SpriteAnimationAsset> asset, float pivotX, float pivotY);
    // With PlayOnEnable, starts playing from the beginning or, unless StartAtBeginning,
    // from a random time of the engine's generator (the enable message).
    void OnEnable();

    ScriptRuntime::Ref<SpriteAnimationAsset> Asset() const { return m_Asset; }
    // Shows another asset (a different one only).
    void set_Asset(ScriptRuntime::Ref<SpriteAnimationAsset> asset);
    int32_t CurrentFrame() const { return m_CurrentFrame; }
    float Time() const { return m_Time; }
    bool IsPlaying() const { return m_IsPlaying; }
    float Speed() const { return m_Speed; }
    void set_Speed(float speed) { m_Speed = speed; }

    void add_Completed(const CompletedHandler& handler) { m_Completed.Add(handler); }
    void remove_Completed(const CompletedHandler& handler) { m_Completed.Remove(handler); }
    void add_FrameChanged(const FrameHandler& handler) { m_FrameChanged.Add(handler); }
    void remove_FrameChanged(const FrameHandler& handler) { m_FrameChanged.Remove(handler); }
    void add_Looped(const LoopedHandler& handler) { m_Looped.Add(handler); }
    void remove_Looped(const LoopedHandler& handler) { m_Looped.Remove(handler); }

    // Advances the play by one frame's time (the engine's per-frame message).
    void Update();
    // Steps by the given time as Update does with the frame's time.
    void Advance(float deltaTime);

    // Where the parts take the current frame; the toolkit's subclass draws them.
    virtual void ApplyPose() {}
    // Builds the parts of the current asset; the toolkit's subclass does it.
    virtual void Rebuild() {}

    ScriptRuntime::Event<ScriptRuntime::Ref<SpriteAnimationState>> m_Completed;
    ScriptRuntime::Event<int32_t> m_FrameChanged;
    ScriptRuntime::Event<> m_Looped;
    int32_t PixelsPerUnit;
    bool PlayOnEnable;
    bool StartAtBeginning;
    bool Loop;
    bool UseUnscaledTime;
    ScriptRuntime::Ref<SpriteAnimationAsset> m_Asset;
    int32_t m_CurrentFrame;
    float m_Time;
    float m_Speed;
    bool m_IsPlaying;
    float PivotX;
    float PivotY;

private:
    // Walks to the target frame, raising FrameChanged for every frame passed, and applies
    // the target's pose once.
    void StepTo(int32_t target, int32_t direction);
};
} // namespace Game::Core
