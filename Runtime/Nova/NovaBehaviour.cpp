/*
 * Runs a script object as an engine behaviour by turning loading, enabling, update passes, engine
 * messages and destruction into calls of script methods, which are looked up by slot in the
 * script's cache. A script call can destroy the behaviour it runs on, so the code fetches the
 * instance first and asks IsAlive after a call before it touches members again. m_DidAwake and
 * m_DidStart keep Awake and the start methods from running twice. The first update resolves a
 * direct callee and stores it in the list entry, and later passes use that until SetScriptWrapper
 * drops it.
 */
#include "Runtime/Nova/NovaBehaviour.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/BaseClasses/ScriptWrapperCallScope.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Nova/AttributeCache.h"
#include "Runtime/Nova/NovaCoroutine.h"
#include "Runtime/Nova/NovaObjectServices.h"
#include "Runtime/Nova/NovaScript.h"
#include "Runtime/Nova/NovaScriptCache.h"
#include "Runtime/Nova/TypeOrderTable.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptDirectCall.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/ScriptingEngineHooks.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingMessageArguments.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/PathNamePersistentManager.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Utilities/Word.h"

TypeRecord NovaBehaviour::s_Type;

namespace
{
// The deferred start runs in the first fixed-rate, dynamic-rate or start-up pass after
// the one that scheduled it: due at once, whatever the clock says.
constexpr uint32_t kDeferredStartMode = kRunFixedFrameRate | kRunDynamicFrameRate | kRunStartupFrame;
constexpr float kDeferredStartDelay = -10.0f;
// Animation has just written the behaviour's properties.
constexpr int kLoadModeDidApplyAnimation = 0x10;

// An instance is alive while it still points at its native object; the script object itself can
// outlast that. Only the script object is read, so callers can ask with a saved instance pointer
// when the behaviour may already be gone.
bool IsAlive(ScriptingObjectPtr instance)
{
    return instance != nullptr && Scripting::GetCachedPtr(instance) != nullptr;
}

// Float-to-int as a conversion toward zero; NaN gives 0 and values beyond the range
// saturate, so no argument value is undefined.
int32_t TruncateToInt32(double value)
{
    // NaN compares false with both limits below and would reach the cast, so it is sorted out
    // first. For example 2.9 gives 2, -2.9 gives -2 and 1e10 gives 2147483647.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

ScriptingClassPtr MessageParameterClass(ScriptingMethodPtr method, int index)
{
    return Scripting::GetTypeClassOrElementClass(Scripting::GetMethodParamType(method, index));
}
} // namespace

NovaBehaviour::NovaBehaviour(MemLabelId label, int creationMode)
    : Behaviour(label, creationMode), m_Name(kMemString), m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this), m_GUINode(this),
      m_RenderObjectNode(this)
{
}

// Only the GUI state is freed here. The list nodes, the coroutines and the script instance are let
// go in CleanupBeforeDestroy.
NovaBehaviour::~NovaBehaviour()
{
    if (m_GUIState != nullptr)
        NuvroDelete(m_GUIState, kMemScriptManager);
}

// Takes out all five nodes although RegisterUpdateMethods links only those whose method exists, so
// it relies on RemoveFromList accepting a node that is in no list.
void NovaBehaviour::UnlinkListNodes()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
}

// The order matters: out of the lists first, so that no pass reaches the behaviour any more, then
// the coroutines while the instance is still held, then the instance, and the base class last.
void NovaBehaviour::CleanupBeforeDestroy()
{
    UnlinkListNodes();
    if (IAudio* audio = GetIAudio())
        audio->DestroyAudioCustomFilter(m_AudioCustomFilter);
    // Coroutines die with their behaviour; records still referenced elsewhere (a
    // running step, a script Coroutine object) forget it.
    StopAllCoroutines();
    ReleaseManagedObject();
    Behaviour::CleanupBeforeDestroy();
}

void NovaBehaviour::ReleaseManagedObject()
{
    m_Reference.ReleaseInstance(*this);
}

bool NovaBehaviour::HasLiveInstance() const
{
    return IsAlive(GetInstance());
}

// Null means either that there is no script or that its class lacks the method; callers treat both
// as nothing to call.
ScriptingMethodPtr NovaBehaviour::GetMethod(int slot) const
{
    const NovaScriptCache* cache = GetCache();
    return cache != nullptr ? cache->GetMethod(slot) : nullptr;
}

// State machine behaviours stay out of the update lists, the deferred start and the engine
// messages. Their Awake and OnEnable come from OnLoaded instead of RegisterWithManager. Without a
// script the answer is false.
bool NovaBehaviour::IsStateMachineClass() const
{
    const NovaScriptCache* cache = GetCache();
    return cache != nullptr && cache->isStateMachineBehaviour;
}

