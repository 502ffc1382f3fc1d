#pragma once
// Delivery of an animation event: the function it names is called on every script
// behaviour of the animated game object that has it, in component order, with no
// argument or the one argument its parameter asks for (float, int, enumeration, string,
// an engine object, or a script-side event record). Scripts run with object destruction
// deferred; an exception is logged by the script host and the other behaviours still get
// the call.

#include "Runtime/Animation/Clip/AnimationClipCurves.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"

struct AnimatorStateInfo;
struct AnimatorClipInfo;
namespace Nuvro
{
class Component;
}

namespace kolvex
{
// Who fired an event: a legacy animation state (opaque here), or the animator with its
// state and clip records. Any of them may be null.
struct AnimationEventSender
{
    void* legacyState = nullptr;
    const AnimatorStateInfo* stateInfo = nullptr;
    const AnimatorClipInfo* clipInfo = nullptr;
};

// False when the component's game object is not active in its hierarchy: nothing is
// called and the caller stops firing.
bool FireAnimationEvent(const AnimationEvent& event, Nuvro::Component& component, const AnimationEventSender& sender);

// Fills a script-side event record (the script class "AnimationEvent") from the event and
// its sender.
void MakeScriptAnimationEvent(const AnimationEvent& event, const AnimationEventSender& sender, ScriptingObjectPtr scriptEvent);

// The script object of a legacy animation state, given by the legacy animation component
// once it is there; without it the state sender of a script event is null.
typedef ScriptingObjectPtr (*LegacyStateWrapperGetter)(void* legacyState);
void SetLegacyStateWrapperGetter(LegacyStateWrapperGetter getter);

// Routes the clips' event firing here (the animation module's start-up), or back to
// nothing.
void InstallAnimationEventDelivery();
void RemoveAnimationEventDelivery();
} // namespace kolvex
