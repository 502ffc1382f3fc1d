/*
 * Answers a controller playable's questions by resolving the held controller reference afresh in
 * each call and passing the question on. When nothing resolves, the queries here fall back to
 * null, zero, false or an empty string. Behaviours are handed out by instance ID, some of them as
 * clones, and the caller returns a clone's ID to have it destroyed.
 */
#include "Runtime/Animation/Assets/ControllerPlayableSource.h"

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Nova/NovaScriptCache.h"

const kolvex::animation::ControllerConstant* RuntimeAnimatorControllerSource::GetControllerConstant() const
{
    RuntimeAnimatorController* controller = m_Controller;
    // Passes true because the playable wants the data for playing.
    return controller != nullptr ? controller->GetControllerConstant(true) : nullptr;
}

const char* RuntimeAnimatorControllerSource::GetName() const
{
    RuntimeAnimatorController* controller = m_Controller;
    return controller != nullptr ? controller->GetName() : "";
}

const char* RuntimeAnimatorControllerSource::GetParameterName(uint32_t id) const
{
    RuntimeAnimatorController* controller = m_Controller;
    // StringFromID returns a temporary, so the text is kept in a member to give the returned
    // pointer something to point at. The next call replaces it, so a caller that needs two names
    // must copy the first.
    m_ParameterName = controller != nullptr ? controller->StringFromID(id) : core::string();
    return m_ParameterName.c_str();
}

uint32_t RuntimeAnimatorControllerSource::GetClipCount() const
{
    RuntimeAnimatorController* controller = m_Controller;
    return controller != nullptr ? uint32_t(controller->GetAnimationClips().size()) : 0;
}

AnimationClip* RuntimeAnimatorControllerSource::GetClip(uint32_t index) const
{
    RuntimeAnimatorController* controller = m_Controller;
    if (controller == nullptr)
        return nullptr;
    const dynamic_array<PPtr<AnimationClip>>& clips = controller->GetAnimationClips();
    // Null means either an index past the end or a clip that is not loaded; GetClipCount still
    // counts the latter.
    return index < clips.size() ? static_cast<AnimationClip*>(clips[index]) : nullptr;
}

bool RuntimeAnimatorControllerSource::IsMultiThreadedStateMachine() const
{
    RuntimeAnimatorController* controller = m_Controller;
    return controller != nullptr && controller->IsMultiThreaded();
}

bool RuntimeAnimatorControllerSource::HasStateMachineBehaviours() const
{
    return GetStateMachineBehaviourCount() != 0;
}

uint32_t RuntimeAnimatorControllerSource::GetStateMachineBehaviourCount() const
{
    RuntimeAnimatorController* controller = m_Controller;
    const dynamic_array<PPtr<Object>>* behaviours = controller != nullptr ? controller->GetBehaviours() : nullptr;
    return behaviours != nullptr ? uint32_t(behaviours->size()) : 0;
}

int32_t RuntimeAnimatorControllerSource::PrepareStateMachineBehaviour(uint32_t index, bool& copied, core::string& className)
{
    // Cleared before the early returns, so the flag is true only when a clone was made. The class
    // name is written only if the behaviour has a class.
    copied = false;
    RuntimeAnimatorController* controller = m_Controller;
    const dynamic_array<PPtr<Object>>* behaviours = controller != nullptr ? controller->GetBehaviours() : nullptr;
    if (behaviours == nullptr || index >= behaviours->size())
        return 0;
    const PPtr<Object>& stored = (*behaviours)[index];
    Object* object = stored;
    // The stored ID goes back even though it cannot be used as a script behaviour here; 0 is kept
    // for an index out of range.
    if (object == nullptr || !IsObjectNovaBehaviour(object))
        return stored.GetInstanceID();
    NovaBehaviour& behaviour = *static_cast<NovaBehaviour*>(object);
    if (ScriptingClassPtr klass = behaviour.GetClass())
        className = klass->name.c_str();
    const NovaScriptCache* cache = behaviour.GetCache();
    // The flag comes from the script cache. A behaviour without a cache counts as not shared and
    // is cloned.
    if (cache != nullptr && cache->sharedBetweenAnimators)
        return behaviour.GetInstanceID();
    Object* copy = CloneObject(behaviour);
    // If cloning fails the original is handed out with the flag still false, so a caller that
    // destroys only copies leaves it alone.
    if (copy == nullptr)
        return behaviour.GetInstanceID();
    copied = true;
    return copy->GetInstanceID();
}

void RuntimeAnimatorControllerSource::DestroyStateMachineBehaviourCopy(int32_t instanceID)
{
    // The copy may already be gone; its ID then resolves to null and nothing happens.
    if (Object* copy = Object::IDToPointer(instanceID))
        Object::DestroyPersistentAware(copy);
}