bool NovaBehaviour::IsActiveGameObject()
{
    GameObject* gameObject = GetGameObject();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

const char* NovaBehaviour::GetName() const
{
    if (const GameObject* gameObject = GetGameObject())
        return gameObject->GetName();
    return m_Name.c_str();
}

// A behaviour on a game object has no name of its own: setting it renames the game object. m_Name
// counts only while there is none, and a null name is stored there as an empty one.
void NovaBehaviour::SetName(const char* name)
{
    if (GameObject* gameObject = GetGameObject())
        gameObject->SetName(name);
    else
        m_Name.assign(name != nullptr ? name : "");
}

// The order of base data, script, name and script fields is the format: ReadFromStream takes them
// back in the same order, and BuildTypeTree has to describe them in it too.
void NovaBehaviour::WriteToStream(StreamWriteTransfer& transfer)
{
    Behaviour::WriteToStream(transfer);
    m_Reference.WriteScript(transfer);
    transfer.WriteString(m_Name.c_str());
    m_Reference.WriteScriptFields(*this, transfer);
}

void NovaBehaviour::ReadFromStream(StreamReadTransfer& transfer)
{
    Behaviour::ReadFromStream(transfer);
    // The script has to be read before the fields at the end, since it decides which fields there
    // are.
    m_Reference.ReadScript(*this, transfer);
    std::string name;
    if (transfer.ReadString(name))
        m_Name.assign(name.c_str());
    m_Reference.ReadScriptFields(*this, transfer);
}

// The name is not shown for editing.
constexpr uint32_t kBehaviourNameFlags = 0x80001;

void NovaBehaviour::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Behaviour::BuildTypeTree(transfer);
    m_Reference.BuildScriptTypeTree(transfer);
    transfer.TransferString("m_Name", &m_Name, kBehaviourNameFlags);
    m_Reference.BuildScriptFieldsTypeTree(*this, transfer);
}

// Reading "m_Script" makes the instance before its fields are read; absent fields keep
// their values.
void NovaBehaviour::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Behaviour::ReadWithTypeTree(transfer);
    m_Reference.ReadScriptChecked(*this, transfer);
    core::string name(m_Name.c_str());
    transfer.TransferString(name, "m_Name");
    if (transfer.DidReadLastField())
        m_Name.assign(name.c_str());
    m_Reference.ReadScriptFieldsChecked(*this, transfer);
}

void NovaBehaviour::RemapReferences(RemapTransfer& transfer)
{
    Behaviour::RemapReferences(transfer);
    m_Reference.RemapScript(*this, transfer);
    m_Reference.RemapScriptFields(*this, transfer);
}

void NovaBehaviour::Reset()
{
    if (HasLiveInstance() && !IsPlayModeActive())
        CallMethodByName("Reset");
}

// Answers whether the method returned without an exception; CallAwake uses this to disable a
// behaviour whose Awake failed. Nothing of the behaviour is read after the call, so it may return
// normally even when the script destroyed the behaviour.
bool NovaBehaviour::InvokeNoArgs(ScriptingMethodPtr method)
{
    ScriptingExceptionPtr exception = nullptr;
    Scripting::CallWithoutArguments<void>(GetInstance(), method, GetInstanceID(), &exception);
    return exception == nullptr;
}

// True means that the method was found, not that it succeeded: an exception it raised does not
// change the answer.
bool NovaBehaviour::CallMethodByName(const char* name)
{
    ScriptingMethodPtr method = Scripting::FindMethodWithFlags(GetClass(), name, Scripting::kMethodSearchNoParameters);
    if (method == nullptr)
        return false;
    InvokeNoArgs(method);
    return true;
}

// The flag is set before any script code runs, so a registration set off from within Awake does
// not run it again. An exception in Awake disables the behaviour, one in the internal awake does
// not. The caller has to ask IsAlive afterwards, because either call may destroy the behaviour.
void NovaBehaviour::CallAwake(ScriptingObjectPtr instance)
{
    m_DidAwake = true;
    if (ScriptingMethodPtr internalAwake = GetMethod(kSlotInternalAwake))
    {
        InvokeNoArgs(internalAwake);
        if (!IsAlive(instance))
            return;
    }
    if (ScriptingMethodPtr awake = GetMethod(kSlotAwake))
        if (!InvokeNoArgs(awake) && IsAlive(instance))
            SetEnabled(false);
}

void NovaBehaviour::OnLoaded(int loadMode)
{
    if (GameObject* gameObject = GetGameObject())
        gameObject->UpdateSupportedMessages();
    ScriptingObjectPtr instance = GetInstance();
    if (!IsAlive(instance))
    {
        Behaviour::OnLoaded(loadMode);
        return;
    }
    const bool stateMachine = IsStateMachineClass();
    const bool active = IsActiveGameObject();
    if ((loadMode & kLoadModeDidApplyAnimation) && active && !stateMachine)
        if (ScriptingMethodPtr applied = GetMethod(kSlotOnDidApplyAnimationProperties))
        {
            InvokeNoArgs(applied);
            if (!IsAlive(instance))
                return;
        }
    // Enabled on an active object, registration runs Awake and OnEnable.
    if ((stateMachine || !GetEnabled() || !active) && !m_DidAwake)
    {
        // Three cases wake here. A disabled component on an active game object gets Awake alone. A
        // scriptable object gets Awake and OnEnable, and so does an enabled state machine
        // behaviour that is shared between animators or not persistent. A component on an inactive
        // game object fits none of them and waits until it is registered.
        const NovaScriptCache* cache = GetCache();
        const bool disabledOnActive = !stateMachine && active;
        const bool scriptableObject = !stateMachine && cache->IsScriptableObject();
        const bool animatorOwned = stateMachine && GetEnabled() && (cache->sharedBetweenAnimators || !IsPersistent());
        if (disabledOnActive || scriptableObject || animatorOwned)
        {
            CallAwake(instance);
            if (!IsAlive(instance))
                return;
        }
        if (scriptableObject || animatorOwned)
        {
            if (ScriptingMethodPtr enableInternal = GetMethod(kSlotOnEnableInternal))
                InvokeNoArgs(enableInternal);
            if (!IsAlive(instance))
                return;
            if (ScriptingMethodPtr enable = GetMethod(kSlotOnEnable))
                InvokeNoArgs(enable);
            if (!IsAlive(instance))
                return;
        }
    }
    // Comes last so that a behaviour woken above already has m_DidAwake set if the base registers
    // it, and one that was destroyed on the way never gets here.
    Behaviour::OnLoaded(loadMode);
}

