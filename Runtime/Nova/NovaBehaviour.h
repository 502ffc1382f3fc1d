#pragma once
// NovaBehaviour: the native component that hosts one script instance. On a game object
// the player loop drives the script's lifecycle through it (Awake, OnEnable, a deferred
// Start, Update, FixedUpdate, LateUpdate, OnDisable, OnDestroy), engine messages reach
// the script's methods through it and its coroutines hang off it. Without a game object
// it hosts a scriptable object: only Awake, OnEnable, OnDisable and OnDestroy apply.
//
// Script calls may destroy this object (the script destroys its own game object): every
// step after a call first checks that the script instance still has its native object,
// reading only the instance pointer it kept, and stops otherwise. The instance itself
// outlives the call until the next collection.

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/Nova/SerializableManagedRef.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

struct Coroutine;
struct NovaScriptCache;
class AudioCustomFilter;
namespace FMOD
{
class DSP;
}

// The immediate-mode GUI's record of one behaviour: made on the first request, freed
// with the behaviour. What the fields mean is the GUI module's; a new record holds two
// zero words, a zero, two -1s, a zero, an empty array and a zero word.
struct BehaviourGUIState
{
    uint64_t words[2] = {0, 0};
    int32_t first = 0;
    int32_t ids[2] = {-1, -1};
    int32_t last = 0;
    dynamic_array<void*> entries{kMemDynamicArray};
    uint64_t tail = 0;
};

class NovaBehaviour : public Behaviour, public IManagedObjectHost
{
public:
    NovaBehaviour(MemLabelId label, int creationMode);
    ~NovaBehaviour() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    // Object
    void CleanupBeforeDestroy() override;
    // Every change of the script instance passes here: it forgets the update calls
    // resolved for the instance it had.
    void SetScriptWrapper(ScriptingObjectPtr wrapper) override;
    void OnLoaded(int loadMode) override;
    void Reset() override;
    bool QueryFlag8() const override { return true; }
    bool QueryFlag16() const override { return true; }
    const char* GetName() const override;
    void SetName(const char* name) override;
    // The Behaviour part, "m_Script", "m_Name", then the script instance's fields.
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;
    void RemapReferences(RemapTransfer& transfer) override;

    // Component and Behaviour
    uint32_t GetSupportedMessagesMask() const override;
    void WillDestroyComponent() override;
    void OnDeactivate(int deactivateOperation) override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    // IManagedObjectHost
    SerializableManagedRef& GetManagedReference() override { return m_Reference; }
    const SerializableManagedRef& GetManagedReference() const override { return m_Reference; }
    void ReleaseManagedObject() override;

    // The script instance, null without one or once it lost its native object.
    ScriptingObjectPtr GetInstance() const { return m_Reference.GetInstance(*this); }
    bool HasLiveInstance() const;
    ScriptingClassPtr GetClass() const { return m_Reference.GetScriptClass(); }
    NovaScriptCache* GetCache() const { return m_Reference.GetCache(); }
    ScriptingMethodPtr GetMethod(int slot) const;
    bool IsStateMachineClass() const;
    // True when the script is of an asset kind (a scriptable object), not a component.
    bool IsScriptAsset() const;
    bool DidAwake() const { return m_DidAwake; }
    bool DidStart() const { return m_DidStart; }
    // A behaviour whose shutdown-skip byte is set is passed over by the engine
    // clean-up's disable.
    bool GetSkipShutdownDisable() const { return m_SkipShutdownDisable; }
    void SetSkipShutdownDisable(bool skip) { m_SkipShutdownDisable = skip; }

