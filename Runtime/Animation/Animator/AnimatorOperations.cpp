// The animator's script operations: parameters, layers, states, play and cross-fade,
// speed, controller and avatar assignment, and the name hash.

#include <cmath>

#include "Runtime/Animation/Animator/AnimatorComponent.h"
#include "Runtime/Animation/Assets/AnimatorOverrideController.h"
#include "Runtime/Animation/Assets/ControllerPlayableSource.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Runs one parameter write on each controller playable and merges the result codes with a bitwise
// or, so an error from one controller is not hidden by a 0 from another.
template<typename Apply>
int32_t SetOnEveryController(const AnimatorOutputList& outputs, Apply&& apply)
{
    // Looks at the outputs, not the controllers: an animator with an output but no controller
    // playable falls through the loop and answers 0, meaning nothing was done and nothing is
    // reported.
    if (outputs.GetOutputs().empty())
        return AnimatorComponent::kNoBoundOutput;
    int32_t result = 0;
    for (AnimatorControllerPlayable* controller : outputs.GetControllers())
        if (controller != nullptr)
            result |= apply(*controller);
    return result;
}

// Reads a parameter from the first controller only. The lambda writes the value through the
// reference it captured; what is returned here is just the result code.
template<typename T, typename Read>
int32_t GetFromFirstController(const AnimatorOutputList& outputs, T& value, Read&& read)
{
    // Reset before any check, so a failed read leaves 0 or false in the caller's variable and not
    // its old content.
    value = T();
    if (outputs.GetOutputs().empty() || outputs.GetControllers().empty() || outputs.GetControllers()[0] == nullptr)
        return AnimatorComponent::kNoBoundOutput;
    return read(*outputs.GetControllers()[0]);
}

// The controller an override controller finally plays: its base, followed through
// further override controllers; null when the chain ends without one.
RuntimeAnimatorController* UnderlyingController(RuntimeAnimatorController* controller)
{
    // The depth limit ends the walk when override controllers refer to each other in a circle. The
    // type check in the condition is what makes the static_cast in the body valid.
    for (int depth = 0; controller != nullptr && controller->IsDerivedFrom(AnimatorOverrideController::GetTypeStatic()) && depth < 64; ++depth)
        controller = static_cast<AnimatorOverrideController*>(controller)->m_Controller.Get();
    // Still an override controller after 64 steps: the chain is circular or too long, and is
    // treated like one that ends without a base.
    if (controller != nullptr && controller->IsDerivedFrom(AnimatorOverrideController::GetTypeStatic()))
        return nullptr;
    return controller;
}
} // namespace

int32_t AnimatorComponent::SetFloat(uint32_t id, float value)
{
    // The id is the name hash from StringToHash, cast back to unsigned.
    return SetOnEveryController(m_Outputs, [&](AnimatorControllerPlayable& c) { return c.SetFloat(id, value); });
}

int32_t AnimatorComponent::GetFloat(uint32_t id, float& value) const
{
    return GetFromFirstController(m_Outputs, value, [&](AnimatorControllerPlayable& c) { return c.GetFloat(id, value); });
}

int32_t AnimatorComponent::SetInteger(uint32_t id, int32_t value)
{
    return SetOnEveryController(m_Outputs, [&](AnimatorControllerPlayable& c) { return c.SetInteger(id, value); });
}

int32_t AnimatorComponent::GetInteger(uint32_t id, int32_t& value) const
{
    return GetFromFirstController(m_Outputs, value, [&](AnimatorControllerPlayable& c) { return c.GetInteger(id, value); });
}

int32_t AnimatorComponent::SetBool(uint32_t id, bool value)
{
    return SetOnEveryController(m_Outputs, [&](AnimatorControllerPlayable& c) { return c.SetBool(id, value); });
}

int32_t AnimatorComponent::GetBool(uint32_t id, bool& value) const
{
    return GetFromFirstController(m_Outputs, value, [&](AnimatorControllerPlayable& c) { return c.GetBool(id, value); });
}

int32_t AnimatorComponent::SetTrigger(uint32_t id)
{
    return SetOnEveryController(m_Outputs, [&](AnimatorControllerPlayable& c) { return c.SetTrigger(id); });
}

int32_t AnimatorComponent::ResetTrigger(uint32_t id)
{
    return SetOnEveryController(m_Outputs, [&](AnimatorControllerPlayable& c) { return c.ResetTrigger(id); });
}