// Joins only the lists whose method the script has, so a script without an Update costs nothing in
// that pass. The execution order of the script gives the place in each list.
void NovaBehaviour::RegisterUpdateMethods()
{
    const int order = m_Reference.GetExecutionOrder();
    if (GetMethod(kSlotUpdate) != nullptr)
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (GetMethod(kSlotFixedUpdate) != nullptr)
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (GetMethod(kSlotLateUpdate) != nullptr)
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
}

void NovaBehaviour::RegisterWithManager()
{
    ScriptingObjectPtr instance = GetInstance();
    if (!IsAlive(instance) || IsStateMachineClass())
        return;
    // A behaviour without update methods would otherwise never start. One that has them starts in
    // its first update instead if that comes earlier; m_DidStart makes the later of the two do
    // nothing.
    if (GetMethod(kSlotCoroutineStart) != nullptr || GetMethod(kSlotCoroutineMain) != nullptr)
        if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
            delayed->CallDelayed(&DelayedStartCall, GetInstanceID(), nullptr, nullptr, kDeferredStartMode, kDeferredStartDelay, 0.0f);
    // The lists are joined before Awake runs, so a disable from within Awake finds the nodes
    // linked and can take them out again.
    if (AreBehaviourManagersCreated())
        RegisterUpdateMethods();
    RegisterBridges();
    if (!m_DidAwake)
    {
        CallAwake(instance);
        // Awake may have destroyed the behaviour or disabled it, and a failed Awake disables it
        // too; OnEnable must not run then. IsAlive is asked first because GetEnabled reads the
        // behaviour itself.
        if (!IsAlive(instance) || !GetEnabled())
            return;
    }
    if (ScriptingMethodPtr enableInternal = GetMethod(kSlotOnEnableInternal); enableInternal != nullptr && IsActiveGameObject())
    {
        InvokeNoArgs(enableInternal);
        if (!IsAlive(instance))
            return;
    }
    if (ScriptingMethodPtr enable = GetMethod(kSlotOnEnable))
    {
        if (IsActiveGameObject())
            InvokeNoArgs(enable);
        if (!IsAlive(instance) || !GetEnabled())
            return;
    }
    // Reached only by a behaviour that is still alive and enabled after its OnEnable, so an effect
    // is not added for one that has just switched itself off.
    AddImageEffect();
    SetAudioFilterBypass(false);
}

// Undoes RegisterWithManager. Leaving the lists comes first, so that no pass calls the behaviour
// while its OnDisable runs. The script methods go in reverse: OnDisable before the internal one,
// where enabling ran the internal one first.
void NovaBehaviour::UnregisterFromManager()
{
    UnlinkListNodes();
    ScriptingObjectPtr instance = GetInstance();
    if (IsAlive(instance))
        RemoveImageEffect();
    if (IsStateMachineClass() || !IsAlive(instance))
        return;
    // OnDisable answers an earlier Awake: a behaviour that never woke gets neither of the two
    // calls.
    if (m_DidAwake)
    {
        if (ScriptingMethodPtr disable = GetMethod(kSlotOnDisable))
        {
            InvokeNoArgs(disable);
            if (!IsAlive(instance))
                return;
        }
        if (ScriptingMethodPtr disableInternal = GetMethod(kSlotOnDisableInternal))
        {
            InvokeNoArgs(disableInternal);
            if (!IsAlive(instance))
                return;
        }
    }
    // The ID, function and null arguments are those given to CallDelayed. If the start was still
    // pending, m_DidStart stays false and the next registration schedules it again.
    if (GetMethod(kSlotCoroutineStart) != nullptr || GetMethod(kSlotCoroutineMain) != nullptr)
        if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
            delayed->CancelCallDelayed(GetInstanceID(), &DelayedStartCall, nullptr, nullptr);
    if (IsAlive(instance))
        SetAudioFilterBypass(true);
}

// Runs the main method, then the start method, through CallMethod, so that one returning an
// enumerator goes on as a coroutine. The flag is set first, which keeps a nested pass from
// starting the behaviour twice. False means that the instance died and the caller must not touch
// the behaviour any more.
bool NovaBehaviour::CallStart(ScriptingObjectPtr instance)
{
    m_DidStart = true;
    if (ScriptingMethodPtr main = GetMethod(kSlotCoroutineMain))
    {
        CallMethod(main, nullptr);
        if (!IsAlive(instance))
            return false;
    }
    if (ScriptingMethodPtr start = GetMethod(kSlotCoroutineStart))
    {
        CallMethod(start, nullptr);
        if (!IsAlive(instance))
            return false;
    }
    return true;
}