    // Calls the method on the instance with the argument (null for none), logging an
    // exception; a returned enumerator runs as a coroutine, whose record is answered
    // while it waits.
    Coroutine* CallMethod(ScriptingMethodPtr method, ScriptingObjectPtr argument);
    // The call of CallMethod without its logging: the argument is fitted to the
    // method's one parameter; the exception lands in *exception.
    ScriptingObjectPtr InvokeMethodChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument, ScriptingExceptionPtr* exception);
    // Calls the parameterless method on the instance, logging an exception against
    // this behaviour; true when nothing was thrown.
    bool InvokeNoArgs(ScriptingMethodPtr method);
    // Finds a parameterless method of that name (instance or static, bases included)
    // and calls it; false when there is none.
    bool CallMethodByName(const char* name);

    // Engine messages, the class-wide script handler of the NovaBehaviour type. The
    // data points at the message's value: an int32, float or bool for those types,
    // a script object for "NovaObject", the native object for other types.
    static void HandleEngineMessage(Object* receiver, int32_t messageIndex, const void* data);
    static bool CanHandleEngineMessage(Object* receiver, int32_t messageIndex);

    // Coroutines (NovaCoroutine.cpp).
    bool StartCoroutineInternal(ScriptingObjectPtr enumerator, ScriptingMethodPtr startMethod, Coroutine** record);
    Coroutine* StartCoroutineIfEnumerator(ScriptingMethodPtr method, ScriptingObjectPtr returned);
    Coroutine* StartCoroutineByName(const char* name, ScriptingObjectPtr argument);
    ScriptingObjectPtr StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator);
    void StopCoroutineByName(const char* name);
    void StopCoroutineByEnumerator(ScriptingObjectPtr enumerator);
    void StopCoroutineByRecord(Coroutine* record);
    void StopAllCoroutines();
    size_t GetCoroutineCount() const { return m_Coroutines.size(); }

    // The deferred start scheduled at registration (callback of the delayed-call manager).
    static int DelayedStartCall(Object* object, void* userData);

    // Engine bridges (NovaBehaviourBridges.cpp). Each bridge runs Start (and Main)
    // first when the deferred start was not due yet, and skips a behaviour whose
    // instance is gone.
    bool GetUseGUILayout() const { return m_UseGUILayout; }
    void SetUseGUILayout(bool value) { m_UseGUILayout = value; }
    int32_t GetGUIDisplayMask() const { return m_GUIDisplayMask; }
    // The image-effect entry of the OnRenderImage method: kind 0 opaque, 2 after
    // scale, 1 any other; whether it transforms to LDR. Cameras match entries by
    // behaviour and callback.
    struct ImageFilterEntry
    {
        NovaBehaviour* behaviour;
        void (*callback)(NovaBehaviour& behaviour, Object* source, Object* destination);
        bool transformsToLDR;
        int32_t kind;
    };
    ImageFilterEntry GetImageFilterEntry() const;
    // Hands the entry to the camera of the game object, when the script has
    // OnRenderImage and there is a camera.
    void AddImageEffect();
    // OnRenderImage with the script wrappers of the two render textures.
    static void RenderImageCallback(NovaBehaviour& behaviour, Object* source, Object* destination);
    // Start first, then OnRenderObject when the game object is active.
    void RenderObject();
    // OnGUI through the immediate-mode GUI module for the current event; false without
    // the module, a live instance or OnGUI. a, b and c are the module's own values. The
    // module's walk over its list of script behaviours calls it through the vtable.
    virtual bool DoGUI(int32_t a, int32_t b, int32_t c);
    BehaviourGUIState& GetGUIState();
    // The DSP of the behaviour's custom audio filter, which is made when the script has
    // OnAudioFilterRead and the game object is active; null without the audio module.
    FMOD::DSP* GetOrCreateAudioFilterDSP();
    // Only what exists: never makes a filter or a DSP.
    FMOD::DSP* GetAudioFilterDSP() const;
    void SetAudioFilterBypass(bool bypass);
    // The audio filter's read of one block: OnAudioFilterRead with the block's samples
    // and the channel count, an exception logged against this behaviour. True when the
    // method ran without an exception, so the caller takes the samples back; false
    // without a live instance or OnAudioFilterRead. Runs on the audio mixer thread,
    // attached to the script runtime by the caller.
    bool CallAudioFilterRead(ScriptingArrayPtr data, int32_t channels);