int AnimatorComponent::GetLayerIndex(const char* name) const
{
    AnimatorControllerPlayable* controller = GetControllerPlayable();
    // -1 stands for an unknown answer here and in GetLayerWeight, as 0 is a valid layer index and
    // a valid weight.
    return controller != nullptr && name != nullptr ? controller->GetLayerIndex(name) : -1;
}

float AnimatorComponent::GetLayerWeight(int layer) const
{
    AnimatorControllerPlayable* controller = GetControllerPlayable();
    return controller != nullptr ? controller->GetLayerWeight(layer) : -1.0f;
}

void AnimatorComponent::SetLayerWeight(int layer, float weight)
{
    for (AnimatorControllerPlayable* controller : m_Outputs.GetControllers())
        if (controller != nullptr)
            controller->SetLayerWeight(layer, weight);
}

bool AnimatorComponent::HasState(int layer, uint32_t stateHash) const
{
    if (m_Outputs.GetControllers().empty() || m_Outputs.GetControllers()[0] == nullptr)
        return false;
    return m_Outputs.GetControllers()[0]->HasState(layer, stateHash);
}

bool AnimatorComponent::PlayOrCrossFade(int layer, uint32_t stateHash, float timeOffset, float duration, float transitionTime)
{
    // Refused unless the game object is active in the hierarchy, a controller is assigned and its
    // playable exists; no state is touched in those cases.
    GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || m_Controller.Get() == nullptr || GetControllerPlayable() == nullptr)
        return false;
    bool result = false;
    for (AnimatorControllerPlayable* controller : m_Outputs.GetControllers())
        if (controller != nullptr)
            result = controller->GotoState(layer, stateHash, timeOffset, duration, transitionTime);
    return result;
}

void AnimatorComponent::SetSpeed(float speed)
{
    // Only a non-zero recorder mode lets a negative speed through, which plays the recording
    // backwards. Otherwise the value is floored at 0; the test is written as "speed > 0" so that
    // NaN fails it and becomes 0 too.
    m_Speed = m_RecorderMode != 0 ? speed : (speed > 0.0f ? speed : 0.0f);
    if (AnimatorControllerPlayable* controller = GetControllerPlayable(); controller != nullptr && m_Controller.Get() != nullptr)
        controller->SetSpeed(m_Speed);
}

void AnimatorComponent::StopPlayback()
{
    m_RecorderMode = 0;
    // A negative speed is allowed only while the recorder mode is on, so leaving that mode must
    // bring it back to 0.
    if (m_Speed < 0.0f)
        m_Speed = 0.0f;
}

// Ends in one of four ways: nothing to do for the same controller, refusal of an override
// controller without a base, a swap that keeps the running states, or a full rebuild. Only the
// refusal returns false.
bool AnimatorComponent::SetController(RuntimeAnimatorController* controller)
{
    const int32_t id = controller != nullptr ? controller->GetInstanceID() : 0;
    // Null counts as id 0, so clearing an animator that has no controller also returns early and
    // does not rebind.
    if (id == m_Controller.GetInstanceID())
        return true;
    // Checked before m_Controller is assigned, so a refused controller leaves the previous one in
    // place and playing.
    if (controller != nullptr && controller->IsDerivedFrom(AnimatorOverrideController::GetTypeStatic()) && UnderlyingController(controller) == nullptr)
    {
        ErrorStringObject(FormatString("Could not set Runtime Animator Controller. The controller %s is an AnimatorOverrideController with no AnimatorController to override.",
                                       controller->GetName())
                              .c_str(),
                          GetInstanceID());
        return false;
    }
    // The same state machine under other clips keeps running; anything else starts over.
    RuntimeAnimatorController* underlying = UnderlyingController(controller);
    // Going from controller Base to an override of Base resolves to Base on both sides and takes
    // this path. It also needs a finished binding, a live playable and a source to hand the
    // controller to; if one of them is absent, the full rebuild below runs. A non-null underlying
    // controller implies that controller is not null.
    if (underlying != nullptr && underlying == UnderlyingController(m_Controller.Get()) && m_AvatarBound && GetControllerPlayable() != nullptr &&
        m_ControllerSource != nullptr)
    {
        SwapControllerKeepingState(*controller);
        return true;
    }
    m_Controller = controller;
    // The saved state belongs to the controller being replaced, so it is dropped before Refresh
    // binds the new one.
    FreeSavedControllerState();
    Refresh(true);
    return true;
}