// The delayed call made by RegisterWithManager. An update pass may have started the behaviour
// meanwhile, and then this does nothing. The answer of CallStart can be dropped because nothing
// reads the behaviour afterwards.
int NovaBehaviour::DelayedStartCall(Object* object, void*)
{
    NovaBehaviour& behaviour = *static_cast<NovaBehaviour*>(object);
    if (behaviour.m_DidStart || behaviour.IsStateMachineClass())
        return 0;
    ScriptingObjectPtr instance = behaviour.GetInstance();
    if (IsAlive(instance))
        behaviour.CallStart(instance);
    return 0;
}

template<int Slot>
BehaviourListNode& NovaBehaviour::UpdateNodeOf()
{
    if constexpr (Slot == kSlotUpdate)
        return m_UpdateNode;
    else if constexpr (Slot == kSlotFixedUpdate)
        return m_FixedUpdateNode;
    else
        return m_LateUpdateNode;
}

// The full path of an update: starts the behaviour if needed, finds the method, prepares the list
// entry and makes the call. It serves the first pass, the pass after the script instance changed,
// and methods without a direct callee; other passes go through RunStartedUpdates.
template<int Slot>
void NovaBehaviour::RunUpdateMessage()
{
    static_assert(Slot == kSlotUpdate || Slot == kSlotLateUpdate || Slot == kSlotFixedUpdate, "an update slot");
    static_assert(kSlotUpdate < kUpdateSlotCount && kSlotLateUpdate < kUpdateSlotCount && kSlotFixedUpdate < kUpdateSlotCount, "a callee per slot");
    if (IsStateMachineClass())
        return;
    ScriptingObjectPtr instance = GetInstance();
    if (!IsAlive(instance))
        return;
    if (!m_DidStart && !CallStart(instance))
        return;
    // Start may have replaced the instance's script, which forgets the callees; the
    // instance it replaced is no longer alive by then.
    ScriptingMethodPtr callee = m_UpdateCallees[Slot];
    ScriptingMethodPtr method = nullptr;
    // The method is looked up only while no callee is known. If none can be resolved either,
    // callee stays null, the entry is not prepared, and this path runs again in each pass with the
    // general call at the end.
    if (callee == nullptr)
    {
        method = GetMethod(Slot);
        if (method == nullptr)
            return;
        callee = Scripting::ResolveDirectCallee<void>(instance, method);
        m_UpdateCallees[Slot] = callee;
    }
    DebugAssertMsg(callee == nullptr || callee == Scripting::ResolveDirectCallee<void>(instance, GetMethod(Slot)), "an update callee of another instance or script");
    // From the next pass on the list entry calls the typed entry on the instance itself,
    // until the instance changes or the behaviour leaves the list.
    if (callee != nullptr)
        UpdateNodeOf<Slot>().SetEntryRun(&RunStartedUpdates<Slot>, callee, instance);
    // Start may have deactivated the game object, and then the update due in this same pass must
    // not run.
    if (!IsActiveGameObject())
        return;
    // The behaviour's own handle holds the instance for the call: a call that destroys
    // the behaviour leaves that handle to the scope, which lets it go after the call.
    const int32_t instanceID = GetInstanceID();
    ScriptWrapperCallScope hold(instance);
    if (callee != nullptr)
        Scripting::CallDirectCalleeOnHeldTarget<void>(instance, callee, instanceID);
    else
        Scripting::CallWithoutArgumentsOnHeldTarget<void>(instance, method, instanceID);
}

namespace
{
// How far ahead of its call a run of started updates loads an instance.
constexpr size_t kInstanceLoadDistance = 8;
} // namespace

