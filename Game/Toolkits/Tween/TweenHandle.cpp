/*
 * Gives scripts a handle on a native tween and a sequence built from such handles. A handle shares
 * ownership of its tween and forwards calls to it. Settings go through Change, which skips a tween
 * that is missing or no longer active, while control calls and queries check only that there is a
 * tween. Sequence methods take the native tween out of the handle they are given and add it to
 * their own.
 */
#include "Game/Toolkits/Tween/TweenHandle.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Tweening
{
namespace
{
// The delegate as the tween's callback; an empty delegate clears it.
std::function<void()> CallbackOf(const TweenCallback& callback)
{
    if (!callback)
        return nullptr;
    // The delegate is captured by copy, because the tween may call it long after the script's call
    // has returned.
    return [callback] { callback(); };
}
}

Ref<TweenHandle> TweenHandle::For(std::shared_ptr<Tween::Tween> tween)
{
    // No tween gives a null handle, not an empty one.
    if (!tween)
        return nullptr;
    Ref<TweenHandle> handle = ScriptRuntime::New<TweenHandle>();
    handle->m_Tween = std::move(tween);
    return handle;
}

template <typename Action>
Ref<TweenHandle> TweenHandle::Change(Action action)
{
    // Runs the action at once, before returning, which is why the setters below may capture locals
    // and parameters by reference. On a tween that has ended the setting is dropped silently.
    if (m_Tween && m_Tween->IsActive())
        action(*m_Tween);
    // The handle is returned even when nothing was changed, so a chain of settings carries on.
    return Self();
}

Ref<TweenHandle> TweenHandle::SetEase(int32_t number)
{
    return Change([number](Tween::Tween& t) { t.SetEase(static_cast<int>(number)); });
}

Ref<TweenHandle> TweenHandle::SetEaseByName(Ref<System::String> name)
{
    std::string text = System::String::Utf8Of(name);
    // The view points into the local text, which lives until Change has returned.
    return Change([&text](Tween::Tween& t) { t.SetEase(std::string_view(text)); });
}

Ref<TweenHandle> TweenHandle::SetDelay(float seconds)
{
    return Change([seconds](Tween::Tween& t) { t.SetDelay(seconds); });
}

Ref<TweenHandle> TweenHandle::SetLoops(int32_t loops, int32_t loopType)
{
    // Only 1 means yoyo; every other number, such as 0, 2 or -1, restarts.
    Tween::LoopType type = loopType == 1 ? Tween::LoopType::kYoyo : Tween::LoopType::kRestart;
    return Change([loops, type](Tween::Tween& t) { t.SetLoops(static_cast<int>(loops), type); });
}

Ref<TweenHandle> TweenHandle::SetId(int32_t id)
{
    return Change([id](Tween::Tween& t) { t.SetId(static_cast<int>(id)); });
}

Ref<TweenHandle> TweenHandle::SetUpdate(bool unscaled)
{
    return Change([unscaled](Tween::Tween& t) { t.SetUnscaled(unscaled); });
}

Ref<TweenHandle> TweenHandle::OnComplete(const TweenCallback& callback)
{
    // The reference lasts only for this call, but CallbackOf makes the copy that the tween keeps.
    return Change([&callback](Tween::Tween& t) { t.OnComplete(CallbackOf(callback)); });
}

Ref<TweenHandle> TweenHandle::OnUpdate(const TweenCallback& callback)
{
    return Change([&callback](Tween::Tween& t) { t.OnUpdate(CallbackOf(callback)); });
}

Ref<TweenHandle> TweenHandle::OnStepComplete(const TweenCallback& callback)
{
    return Change([&callback](Tween::Tween& t) { t.OnStepComplete(CallbackOf(callback)); });
}

void TweenHandle::Kill(bool complete)
{
    // Unlike the setters this doesn't ask whether the tween is active; the tween gets the call in
    // any state.
    if (m_Tween)
        m_Tween->Kill(complete);
}

void TweenHandle::Complete()
{
    if (m_Tween)
        m_Tween->Complete();
}

void TweenHandle::Pause()
{
    if (m_Tween)
        m_Tween->Pause();
}

void TweenHandle::Play()
{
    if (m_Tween)
        m_Tween->Play();
}

void TweenHandle::Goto(float position, bool andPlay)
{
    if (m_Tween)
        m_Tween->Goto(position, andPlay);
}

bool TweenHandle::IsActive()
{
    // A handle without a tween answers false here and in the two queries below, so false from
    // IsComplete doesn't mean that the tween is still running.
    return m_Tween && m_Tween->IsActive();
}

bool TweenHandle::IsPlaying()
{
    return m_Tween && m_Tween->IsPlaying();
}

bool TweenHandle::IsComplete()
{
    return m_Tween && m_Tween->IsComplete();
}

float TweenHandle::Duration(bool includeLoops)
{
    // Zero stands for a missing tween, as it does in ElapsedPercentage.
    return m_Tween ? m_Tween->Duration(includeLoops) : 0.0f;
}

float TweenHandle::ElapsedPercentage(bool includeLoops)
{
    return m_Tween ? m_Tween->ElapsedPercentage(includeLoops) : 0.0f;
}

Ref<WaitForTweenCompletion> TweenHandle::WaitForCompletion()
{
    return WaitForTweenCompletion::For(m_Tween);
}

Ref<TweenSequence> TweenSequence::Create()
{
    Ref<TweenSequence> sequence = ScriptRuntime::New<TweenSequence>();
    // Stored in the handle's own m_Tween, so the inherited settings and control calls act on the
    // whole sequence.
    sequence->m_Tween = TweenHost::Manager().NewSequence();
    return sequence;
}

Ref<TweenSequence> TweenSequence::Append(Ref<TweenHandle> tween)
{
    // A null handle or one without a tween adds nothing; the sequence stays as it was and the
    // chain goes on.
    if (tween != nullptr && tween->NativeTween())
        NativeSequence()->Append(tween->NativeTween());
    // Returned as a sequence so that more parts can follow. The inherited settings return a plain
    // TweenHandle, so in a chain they go after the parts.
    return Ref<TweenSequence>(this);
}

Ref<TweenSequence> TweenSequence::Join(Ref<TweenHandle> tween)
{
    if (tween != nullptr && tween->NativeTween())
        NativeSequence()->Join(tween->NativeTween());
    return Ref<TweenSequence>(this);
}

Ref<TweenSequence> TweenSequence::Insert(float time, Ref<TweenHandle> tween)
{
    if (tween != nullptr && tween->NativeTween())
        NativeSequence()->Insert(time, tween->NativeTween());
    return Ref<TweenSequence>(this);
}

Ref<TweenSequence> TweenSequence::AppendInterval(float seconds)
{
    NativeSequence()->AppendInterval(seconds);
    return Ref<TweenSequence>(this);
}

Ref<TweenSequence> TweenSequence::AppendCallback(const TweenCallback& callback)
{
    // An empty delegate adds no entry, whereas in OnComplete and its like it clears the callback
    // that was set.
    if (callback)
        NativeSequence()->AppendCallback(CallbackOf(callback));
    return Ref<TweenSequence>(this);
}

Ref<TweenSequence> TweenSequence::InsertCallback(float time, const TweenCallback& callback)
{
    if (callback)
        NativeSequence()->InsertCallback(time, CallbackOf(callback));
    return Ref<TweenSequence>(this);
}
}