void AnimatorComponent::SwapControllerKeepingState(RuntimeAnimatorController& controller)
{
    m_Controller = &controller;
    // The scene gets back what it was bound with before the new clips bind it again.
    WriteDefaults();
    // The link is released from the previous controller before it is registered with the new one,
    // so the animator stays a user of one controller at a time.
    m_ControllerLink.Clear();
    controller.AddObjectUser(m_ControllerLink);
    m_ControllerSource->SetController(&controller);
    RebindClipsKeepingState();
}

// Order matters: the state playables take the new clips first, then the saved state goes, and
// BindController runs last, so that it binds against the clips now playing.
void AnimatorComponent::RebindClipsKeepingState()
{
    // The running states' trees play the controller's current clips.
    for (AnimatorControllerPlayable* playable : m_Outputs.GetControllers())
        if (playable != nullptr)
            playable->RebindStateClips();
    FreeSavedControllerState();
    BindController();
}

void AnimatorComponent::SetAvatar(Avatar* avatar)
{
    const int32_t id = avatar != nullptr ? avatar->GetInstanceID() : 0;
    if (id == m_Avatar.GetInstanceID())
        return;
    m_Avatar = avatar;
    // Runs with m_Avatar already replaced and before the rebuild, so Refresh does not start from
    // what was derived from the previous avatar.
    OnAvatarModified();
    Refresh(true);
}

// Turns a result code of the parameter calls into a warning on this object. Success and
// kNoBoundOutput have no case here and stay silent.
void AnimatorComponent::ReportParameterError(int32_t result, const char* name) const
{
    // A null name is printed as empty text, since passing null to %s is undefined.
    const char* text = name != nullptr ? name : "";
    switch (result)
    {
        case kParameterNotFound:
            WarningStringObject(FormatString("Parameter '%s' does not exist.", text).c_str(), GetInstanceID());
            break;
        case kParameterTypeMismatch:
            WarningStringObject(FormatString("Parameter type '%s' does not match.", text).c_str(), GetInstanceID());
            break;
        case kParameterDrivenByCurve:
            WarningStringObject(FormatString("Parameter '%s' is controlled by a curve.", text).c_str(), GetInstanceID());
            break;
        default: break;
    }
}

int32_t AnimatorComponent::StringToHash(const char* name)
{
    // The cast keeps all 32 bits but may turn the number negative: 0xCBF43926 becomes -873187034.
    // Null gives 0, the same as the empty string.
    return name != nullptr ? int32_t(CRC32::ComputeText(name)) : 0;
}

namespace
{
// The controller playable that answers queries: the first of the list.
AnimatorControllerPlayable* QueriedController(const AnimatorOutputList& outputs)
{
    return outputs.GetControllers().empty() ? nullptr : outputs.GetControllers()[0];
}
} // namespace

bool AnimatorComponent::GetStateInfo(int layer, int slot, AnimatorStateInfo& info) const
{
    // Cleared first, so a false answer comes with a default info and not with that of an earlier
    // call.
    info = AnimatorStateInfo();
    AnimatorControllerPlayable* controller = QueriedController(m_Outputs);
    // Slot 0 asks the controller with true and slot 1 with false; another slot number is refused.
    if (controller == nullptr || (slot != 0 && slot != 1))
        return false;
    return controller->GetAnimatorStateInfo(layer, slot == 0, info);
}

bool AnimatorComponent::GetTransitionInfo(int layer, AnimatorTransitionInfo& info) const
{
    info = AnimatorTransitionInfo();
    AnimatorControllerPlayable* controller = QueriedController(m_Outputs);
    return controller != nullptr && controller->GetAnimatorTransitionInfo(layer, info);
}

bool AnimatorComponent::IsInTransition(int layer) const
{
    AnimatorControllerPlayable* controller = QueriedController(m_Outputs);
    return controller != nullptr && controller->IsInTransition(layer);
}

void AnimatorComponent::GetClipInfo(int layer, bool current, dynamic_array<AnimatorClipInfo>& clips) const
{
    // Emptied before the query, so without a controller the caller gets an empty list.
    clips.clear();
    if (AnimatorControllerPlayable* controller = QueriedController(m_Outputs); controller != nullptr)
        controller->GetAnimatorClipInfo(layer, current, clips);
}

void AnimatorComponent::GetParameters(dynamic_array<AnimatorControllerParameter>& parameters) const
{
    parameters.clear();
    if (AnimatorControllerPlayable* controller = QueriedController(m_Outputs); controller != nullptr)
        controller->GetParameters(parameters);
}