// The entries of a run were set by RunUpdateMessage on a started behaviour, for the
// instance its handle held and the typed entry of the slot's method on it. Whatever would
// make them wrong takes the entry out of the run: the behaviour leaving the list (disabled,
// deactivated, destroyed), its script instance changing, or the runtime letting go of
// every wrapper. So the run reads the entries only, and the instances it calls, which the
// checks of their native objects read: an instance that lost its native object is passed
// over. One frame and one hold scope serve the whole run; the hold lets go of the handle it
// took over from a call that destroyed its own behaviour right after that call.
template<int Slot>
size_t NovaBehaviour::RunStartedUpdates(const BehaviourCallList& list, size_t index, size_t end)
{
    Scripting::DirectCalleeRun calls;
    ScriptWrapperCallScope hold(nullptr);
    for (; index < end; ++index)
    {
        // Fetched again in each round, because a script call may add behaviours and make the list
        // move its storage. The end stays as given, so entries added beyond it wait for another
        // run.
        const BehaviourCallEntry* entries = list.entries.data();
        const BehaviourCallEntry& entry = entries[index];
        // An entry with another run function, or with none, ends the run; the index answered tells
        // the caller where to go on.
        if (entry.run != &RunStartedUpdates<Slot>)
            break;
        if (index + kInstanceLoadDistance < end)
            __builtin_prefetch(entries[index + kInstanceLoadDistance].target);
        // Copied out before the call, since the reference to the entry may not survive it.
        const ScriptingObjectPtr instance = static_cast<ScriptingObjectPtr>(entry.target);
        const ScriptingMethodPtr callee = static_cast<ScriptingMethodPtr>(entry.word);
        const int32_t instanceID = entry.instanceID;
#if NUVRO_DEBUG_ASSERTIONS
        NovaBehaviour& behaviour = *static_cast<NovaBehaviour*>(list.listings[index].behaviour);
        DebugAssertMsg(behaviour.m_DidStart && !behaviour.IsStateMachineClass() && callee == behaviour.m_UpdateCallees[Slot], "a stale update entry");
        DebugAssertMsg(behaviour.GetScriptObjectHandle().Resolve() == instance && behaviour.GetInstanceID() == instanceID, "an update entry of another instance");
        DebugAssertMsg(!IsAlive(instance) || behaviour.IsActiveGameObject(), "an update entry of an inactive behaviour");
#endif
        if (!IsAlive(instance)) [[unlikely]]
            continue;
        hold.BeginCall(instance);
        calls.Call(instance, callee, instanceID);
        hold.EndCall();
    }
    return index;
}

void NovaBehaviour::Update() { RunUpdateMessage<kSlotUpdate>(); }
void NovaBehaviour::FixedUpdate() { RunUpdateMessage<kSlotFixedUpdate>(); }
void NovaBehaviour::LateUpdate() { RunUpdateMessage<kSlotLateUpdate>(); }

// The callees and the list entries belong to the old instance and would call into it after the
// change, so both are dropped before the base takes the new wrapper. Without a run function the
// next pass goes through RunUpdateMessage, which resolves them again.
void NovaBehaviour::SetScriptWrapper(ScriptingObjectPtr wrapper)
{
    for (ScriptingMethodPtr& callee : m_UpdateCallees)
        callee = nullptr;
    for (BehaviourListNode* node : {&m_UpdateNode, &m_FixedUpdateNode, &m_LateUpdateNode})
        node->SetEntryRun(nullptr, nullptr, nullptr);
    Behaviour::SetScriptWrapper(wrapper);
}

bool NovaBehaviour::IsScriptAsset() const
{
    const NovaScriptCache* cache = GetCache();
    return cache != nullptr && cache->IsScriptableObject();
}

void NovaBehaviour::WillDestroyComponent()
{
    // A script that destroys its own object from OnDisable or OnDestroy comes back in here. The
    // flag turns that second round into an error message, so that OnDestroy is not run again
    // inside itself.
    if (m_BeingDestroyed)
    {
        ErrorStringObject("DestroyImmediate should not be called on the same game object when destroying a NovaBehaviour", GetInstanceID());
        return;
    }
    m_BeingDestroyed = true;
    ScriptingObjectPtr instance = GetInstance();
    if (!IsAlive(instance) || !m_DidAwake)
        return;
    // Scriptable objects get their OnDisable here, in the order UnregisterFromManager uses for
    // components. For other behaviours only OnDestroy is left to call.
    if (GetCache()->IsScriptableObject())
    {
        if (ScriptingMethodPtr disable = GetMethod(kSlotOnDisable))
            InvokeNoArgs(disable);
        if (!IsAlive(instance))
            return;
        if (ScriptingMethodPtr disableInternal = GetMethod(kSlotOnDisableInternal))
            InvokeNoArgs(disableInternal);
    }
    if (!IsAlive(instance))
        return;
    if (ScriptingMethodPtr destroy = GetMethod(kSlotOnDestroy))
        InvokeNoArgs(destroy);
}

// Deactivation ends the coroutines, whereas UnregisterFromManager leaves them alone.
void NovaBehaviour::OnDeactivate(int deactivateOperation)
{
    StopAllCoroutines();
    Behaviour::OnDeactivate(deactivateOperation);
}

uint32_t NovaBehaviour::GetSupportedMessagesMask() const
{
    if (!HasLiveInstance())
        return 0;
    uint32_t mask = 0;
    for (const EngineMessage* message : GetEngineMessageList())
    {
        const int32_t wanted = EngineMessage::kSendToScripts | EngineMessage::kInSupportedMessagesMask;
        // The slots of engine messages follow the fixed ones, so message 5 is looked up in slot
        // kFixedMessageSlotCount + 5 and sets bit 0x20. Both option bits must be set, and messages
        // without an index are passed over.
        if ((message->options & wanted) == wanted && message->messageIndex >= 0 && GetMethod(kFixedMessageSlotCount + message->messageIndex) != nullptr)
            mask |= 1u << (message->messageIndex & 31);
    }
    return mask;
}

// Calls the method and, when it gives back an enumerator, starts it as a coroutine. Null covers an
// exception, which is logged here, a refused call, and a method that returned nothing.
Coroutine* NovaBehaviour::CallMethod(ScriptingMethodPtr method, ScriptingObjectPtr argument)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr returned = InvokeMethodChecked(method, argument, &exception);
    if (exception != nullptr)
    {
        Scripting::LogException(exception, GetInstanceID(), nullptr, true);
        return nullptr;
    }
    if (returned == nullptr)
        return nullptr;
    return StartCoroutineIfEnumerator(method, returned);
}

