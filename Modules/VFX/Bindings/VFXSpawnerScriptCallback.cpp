/*
 * Runs a script class as one block of a spawner. Initialize collects the names of the task's
 * values, checks the processor's class, then makes the hidden host and the two wrappers, and marks
 * the block valid as its last step. Play, update and stop all go through Invoke, which lends the
 * values for the length of one script call. Release undoes all of this and runs both at
 * destruction and at the start of each Initialize.
 */
#include "Modules/VFX/Bindings/VFXSpawnerScriptCallback.h"

#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Nova/NovaScript.h"
#include "Runtime/ScriptBindings/FeatureModuleScriptClasses.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
constexpr uint32_t kCallbackObjectHideFlags = 61;

// A call on the wrapper's cached method; the exception, if any, is logged by the call.
bool CallLogged(ScriptMethodCall& call)
{
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    return exception == nullptr;
}
} // namespace

VFXSpawnerTask* CreateVFXSpawnerScriptCallback()
{
    return new VFXSpawnerScriptCallback();
}

VFXSpawnerScriptCallback::~VFXSpawnerScriptCallback()
{
    Release();
}

// The host is kept by instance ID and looked up on each use, so one that was destroyed in the
// meantime comes back as null instead of a dangling pointer.
NovaBehaviour* VFXSpawnerScriptCallback::GetCallbackObject() const
{
    Object* object = m_CallbackObjectID != 0 ? Object::IDToPointer(m_CallbackObjectID) : nullptr;
    return object != nullptr && object->Is<NovaBehaviour>() ? static_cast<NovaBehaviour*>(object) : nullptr;
}

void VFXSpawnerScriptCallback::Initialize(IVFXSystemOwner& owner, const VFXTaskDesc& task, VFXSpawnerState&)
{
    // A spawner can be initialised again with the same block; without this the old host would be
    // left behind and the value names would be appended a second time.
    Release();
    m_Label = owner.GetMemLabel();
    const dynamic_array<VFXExpression>& expressions = owner.GetAsset().GetInfos().m_Expressions.m_Expressions;
    for (const VFXMapping& mapping : task.values)
    {
        // A mapping naming no expression has no value to lend.
        if (mapping.index < 0 || size_t(mapping.index) >= expressions.size() || expressions[mapping.index].valueIndex < 0)
            continue;
        // Stores the position of the value's first word, not the expression's index: a mapping to
        // expression 3 whose valueIndex is 8 is kept as 8.
        m_ValueNames.push_back({uint32_t(mapping.nameId), uint32_t(expressions[mapping.index].valueIndex)});
    }

    // From here on each early return leaves m_Valid false, which turns Invoke into a no-op.
    Object* processor = VFXSystem::ResolveProcessor(task);
    if (processor == nullptr || !processor->Is<NovaScript>())
        return;
    const VFXScriptingClasses& classes = GetVFXScriptingClasses();
    const ScriptingClassPtr callbackClass = static_cast<NovaScript*>(processor)->GetScriptClass();
    if (callbackClass == nullptr || classes.vfxSpawnerCallbacks == nullptr || !Scripting::ClassHasParent(callbackClass, classes.vfxSpawnerCallbacks))
        return;
    // The search stops below the base class, so its own abstract methods are not taken for
    // implementations.
    m_OnPlay = Scripting::FindMethodBelowClass("OnPlay", callbackClass, classes.vfxSpawnerCallbacks);
    m_OnUpdate = Scripting::FindMethodBelowClass("OnUpdate", callbackClass, classes.vfxSpawnerCallbacks);
    m_OnStop = Scripting::FindMethodBelowClass("OnStop", callbackClass, classes.vfxSpawnerCallbacks);
    if (m_OnPlay == nullptr || m_OnUpdate == nullptr || m_OnStop == nullptr)
        return;

    NovaBehaviour* host = NewObject<NovaBehaviour>(m_Label);
    // Recorded before any step that can return early, so Release can still find and destroy the
    // host.
    m_CallbackObjectID = host->GetInstanceID();
    host->SetHideFlags(kCallbackObjectHideFlags);
    host->GetManagedReference().SetScriptByClass(*host, callbackClass, nullptr);
    host->ResetToDefaults();
    host->Reset();
    host->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);

    ScriptingExceptionPtr exception = nullptr;
    ScriptMethodCall createState(classes.vfxSpawnerState_CreateSpawnerStateWrapper);
    ScriptingObjectPtr stateWrapper = createState.Invoke(&exception);
    if (exception != nullptr || stateWrapper == nullptr)
        return;
    // The strong handle keeps the wrapper from being collected between callbacks.
    ScriptObjectHandle::AcquireStrong(m_StateWrapper, stateWrapper);

    // The wrapper is given this record's address once; later calls change the record's contents
    // and not the address.
    m_ValuesRecord = new VFXExpressionValuesRecord();
    ScriptMethodCall createValues(classes.vfxExpressionValues_CreateExpressionValuesWrapper);
    createValues.AddIntPtr(reinterpret_cast<intptr_t>(m_ValuesRecord));
    ScriptingObjectPtr valuesWrapper = createValues.Invoke(&exception);
    if (exception != nullptr || valuesWrapper == nullptr)
        return;
    ScriptObjectHandle::AcquireStrong(m_ValuesWrapper, valuesWrapper);
    m_Valid = true;
}

