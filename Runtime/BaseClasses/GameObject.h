#pragma once
// GameObject: a named, layered, tagged holder of an ordered component list whose
// element 0 is its one transform. It keeps its own active flag and a cached
// active-in-hierarchy state, runs the activation pass over its hierarchy and
// delivers engine messages to its components.

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/Utilities/SharedConstString.h"
#include "Runtime/Utilities/dynamic_array.h"

class EngineMessage;
class RuntimeScene;

struct ComponentPair
{
    int32_t typeIndex; // run-time type index of the component's class; kNoComponentType for none
    Nuvro::Component* component;
    // The instance ID a loaded entry named when it did not resolve to a component; the
    // load-time repairs tell an object that cannot be loaded from one that is no component.
    int32_t unresolvedInstanceID = 0;
};
inline constexpr int32_t kNoComponentType = int32_t(0x80000000u);
// The transfer option under which an object's component list and owner link are
// neither written nor read (copying an object into its clone).
inline constexpr int kTransferSkipComponents = 0x4000;
// Meta flags of references inside an object's own hierarchy, which the collection of
// reachable objects follows.
inline constexpr uint32_t kHierarchyReferenceFlags = 0x41;

// How a game object reaches its transform's parent and children. The transform
// module fills it when it starts; until then game objects have no hierarchy.
struct GameObjectHierarchyAccess
{
    const TypeRecord* transformType = nullptr; // the root of the transform class range
    Nuvro::Component* (*getParent)(Nuvro::Component* transform) = nullptr;
    size_t (*getChildCount)(Nuvro::Component* transform) = nullptr;
    Nuvro::Component* (*getChild)(Nuvro::Component* transform, size_t index) = nullptr;
    // The scene that holds the transform's tree, or null.
    RuntimeScene* (*getScene)(Nuvro::Component* transform) = nullptr;
    // Replacement of a transform: the new one takes over the old one's tree links,
    // storage slot, scene membership and pose; once attached, its interests are set up
    // and the replacement announced.
    void (*takeOverTransform)(Nuvro::Component* oldTransform, Nuvro::Component* newTransform) = nullptr;
    void (*finishTransformReplacement)(Nuvro::Component* newTransform) = nullptr;
    // Starts loading what a depth-first walk from the transform reads of the next few
    // game objects of its tree; changes nothing. May be null.
    void (*prefetchWalkAhead)(Nuvro::Component* transform) = nullptr;
};
void SetGameObjectHierarchyAccess(const GameObjectHierarchyAccess& access);
const GameObjectHierarchyAccess& GetGameObjectHierarchyAccess();

class GameObject : public EditorExtension
{
public:
    enum ActivationState : uint32_t
    {
        kActivatingChildren = 1,
        kActivatingComponents = 2,
        kDeactivatingChildren = 4,
        kDeactivatingComponents = 8,
        kPassMask = 0xF,
        kBeingDestroyed = 0x10,
    };
    static constexpr uint8_t kActiveCacheUnknown = 255;

    GameObject(MemLabelId label, int creationMode);
    ~GameObject() override;
    // The component list, which the destructor would only free.
    void* ReleaseBlockForBatchFree(MemLabelId& label) override
    {
        label = m_Component.get_memory_label();
        return m_Component.release_owned_storage();
    }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void OnLoaded(int loadMode) override;
    void ResetToDefaults() override;
    // Load-time repairs of the component list (duplicates, unloadable or foreign
    // entries, owner links, transforms), one logged error per repair.
    void CheckConsistency() override;
    // Leaves exactly one transform at index 0, merging extra ones or adding a missing
    // one; true when exactly one transform was listed.
    bool EnsureSingleTransformFirst();
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    void SetHideFlags(uint32_t flags) override;
    // Stream form: component count and references (left out under kTransferSkipComponents),
    // layer, name, tag, active flag.
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    // Type-tree form (class version 6) of the same fields. Data of version 4 or lower
    // holds the components as (class identifier, reference) pairs.
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;
    // Hands each component reference to the remapper (left out under
    // kTransferSkipComponents); written back, an entry takes the new component and its
    // class's type index, or becomes empty when the new reference is not a component.
    void RemapReferences(RemapTransfer& transfer) override;

    bool IsActive() const { return m_IsActive; }
    bool IsActiveInHierarchy()
    {
        if (m_ActiveCache != kActiveCacheUnknown)
            return m_ActiveCache != 0;
        return ComputeAndCacheActiveInHierarchy();
    }
    // Whether IsActiveInHierarchy answers from its cache, without computing.
    bool IsActiveInHierarchyCached() const { return m_ActiveCache != kActiveCacheUnknown; }
    // Where IsActiveInHierarchy reads first, for a caller that loads it ahead of time.
    const void* GetActiveStateAddress() const { return &m_ActiveCache; }
    // Where the component list lies, for the same.
    const void* GetComponentListAddress() const { return m_Component.data(); }
    // Where the name's text lies, for the same.
    const void* GetNameAddress() const { return m_Name.c_str(); }
    bool ComputeActiveInHierarchy() const;
    void SetActive(bool active);
    void Activate();
    // Told of each game object an activation pass reaches, in the walk's order: Enter
    // before its children, Leave after them and after its components' calls, Refused
    // (and neither of the others) for one already in a pass, which the walk does not go
    // into, before the error about it goes out.
    class ActivationWalkObserver
    {
    public:
        virtual void Enter(GameObject& gameObject) = 0;
        virtual void Leave(GameObject& gameObject) = 0;
        virtual void Refused(GameObject& gameObject) = 0;