// Calls a method with at most one argument and converts it to the parameter type where that is
// simple. A script exception goes to the caller unlogged; a call that does not fit is logged here
// and answers null with the exception left as it was.
ScriptingObjectPtr NovaBehaviour::InvokeMethodChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument, ScriptingExceptionPtr* exception)
{
    ScriptingObjectPtr instance = GetInstance();
    ScriptMethodCall call(instance, method);
    call.contextInstanceID = GetInstanceID();
    call.logExceptions = false;
    const int count = Scripting::GetMethodParamCount(method);
    // A null argument counts as no argument, so a method with one parameter is refused when null
    // is passed. The other way round is allowed: a method without parameters simply ignores the
    // argument.
    if (count > 0 && (argument == nullptr || count > 1))
    {
        const char* name = Scripting::GetMethodName(method);
        std::string message = FormatString("Failed to call function %s of class %s\n", name, Scripting::GetClassName(GetClass())).c_str();
        if (argument == nullptr)
            message += FormatString("Calling function %s with no parameters but the function requires %d.", name, count).c_str();
        else
            message += FormatString("Calling function %s with 1 parameter but the function requires %d.", name, count).c_str();
        ErrorStringObject(message.c_str(), GetInstanceID());
        return nullptr;
    }
    if (count == 0)
        return call.Invoke(exception);

    const ScriptingTypePtr parameterType = Scripting::GetMethodParamType(method, 0);
    const int parameterKind = Scripting::GetTypeKind(parameterType);
    const ScriptingClassPtr parameterClass = Scripting::GetTypeClassOrElementClass(parameterType);
    const ScriptingClassPtr argumentClass = Scripting::GetObjectClass(argument);
    const int argumentKind = Scripting::GetTypeKind(Scripting::GetClassType(argumentClass));
    bool prepared = true;
    // Equal basic kinds need no conversion, so the boxed value is passed as it is. The range test
    // relies on the basic kinds lying together between boolean and double.
    if (parameterKind >= ScriptRuntime::kTypeBoolean && parameterKind <= ScriptRuntime::kTypeR8 && parameterKind == argumentKind)
        call.AddStruct(Scripting::UnboxObject(argument));
    else if ((parameterKind == ScriptRuntime::kTypeI4 || parameterKind == ScriptRuntime::kTypeR4 || parameterKind == ScriptRuntime::kTypeR8) &&
             (argumentKind == ScriptRuntime::kTypeI4 || argumentKind == ScriptRuntime::kTypeR4 || argumentKind == ScriptRuntime::kTypeR8))
    {
        const void* value = Scripting::UnboxObject(argument);
        // A double holds any 32-bit integer and any float exactly, so it can stand between the
        // three kinds. A float 2.9 for an int parameter becomes 2, and an int 7 for a float
        // parameter becomes 7.0.
        double number = 0;
        if (argumentKind == ScriptRuntime::kTypeI4)
            number = *static_cast<const int32_t*>(value);
        else if (argumentKind == ScriptRuntime::kTypeR4)
            number = *static_cast<const float*>(value);
        else
            number = *static_cast<const double*>(value);
        if (parameterKind == ScriptRuntime::kTypeI4)
            call.AddInt(TruncateToInt32(number));
        else if (parameterKind == ScriptRuntime::kTypeR4)
            call.AddFloat(static_cast<float>(number));
        else
            call.AddDouble(number);
    }
    else if (parameterKind == ScriptRuntime::kTypeString && argumentKind == ScriptRuntime::kTypeString)
        call.AddManagedString(argument);
    else if (parameterKind == ScriptRuntime::kTypeObject)
        call.AddObject(argument);
    else if (parameterKind == ScriptRuntime::kTypeValueType && argumentClass == parameterClass)
        call.AddStruct(Scripting::UnboxObject(argument));
    else if (parameterKind == ScriptRuntime::kTypeClass && ScriptClasses::IsSubclassOf(argumentClass, parameterClass))
        call.AddObject(argument);
    else
        prepared = false;
    // An int passed for a 64-bit integer parameter, for example, matches none of the cases above:
    // the kinds differ and the number conversion covers only int, float and double.
    if (prepared)
        return call.Invoke(exception);

    // Anything else is left to the script side's reflection.
    ScriptingMethodPtr invokeMember = GetCoreModuleHostEntries().setupCoroutineInvokeMember;
    if (invokeMember == nullptr)
    {
        ErrorStringObject(FormatString("Failed to call function %s of class %s\n", Scripting::GetMethodName(method), Scripting::GetClassName(GetClass())).c_str(),
                          GetInstanceID());
        return nullptr;
    }
    ScriptMethodCall member(invokeMember);
    member.contextInstanceID = GetInstanceID();
    member.logExceptions = false;
    member.AddObject(instance);
    member.AddString(Scripting::GetMethodName(method));
    member.AddObject(argument);
    return member.Invoke(exception);
}