void VFXSpawnerScriptCallback::Invoke(ScriptingMethodPtr method, const VFXValueContainer& values, VFXSpawnerState& state, IVFXSystemOwner& owner)
{
    if (!m_Valid)
        return;
    // Everything is resolved again for each call, and a host that has since been destroyed just
    // skips the callback.
    NovaBehaviour* host = GetCallbackObject();
    ScriptingObjectPtr instance = host != nullptr ? host->GetInstance() : nullptr;
    ScriptingObjectPtr stateWrapper = m_StateWrapper.Resolve();
    ScriptingObjectPtr valuesWrapper = m_ValuesWrapper.Resolve();
    if (instance == nullptr || stateWrapper == nullptr || valuesWrapper == nullptr)
        return;

    m_ValuesRecord->names = &m_ValueNames;
    m_ValuesRecord->values = &values;
    // The wrapper is pointed at the caller's state before the callback, since its accessors read
    // and write through that address.
    ScriptMethodCall wrap(stateWrapper, GetVFXScriptingClasses().vfxSpawnerState_SetWrapValue);
    wrap.AddIntPtr(reinterpret_cast<intptr_t>(&state));
    CallLogged(wrap);
    ScriptMethodCall call(instance, method);
    call.AddObject(stateWrapper);
    call.AddObject(valuesWrapper);
    call.AddObject(Scripting::GetScriptingWrapper(owner.GetOwnerObject()));
    call.contextInstanceID = m_CallbackObjectID;
    // The result is ignored, so the lending below ends whether or not the script raised an
    // exception.
    CallLogged(call);
    m_ValuesRecord->names = nullptr;
    m_ValuesRecord->values = nullptr;
}

void VFXSpawnerScriptCallback::DestroyCallbackObject()
{
    if (NovaBehaviour* host = GetCallbackObject())
        Object::DestroyPersistentAware(host);
    // Cleared even when the lookup found no host, so a stale ID is not looked up again.
    m_CallbackObjectID = 0;
}

void VFXSpawnerScriptCallback::Release()
{
    DestroyCallbackObject();
    // A script that kept the state wrapper must not reach the state once the block is gone.
    if (ScriptingObjectPtr stateWrapper = m_StateWrapper.Resolve())
    {
        if (ScriptingMethodPtr setWrapValue = GetVFXScriptingClasses().vfxSpawnerState_SetWrapValue)
        {
            ScriptMethodCall clear(stateWrapper, setWrapValue);
            // With a zero address the wrapper's accessors raise a null reference exception in the
            // script.
            clear.AddIntPtr(0);
            CallLogged(clear);
        }
    }
    ScriptObjectHandle::Release(m_StateWrapper);
    ScriptObjectHandle::Release(m_ValuesWrapper);
    delete m_ValuesRecord;
    m_ValuesRecord = nullptr;
    m_Valid = false;
    m_OnPlay = m_OnUpdate = m_OnStop = nullptr;
    m_ValueNames.clear();
}