private:
    friend struct Coroutine;

    // Slot is kSlotUpdate, kSlotLateUpdate or kSlotFixedUpdate.
    template<int Slot>
    void RunUpdateMessage();
    // The slot's updates, once Start ran and the method has a typed entry on the
    // instance: the run the behaviour's list entry makes, with the callee and the
    // instance as its words.
    template<int Slot>
    static size_t RunStartedUpdates(const BehaviourCallList& list, size_t index, size_t end);
    template<int Slot>
    BehaviourListNode& UpdateNodeOf();
    // Main then Start, once; false when the instance died meanwhile.
    bool CallStart(ScriptingObjectPtr instance);
    void CallAwake(ScriptingObjectPtr instance);
    void RegisterUpdateMethods();
    void RegisterBridges();
    void RemoveImageEffect();
    // Start (and Main) before a bridge's first call; false when the instance died.
    bool StartBeforeBridge(ScriptingObjectPtr instance);
    void UnlinkListNodes();
    bool IsActiveGameObject();

    // What an update message reads comes first, so that it shares the cache lines of the
    // object's own fields, which the behaviour managers load ahead of the call.
    ManagedNovaBehaviourRef m_Reference;
    bool m_DidAwake = false;
    bool m_DidStart = false;
    bool m_UseGUILayout = true;
    bool m_BeingDestroyed = false;
    bool m_SkipShutdownDisable = false;
    // Per update slot, the typed entry of the slot's method on the instance, resolved at
    // the slot's first call for that instance; null before, and where the method is
    // called the general way.
    static constexpr int kUpdateSlotCount = 3;
    ScriptingMethodPtr m_UpdateCallees[kUpdateSlotCount] = {};
    int32_t m_GUIDisplayMask = 1;
    core::string m_Name;
    List<Coroutine> m_Coroutines;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    ListNode<Behaviour> m_GUINode;
    ListNode<Behaviour> m_RenderObjectNode;
    BehaviourGUIState* m_GUIState = nullptr;
    AudioCustomFilter* m_AudioCustomFilter = nullptr;
};

// The engine clean-up's disable of the script behaviours still alive after the scenes
// went: in ascending execution order (ties in the order they were found), every one that
// still exists and is not skipped runs its script's "OnDisable" and "OnDisableINTERNAL"
// where its script calls for them before release.
void DisableNovaBehavioursForShutdown();

// What the bridges reach of cameras and of the render manager, which this module does
// not link: the module that joins both installs the entries, and an empty entry does
// nothing. ResetNovaBehaviourRenderHooks restores the empty set (tests).
struct NovaBehaviourRenderHooks
{
    // Appends the node to the render manager's OnRenderObject list.
    void (*addOnRenderObject)(ListNode<Behaviour>& node) = nullptr;
    // The image-effect lists of the game object's camera; nothing without one.
    void (*addImageFilter)(GameObject& gameObject, const NovaBehaviour::ImageFilterEntry& entry) = nullptr;
    void (*removeImageFilter)(GameObject& gameObject, const NovaBehaviour::ImageFilterEntry& entry) = nullptr;
};
NovaBehaviourRenderHooks& GetNovaBehaviourRenderHooks();
void ResetNovaBehaviourRenderHooks();

// True for an object of the NovaBehaviour type range.
bool IsObjectNovaBehaviour(const Object* object);
// A scriptable object's new host: defaults, reset, and with load set its load as made
// from code.
void ResetNewScriptHost(Object& host, bool load);

// The method of that name on the class (instance methods, bases included), found once
// per (class, name) and kept, a miss included, until the cache is emptied.
ScriptingMethodPtr FindMethodCached(ScriptingClassPtr klass, const char* name);
void ClearMethodNameCache();

void RegisterNovaBehaviourClass();
// The animation binding of "m_Enabled", made when the NovaBehaviour class is
// registered with the animation module present.
void CreateNovaBehaviourPropertyBinding();
void DestroyNovaBehaviourPropertyBinding();
namespace KolvexAnimation
{
class IGenericBinding;
}
const KolvexAnimation::IGenericBinding* GetNovaBehaviourPropertyBinding();
