#pragma once
// Script objects over the tweens of the game's manager, for script code that keeps a
// tween in a field or hands it on: TweenHandle for any tween, TweenSequence for a new
// sequence. Their setters return the handle, so calls chain as on the tween itself.
// Callbacks are script delegates; the tween holds them until it is killed or completes.
// A handle outlives its tween: once the manager dropped it the handle reads as inactive
// and its calls do nothing.

#include <memory>

#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"

namespace Tweening
{
using TweenCallback = ScriptRuntime::Delegate<void()>;

class TweenHandle : public ScriptRuntime::Object
{
public:
    // Null for a null tween (one the manager refused).
    static Ref<TweenHandle> For(std::shared_ptr<Tween::Tween> tween);
    const std::shared_ptr<Tween::Tween>& NativeTween() const { return m_Tween; }

    // The ease by its number in the standard order (0 and unknown numbers: the default).
    Ref<TweenHandle> SetEase(int32_t number);
    Ref<TweenHandle> SetEaseByName(Ref<System::String> name);
    Ref<TweenHandle> SetDelay(float seconds);
    // loopType 0 restarts, 1 runs every second loop backwards.
    Ref<TweenHandle> SetLoops(int32_t loops, int32_t loopType);
    Ref<TweenHandle> SetId(int32_t id);
    Ref<TweenHandle> SetUpdate(bool unscaled);
    Ref<TweenHandle> OnComplete(const TweenCallback& callback);
    Ref<TweenHandle> OnUpdate(const TweenCallback& callback);
    Ref<TweenHandle> OnStepComplete(const TweenCallback& callback);

    void Kill(bool complete);
    void Complete();
    void Pause();
    void Play();
    void Goto(float position, bool andPlay);
    bool IsActive();
    bool IsPlaying();
    bool IsComplete();
    float Duration(bool includeLoops);
    float ElapsedPercentage(bool includeLoops);
    Ref<WaitForTweenCompletion> WaitForCompletion();

protected:
    Ref<TweenHandle> Self() { return Ref<TweenHandle>(this); }
    template <typename Action>
    Ref<TweenHandle> Change(Action action);

    std::shared_ptr<Tween::Tween> m_Tween;
};

class TweenSequence : public TweenHandle
{
public:
    // A new sequence on the game's manager.
    static Ref<TweenSequence> Create();

    // A tween already running on its own, in another sequence, or null is not taken.
    Ref<TweenSequence> Append(Ref<TweenHandle> tween);
    Ref<TweenSequence> Join(Ref<TweenHandle> tween);
    Ref<TweenSequence> Insert(float time, Ref<TweenHandle> tween);
    Ref<TweenSequence> AppendInterval(float seconds);
    Ref<TweenSequence> AppendCallback(const TweenCallback& callback);
    Ref<TweenSequence> InsertCallback(float time, const TweenCallback& callback);

private:
    Tween::Sequence* NativeSequence() { return static_cast<Tween::Sequence*>(m_Tween.get()); }
};
}