    protected:
        ~ActivationWalkObserver() = default;
    };
    void Deactivate(int deactivateOperation, ActivationWalkObserver* observer = nullptr);
    void RunActivationPass(int deactivateOperation, ActivationWalkObserver* observer = nullptr);
    void RefreshActivationAfterReparent();
    uint32_t GetActivationState() const { return m_ActivationState; }
    bool IsInActiveList() const { return m_ActiveListNode.IsInList(); }

    size_t GetComponentCount() const { return m_Component.size(); }
    Nuvro::Component* GetComponentAt(size_t index) const { return m_Component[index].component; }
    int32_t GetComponentTypeIndexAt(size_t index) const { return m_Component[index].typeIndex; }
    int GetComponentIndex(const Nuvro::Component* component) const;
    Nuvro::Component* QueryComponentByType(const TypeRecord* type) const;
    Nuvro::Component* QueryComponentExactType(const TypeRecord* type) const;
    template<typename T>
    T* QueryComponent() const { return static_cast<T*>(QueryComponentByType(T::GetTypeStatic())); }
    Nuvro::Component* GetTransformComponent() const;

    void AppendComponent(Nuvro::Component* component);
    void InsertComponentFirst(Nuvro::Component* component);
    void AttachComponentNoNotify(Nuvro::Component* component);
    // Makes room for `count` components, for a caller that attaches them one by one.
    void ReserveComponents(size_t count) { m_Component.reserve(count); }
    // Puts a new transform-range component in the place of element 0 in every structure
    // and destroys the old transform.
    void ReplaceTransform(Nuvro::Component* newTransform);
    void RemoveComponentAt(size_t index);
    void FinishComponentAttach(Nuvro::Component* component);

    uint32_t GetSupportedMessagesMask() const { return m_SupportedMessages; }
    void UpdateSupportedMessages();
    bool WillHandleMessage(const EngineMessage& message, const void* data) const;
    void SendMessageToComponents(const EngineMessage& message, const void* data);

    uint32_t GetLayer() const { return m_Layer; }
    void SetLayer(uint32_t layer);
    uint16_t GetTag() const { return m_Tag; }
    // Stores the tag only; the active lists see it at the next membership refresh.
    void SetTagInternal(uint16_t tag) { m_Tag = tag; }

    // The handle of the scene holding the transform; else the active scene's; else -1.
    int32_t GetSceneHandle() const;

    void WillDestroyGameObject();
    // The same without noting the structure change it makes, for a caller that notes the
    // changes of many game objects at once before any code but theirs runs: the note is a
    // locked addition, which waits for every store before it.
    void WillDestroyGameObjectUnnoted();
    // Sets the being-destroyed state alone, before the will-destroy messages go out.
    void MarkBeingDestroyed() { SetActivationState(m_ActivationState | kBeingDestroyed); }
    // Takes the mark back, before any other code saw it, from a game object whose
    // will-destroy step is to run again in a later walk.
    void ClearBeingDestroyed() { SetActivationState(m_ActivationState & ~uint32_t(kBeingDestroyed)); }
    // False when no game object can be in the middle of its activation: no activation
    // pass is under way. Lets a caller skip a walk that looks for one.
    static bool IsActivationPassRunning();
    // False when no live game object holds the being-destroyed state.
    static bool IsAnyBeingDestroyed();
    void CopySettingsFrom(const GameObject& source);

private:
    friend struct ActivationPass;
    void ReadComponentsWithTypeTree(CheckedReadTransfer& transfer);
    void RefreshActiveListMembership();
    // Active on its own: set active and not stored in an asset, whose game objects are never
    // active in hierarchy.
    bool IsActiveSelf() const { return m_IsActive && !IsPersistent(); }
    // The walk up the parents behind IsActiveInHierarchy, once the cached state is unknown.
    bool ComputeAndCacheActiveInHierarchy();
    // The same for a caller that has looked up the game object's transform.
    bool ComputeAndCacheActiveInHierarchy(Nuvro::Component* transform);
    // Every change of the activation state goes through here, so that the count of game
    // objects in the being-destroyed state stays exact.
    void SetActivationState(uint32_t state);

    dynamic_array<ComponentPair> m_Component;
    uint32_t m_Layer = 0;
    uint16_t m_Tag = 0;
    bool m_IsActive = false;
    uint8_t m_ActiveCache = kActiveCacheUnknown;
    uint32_t m_ActivationState = 0;
    uint32_t m_SupportedMessages = 0;
    SharedConstString m_Name;
    ListNode<GameObject> m_ActiveListNode;
};

// Sends the message to one component when its class handles it.
void SendMessageToSingleComponent(Nuvro::Component* component, const EngineMessage& message, const void* data);

// The game objects active in hierarchy, tagged ones and untagged ones, each in
// order of activation. Null until the GameObject class has been initialised.
struct ActiveGameObjectLists
{
    List<GameObject> tagged;
    List<GameObject> untagged;
};
ActiveGameObjectLists* GetActiveGameObjectLists();

// The engine messages game objects send themselves.
const EngineMessage& GetLayersChangedMessage();
const EngineMessage& GetDidAddComponentMessage();
const EngineMessage& GetDidRemoveComponentMessage();

// Registers GameObject, Nuvro::Component, Behaviour and the transform classes with the
// type registry and defines their messages (before the message table numbers them).
void RegisterGameObjectClasses();
// Removes the message definitions again, the transforms' too (engine shutdown and tests).
void UnregisterGameObjectMessages();