// Entry for the message dispatch table, static because the table knows the receiver only as an
// Object. The message index picks both the method slot and the description of the data.
void NovaBehaviour::HandleEngineMessage(Object* receiver, int32_t messageIndex, const void* data)
{
    NovaBehaviour& behaviour = *static_cast<NovaBehaviour*>(receiver);
    ScriptingMethodPtr method = behaviour.GetMethod(kFixedMessageSlotCount + messageIndex);
    ScriptingObjectPtr instance = behaviour.GetInstance();
    if (behaviour.IsStateMachineClass() || !IsAlive(instance) || method == nullptr)
        return;
    const EngineMessage* message = MessageDispatchTable::GetMessage(messageIndex);
    if (message == nullptr)
        return;
    if (!behaviour.GetEnabled() && (message->options & EngineMessage::kEnabledBehavioursOnly))
        return;

    ScriptMethodCall call(instance, method);
    call.contextInstanceID = behaviour.GetInstanceID();
    const TypeRecord* type = message->parameterType;
    // The data are passed only when the message declares a type, there are data, and the method
    // takes a parameter; a script may leave the parameter out and is still called.
    if (type != nullptr && data != nullptr && Scripting::GetMethodParamCount(method) > 0)
    {
        const char* typeName = type->className;
        if (std::strcmp(typeName, "int") == 0)
            call.AddInt(*static_cast<const int32_t*>(data));
        else if (std::strcmp(typeName, "float") == 0)
            call.AddFloat(*static_cast<const float*>(data));
        else if (std::strcmp(typeName, "bool") == 0)
            call.AddBool(*static_cast<const bool*>(data));
        else if (std::strcmp(typeName, "NovaObject") == 0)
        {
            // Here the data point at a script object pointer, not at a native object. A null
            // object fits any parameter; another must be of the expected class or derived from it.
            ScriptingObjectPtr object = *static_cast<const ScriptingObjectPtr*>(data);
            ScriptingClassPtr expected = MessageParameterClass(method, 0);
            ScriptingClassPtr actual = object != nullptr ? Scripting::GetObjectClass(object) : nullptr;
            if (object != nullptr && !ScriptClasses::IsSubclassOf(actual, expected))
            {
                ErrorStringObject(FormatString("%s couldn't be called because the expected parameter %s doesn't match %s.", Scripting::GetMethodName(method),
                                               Scripting::GetClassName(expected), Scripting::GetClassName(actual))
                                      .c_str(),
                                  behaviour.GetInstanceID());
                return;
            }
            call.AddObject(object);
        }
        else if (std::strcmp(typeName, "Collision") == 0)
        {
            // The physics module turns its collision record into the script's Collision.
            IPhysics* physics = GetPhysicsModuleInterface();
            call.AddObject(physics != nullptr ? physics->MakeScriptCollision(data) : nullptr);
        }
        else if (ScriptingMessageArgumentConverter convert = GetScriptingMessageArgumentConverter(type))
            call.AddObject(convert(data));
        else
            call.AddObject(Scripting::GetScriptingWrapper(const_cast<Object*>(static_cast<const Object*>(data))));
    }
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr returned = call.Invoke(&exception);
    // The instance is asked before the behaviour is used again, since the handler may have
    // destroyed it. An enumerator it returned goes on as a coroutine.
    if (exception == nullptr && returned != nullptr && IsAlive(instance))
        behaviour.StartCoroutineIfEnumerator(method, returned);
}

bool NovaBehaviour::CanHandleEngineMessage(Object* receiver, int32_t messageIndex)
{
    const NovaBehaviour& behaviour = *static_cast<const NovaBehaviour*>(receiver);
    return behaviour.HasLiveInstance() && behaviour.GetMethod(kFixedMessageSlotCount + messageIndex) != nullptr;
}

bool IsObjectNovaBehaviour(const Object* object)
{
    return object != nullptr && object->GetInstanceID() != 0 && object->Is<NovaBehaviour>();
}

