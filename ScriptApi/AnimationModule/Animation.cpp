/*
 * Puts script-visible animation classes over the engine's native animation calls. Each
 * engine-backed wrapper passes its own object to a typed call handle and returns what the engine
 * answers; no playback state is kept here. Walking the states takes a little more: the enumerator
 * holds the component and an index, and asks the component for the count and the state as it goes.
 * The registrations at the end give the runtime the names by which it finds classes, fields and
 * methods.
 */
#include "ScriptApi/AnimationModule/Animation.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/AnimationModule/AnimationCalls.h"
#include "ScriptApi/Calls/AnimationModule/AnimationClipCalls.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
ScriptCall<AnimationCalls::INTERNAL_CALL_Stop> s_AnimationStop;
ScriptCall<AnimationCalls::PlayDefaultAnimation> s_AnimationPlayDefault;
ScriptCall<AnimationCalls::GetStateAtIndex> s_AnimationGetStateAtIndex;
ScriptCall<AnimationCalls::GetStateCount> s_AnimationGetStateCount;
ScriptCall<AnimationClipCalls::Internal_CreateAnimationClip> s_CreateAnimationClip;
ScriptCall<AnimationClipCalls::get_length> s_AnimationClipLength;
} // namespace

void AnimationClip::ctor()
{
    s_CreateAnimationClip(this);
}

float AnimationClip::length()
{
    return s_AnimationClipLength(this);
}

void Animation::Stop()
{
    s_AnimationStop(this);
}

bool Animation::Play(PlayMode mode)
{
    return s_AnimationPlayDefault(this, mode);
}

Ref<Animation::Enumerator> Animation::GetEnumerator()
{
    // New forwards its argument to Enumerator::ctor, which keeps this reference, so the walk does
    // not depend on the caller holding the component.
    return ScriptRuntime::New<Enumerator>(Ref<Animation>(this));
}

Ref<AnimationState> Animation::GetStateAtIndex(int32_t index)
{
    // The cast is unchecked: it relies on the engine answering with an AnimationState.
    return Ref<AnimationState>(static_cast<AnimationState*>(s_AnimationGetStateAtIndex(this, index)));
}

int32_t Animation::GetStateCount()
{
    return s_AnimationGetStateCount(this);
}

void Animation::Enumerator::ctor(Ref<Animation> animation)
{
    m_Outer = std::move(animation);
    // One before the first state, so that the first MoveNext lands on index 0.
    m_CurrentIndex = -1;
}

bool Animation::Enumerator::MoveNext()
{
    const int32_t count = m_Outer->GetStateCount();
    // The index moves on even when the end is reached. With two states the calls give 0 and 1 with
    // true, then 2 with false, after which Current would ask for state 2. With no states the first
    // call already returns false.
    ++m_CurrentIndex;
    return m_CurrentIndex < count;
}

Ref<AnimationState> Animation::Enumerator::Current()
{
    return m_Outer->GetStateAtIndex(m_CurrentIndex);
}

void AnimationEvent::ctor()
{
    // Set to the empty string so that a reader gets a string and not null; the other fields are
    // left as allocated, which is zero.
    m_StringParameter = System::String::Empty();
    m_FunctionName = System::String::Empty();
}
} // namespace NuvroEngine

NUVRO_SCRIPT_STRUCT(NuvroEngine::PlayMode, "NuvroEngine.AnimationModule.dll", "NuvroEngine", "PlayMode") {}

// Adds no members, but AnimationClip below names it as its base class.
NUVRO_SCRIPT_CLASS(NuvroEngine::Motion, NuvroEngine::Object, "NuvroEngine.AnimationModule.dll", "NuvroEngine", "Motion") {}

NUVRO_SCRIPT_CLASS(NuvroEngine::AnimationClip, NuvroEngine::Motion, "NuvroEngine.AnimationModule.dll", "NuvroEngine", "AnimationClip")
{
    c.Method("get_length", &NuvroEngine::AnimationClip::length);
}

NUVRO_SCRIPT_CLASS(NuvroEngine::AnimationState, NuvroEngine::TrackedReference, "NuvroEngine.AnimationModule.dll", "NuvroEngine", "AnimationState") {}

NUVRO_SCRIPT_CLASS(NuvroEngine::Animation, NuvroEngine::Behaviour, "NuvroEngine.AnimationModule.dll", "NuvroEngine", "Animation")
{
    c.Method("Stop", &NuvroEngine::Animation::Stop);
    c.Method("GetEnumerator", &NuvroEngine::Animation::GetEnumerator);
    c.Method("GetStateCount", &NuvroEngine::Animation::GetStateCount);
}

// The slash marks a class nested in Animation.
NUVRO_SCRIPT_CLASS(NuvroEngine::Animation::Enumerator, ScriptRuntime::Object, "NuvroEngine.AnimationModule.dll", "NuvroEngine", "Animation/Enumerator")
{
    c.Field("m_Outer", &NuvroEngine::Animation::Enumerator::m_Outer);
    c.Field("m_CurrentIndex", &NuvroEngine::Animation::Enumerator::m_CurrentIndex);
    c.Method("MoveNext", &NuvroEngine::Animation::Enumerator::MoveNext);
    c.Method("get_Current", &NuvroEngine::Animation::Enumerator::Current);
    c.Method("Reset", &NuvroEngine::Animation::Enumerator::Reset);
}

NUVRO_SCRIPT_CLASS(NuvroEngine::AnimationEvent, ScriptRuntime::Object, "NuvroEngine.AnimationModule.dll", "NuvroEngine", "AnimationEvent")
{
    // Listed in the order of the members in the class, whose layout the engine relies on.
    c.Field("m_Time", &NuvroEngine::AnimationEvent::m_Time);
    c.Field("m_FunctionName", &NuvroEngine::AnimationEvent::m_FunctionName);
    c.Field("m_StringParameter", &NuvroEngine::AnimationEvent::m_StringParameter);
    c.Field("m_ObjectReferenceParameter", &NuvroEngine::AnimationEvent::m_ObjectReferenceParameter);
    c.Field("m_FloatParameter", &NuvroEngine::AnimationEvent::m_FloatParameter);
    c.Field("m_IntParameter", &NuvroEngine::AnimationEvent::m_IntParameter);
    c.Field("m_MessageOptions", &NuvroEngine::AnimationEvent::m_MessageOptions);
    c.Field("m_Source", &NuvroEngine::AnimationEvent::m_Source);
    c.Field("m_StateSender", &NuvroEngine::AnimationEvent::m_StateSender);
    c.Field("m_AnimatorStateInfo", &NuvroEngine::AnimationEvent::m_AnimatorStateInfo);
    c.Field("m_AnimatorClipInfo", &NuvroEngine::AnimationEvent::m_AnimatorClipInfo);
    c.Method("get_stringParameter", &NuvroEngine::AnimationEvent::stringParameter);
    c.Method("set_stringParameter", &NuvroEngine::AnimationEvent::set_stringParameter);
    c.Method("get_floatParameter", &NuvroEngine::AnimationEvent::floatParameter);
    c.Method("get_intParameter", &NuvroEngine::AnimationEvent::intParameter);
    c.Method("set_intParameter", &NuvroEngine::AnimationEvent::set_intParameter);
    c.Method("get_objectReferenceParameter", &NuvroEngine::AnimationEvent::objectReferenceParameter);
}