NUVRO_SCRIPT_CLASS(Tweening::TweenHandle, ScriptRuntime::Object, "Game.Toolkits.dll", "Tweening", "TweenHandle")
{
    using Tweening::TweenHandle;
    // Script calls find a method by this string, so renaming the C++ method alone leaves scripts
    // working, while changing the string does not.
    c.Method("SetEase", &TweenHandle::SetEase);
    c.Method("SetEaseByName", &TweenHandle::SetEaseByName);
    c.Method("SetDelay", &TweenHandle::SetDelay);
    c.Method("SetLoops", &TweenHandle::SetLoops);
    c.Method("SetId", &TweenHandle::SetId);
    c.Method("SetUpdate", &TweenHandle::SetUpdate);
    c.Method("OnComplete", &TweenHandle::OnComplete);
    c.Method("OnUpdate", &TweenHandle::OnUpdate);
    c.Method("OnStepComplete", &TweenHandle::OnStepComplete);
    c.Method("Kill", &TweenHandle::Kill);
    c.Method("Complete", &TweenHandle::Complete);
    c.Method("Pause", &TweenHandle::Pause);
    c.Method("Play", &TweenHandle::Play);
    c.Method("Goto", &TweenHandle::Goto);
    c.Method("IsActive", &TweenHandle::IsActive);
    c.Method("IsPlaying", &TweenHandle::IsPlaying);
    c.Method("IsComplete", &TweenHandle::IsComplete);
    c.Method("Duration", &TweenHandle::Duration);
    c.Method("ElapsedPercentage", &TweenHandle::ElapsedPercentage);
    c.Method("WaitForCompletion", &TweenHandle::WaitForCompletion);
}

// Names TweenHandle as the base, so only the methods that a sequence adds are listed here.
NUVRO_SCRIPT_CLASS(Tweening::TweenSequence, Tweening::TweenHandle, "Game.Toolkits.dll", "Tweening", "TweenSequence")
{
    using Tweening::TweenSequence;
    c.Method("Create", &TweenSequence::Create);
    c.Method("Append", &TweenSequence::Append);
    c.Method("Join", &TweenSequence::Join);
    c.Method("Insert", &TweenSequence::Insert);
    c.Method("AppendInterval", &TweenSequence::AppendInterval);
    c.Method("AppendCallback", &TweenSequence::AppendCallback);
    c.Method("InsertCallback", &TweenSequence::InsertCallback);
}