// Defaults come first, then the script's own Reset, which runs only outside play mode, and loading
// last, so that Awake already sees the reset values.
void ResetNewScriptHost(Object& host, bool load)
{
    host.ResetToDefaults();
    host.Reset();
    if (load)
        host.OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

namespace
{
// A behaviour added for a script class takes that class's script before it loads.
void AssignScriptClassOnAdd(Nuvro::Component& component, const void* scriptClass)
{
    if (component.Is<NovaBehaviour>())
    {
        NovaBehaviour& behaviour = static_cast<NovaBehaviour&>(component);
        behaviour.GetManagedReference().SetScriptByClass(behaviour, const_cast<ScriptingClassPtr>(static_cast<const ScriptRuntime::Class*>(scriptClass)), nullptr);
    }
}

// A clone of a script behaviour takes its source's script (its asset, else its class)
// before the source's data are read into it: a behaviour whose script was given by class
// stores no script asset, so the data alone would leave the clone without an instance.
// A source without a script leaves the clone as the data make it.
void CopyScriptToClone(Object& source, Object& clone)
{
    if (!source.Is<NovaBehaviour>() || !clone.Is<NovaBehaviour>())
        return;
    const SerializableManagedRef& from = static_cast<NovaBehaviour&>(source).GetManagedReference();
    // Nothing to copy when the source has neither an asset nor a class.
    if (from.GetScriptID() == 0 && from.GetScriptClass() == nullptr)
        return;
    NovaBehaviour& behaviour = static_cast<NovaBehaviour&>(clone);
    behaviour.GetManagedReference().CopyScriptFrom(behaviour, from);
}

bool IsLoadedNovaScript(Object* object)
{
    return object->Is<NovaScript>();
}

bool IsNovaScriptClass(const TypeRecord* type)
{
    return type->IsDerivedFrom(NovaScript::GetTypeStatic());
}

bool IsLoadedNovaBehaviour(Object* object)
{
    return object->Is<NovaBehaviour>();
}

// A behaviour produced by a load gets its script instance before any object of the load
// reads its fields, so that a field naming it finds the instance whether it is stored
// before or after the behaviour, or names it back.
void AttachScriptOnLoad(Object* host, int32_t scriptID, Object* script)
{
    if (!host->Is<NovaBehaviour>() || script == nullptr || !script->Is<NovaScript>())
        return;
    NovaBehaviour& behaviour = static_cast<NovaBehaviour&>(*host);
    behaviour.GetManagedReference().AttachScriptForLoad(behaviour, scriptID, static_cast<const NovaScript&>(*script));
}

// Installs the functions through which loading, adding components, cloning and message sending
// reach script behaviours without knowing their class. CleanupNovaBehaviourClass takes these hooks
// out again.
void InitializeNovaBehaviourClass()
{
    PersistentManagerScriptHooks loadHooks;
    loadHooks.isScript = &IsLoadedNovaScript;
    loadHooks.isScriptClass = &IsNovaScriptClass;
    loadHooks.isScriptHost = &IsLoadedNovaBehaviour;
    loadHooks.attachScript = &AttachScriptOnLoad;
    SetPersistentManagerScriptHooks(loadHooks);
    SetComponentScriptClassHook(&AssignScriptClassOnAdd);
    SetCloneScriptInstanceHook(&CopyScriptToClone);
    GetMessageDispatchTable().RegisterScriptHandlers(NovaBehaviour::GetTypeStatic(), &NovaBehaviour::HandleEngineMessage, &NovaBehaviour::CanHandleEngineMessage);
    // Stored skins and behaviours may still carry these fields under their former names.
    RegisterRenamedSerializedField("GUISkin", "customStyles", "m_CustomStyles");
    RegisterRenamedSerializedField("NovaBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    Scripting::SetScriptingMessageSender(&Scripting::SendMessageToGameObject);
    CreateNovaBehaviourPropertyBinding();
    CreateAttributeCache();
}

void CleanupNovaBehaviourClass()
{
    ResetPersistentManagerScriptHooks();
    SetComponentScriptClassHook(nullptr);
    SetCloneScriptInstanceHook(nullptr);
    Scripting::SetScriptingMessageSender(nullptr);
    DestroyNovaBehaviourPropertyBinding();
    DestroyAttributeCache();
    // The method cache is filled on demand by FindMethodCached, so it has no counterpart in the
    // initialization; clearing it when it was never used does nothing.
    ClearMethodNameCache();
}
} // namespace

void RegisterNovaBehaviourClass()
{
    RegisterObjectClass({&NovaBehaviour::s_Type, Behaviour::GetTypeStatic(), "NovaBehaviour", "", "Core", 114, sizeof(NovaBehaviour),
                         &ProduceObjectOfType<NovaBehaviour>, &InitializeNovaBehaviourClass, nullptr, &CleanupNovaBehaviourClass});
}

void DisableNovaBehavioursForShutdown()
{
    // The objects are gathered once and kept as instance IDs, because a pointer would dangle as
    // soon as one OnDisable destroys another behaviour.
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindAllDerivedObjects(NovaBehaviour::GetTypeStatic(), found, false);
    std::vector<int32_t> ids;
    ids.reserve(found.size());
    for (Object* object : found)
        ids.push_back(object->GetInstanceID());
    found.clear();
    // Stable: equal orders keep the order they were found in. Short lists sort in place,
    // without the merge buffer of the library sort.
    constexpr size_t kInPlaceSortLimit = 128;
    if (ids.size() <= kInPlaceSortLimit)
    {
        // An insertion sort that swaps only when the later one belongs strictly before its
        // neighbour, which keeps equal orders in place. 128 behaviours still take this way, 129 go
        // to the library sort.
        for (size_t i = 1; i < ids.size(); ++i)
            for (size_t j = i; j > 0 && CompareExecutionOrder(ids[j], ids[j - 1]); --j)
                std::swap(ids[j], ids[j - 1]);
    }
    else
        std::stable_sort(ids.begin(), ids.end(), &CompareExecutionOrder);
    // A disable may destroy other behaviours: each is looked up again before it runs.
    for (int32_t id : ids)
    {
        Object* object = Object::IDToPointer(id);
        // The ID no longer leads to a behaviour when an earlier disable destroyed it, and it is
        // passed over.
        if (object == nullptr || !object->Is<NovaBehaviour>())
            continue;
        NovaBehaviour& behaviour = static_cast<NovaBehaviour&>(*object);
        if (!behaviour.GetSkipShutdownDisable())
            behaviour.GetManagedReference().DisableBeforeRelease(behaviour);
    }
}
