/*
 * Implements the game object: an ordered list of components with a layer, tag, name and active
 * flag, and the code that stores, activates, messages and takes down that set. The hierarchy is
 * reached only through a table of function pointers, so parents and children are found from the
 * transform component. Changing the active flag runs a pass down the hierarchy that refreshes each
 * visited object's cached active state, deactivates components on the spot and queues newly active
 * ones until the walk ends. Stream reads only fill the fields and the list; OnLoaded then rebuilds
 * the message mask and the active-list membership. Attaching or removing a component also notes a
 * structure change.
 */
#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/BaseClasses/AwakeQueue.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/StructureChangeCount.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"

#include <atomic>
#include <cstring>
#include <string>

TypeRecord GameObject::s_Type;

namespace
{
// The users in this file test an entry for null before relying on it, so with an empty table a
// game object simply acts as one without transform, parent or children.
GameObjectHierarchyAccess s_HierarchyAccess;
// Null until the lists are created and again after they are destroyed; membership refreshes do
// nothing in that time.
ActiveGameObjectLists* s_ActiveLists = nullptr;
// Activation passes on the stack, and live game objects in the being-destroyed state.
// Both return to zero by themselves; atomics only because a loading thread may make or
// free game objects. Those are never in the being-destroyed state, which only the main
// thread's destroy sets and clears, so that count is changed with a relaxed load and store
// (plain moves, still defined for a reader on another thread): a locked addition would
// stall on every game object a hierarchy destroy marks and frees.
std::atomic<int32_t> s_ActivationPassDepth{0};
std::atomic<int32_t> s_BeingDestroyedCount{0};

// The parent of the transform and that parent's game object, or null.
Nuvro::Component* ParentTransformOf(Nuvro::Component* transform, GameObject** parentObject)
{
    if (transform == nullptr || s_HierarchyAccess.getParent == nullptr)
        return nullptr;
    Nuvro::Component* parent = s_HierarchyAccess.getParent(transform);
    // A parent transform that is not attached to a game object counts as no parent, so the child
    // is treated as a root. The out parameter is written only when a parent is returned.
    if (parent == nullptr || parent->GetGameObject() == nullptr)
        return nullptr;
    *parentObject = parent->GetGameObject();
    return parent;
}

Nuvro::Component* ParentGameObjectTransform(const GameObject& gameObject, GameObject** parentObject)
{
    return ParentTransformOf(gameObject.GetTransformComponent(), parentObject);
}
} // namespace

void SetGameObjectHierarchyAccess(const GameObjectHierarchyAccess& access)
{
    // The table is copied, so the caller's own copy need not outlive this call.
    s_HierarchyAccess = access;
}

const GameObjectHierarchyAccess& GetGameObjectHierarchyAccess()
{
    return s_HierarchyAccess;
}

ActiveGameObjectLists* GetActiveGameObjectLists()
{
    return s_ActiveLists;
}

void CreateActiveGameObjectLists()
{
    if (s_ActiveLists == nullptr)
        s_ActiveLists = NuvroNew<ActiveGameObjectLists>(kMemBaseObject);
}

void DestroyActiveGameObjectLists()
{
    NuvroDelete(s_ActiveLists, kMemBaseObject);
    // Clearing the pointer lets the lists be created again and keeps membership refreshes from
    // pushing nodes into freed lists.
    s_ActiveLists = nullptr;
}

GameObject::GameObject(MemLabelId label, int creationMode)
    : EditorExtension(label, creationMode), m_Component(label), m_ActiveListNode(this)
{
}

GameObject::~GameObject()
{
    // Goes through the setter so that an object freed while marked as being destroyed also takes
    // its one off the shared count.
    SetActivationState(0);
    // The list node lives inside this object, so it has to be unlinked before the memory goes or
    // the list would keep a dangling link.
    m_ActiveListNode.RemoveFromList();
}

// Replaces the whole state instead of merging bits, and keeps the being-destroyed count in step.
// State changes must come through here, since a direct write to the field would leave that count
// off for good.
void GameObject::SetActivationState(uint32_t state)
{
    const int32_t was = (m_ActivationState & kBeingDestroyed) != 0 ? 1 : 0;
    const int32_t now = (state & kBeingDestroyed) != 0 ? 1 : 0;
    // Only a flip of the being-destroyed bit moves the count. With a count of 2, clearing the bit
    // gives was 1 and now 0, so 2 + 0 - 1 stores 1; setting a bit that is already set stores
    // nothing.
    if (was != now)
        s_BeingDestroyedCount.store(s_BeingDestroyedCount.load(std::memory_order_relaxed) + now - was, std::memory_order_relaxed);
    m_ActivationState = state;
}

bool GameObject::IsActivationPassRunning()
{
    return s_ActivationPassDepth.load(std::memory_order_relaxed) != 0;
}

bool GameObject::IsAnyBeingDestroyed()
{
    return s_BeingDestroyedCount.load(std::memory_order_relaxed) != 0;
}

// Touches the layer and tag alone; the name, active flag and component list stay as they are.
void GameObject::ResetToDefaults()
{
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetName(const char* name)
{
    m_Name.Assign(name, GetMemoryLabel());
}

namespace
{
// An entry that resolves to nothing, or to an object that is not a component, is kept
// empty with the instance ID it named, for the load-time repairs to report.
ComponentPair ResolvedComponentPair(int32_t instanceID, int transferOptions)
{
    Object* object = pptr_detail::DereferenceRead(instanceID, transferOptions);
    // The type is tested before the cast because a stored ID may name an object of another kind.
    // An empty entry gets type index 0, which means nothing by itself: the searches and dispatch
    // loops check the component pointer before they trust the index.
    Nuvro::Component* component = object != nullptr && object->Is<Nuvro::Component>() ? static_cast<Nuvro::Component*>(object) : nullptr;
    if (component == nullptr)
        return ComponentPair{0, nullptr, instanceID};
    return ComponentPair{int32_t(component->GetRuntimeTypeIndex()), component};
}
} // namespace

// The field order here is the stored format: components, layer, name, tag, active flag.
// ReadFromStream and BuildTypeTree follow the same order and the same skip option, so a change to
// one has to be made in all three.
void GameObject::WriteToStream(StreamWriteTransfer& transfer)
{
    EditorExtension::WriteToStream(transfer);
    if ((transfer.GetOptions() & kTransferSkipComponents) == 0)
    {
        // Empty entries are counted and written as ID 0, so the other components keep their
        // positions in the list.
        transfer.WriteCount(int32_t(m_Component.size()));
        for (size_t i = 0; i < m_Component.size(); ++i)
            pptr_detail::TransferStreamWrite(m_Component[i].component != nullptr ? m_Component[i].component->GetInstanceID() : 0, transfer);
    }
    transfer.Write<uint32_t>(m_Layer);
    transfer.WriteString(m_Name.c_str(), std::strlen(m_Name.c_str()));
    transfer.Write<uint16_t>(m_Tag);
    transfer.Write<uint8_t>(m_IsActive ? 1 : 0);
    // The two-byte tag and the one-byte flag leave an odd three bytes, so padding follows; the
    // reader aligns at the same point to stay in step.
    transfer.Align();
}

void GameObject::ReadFromStream(StreamReadTransfer& transfer)
{
    EditorExtension::ReadFromStream(transfer);
    if ((transfer.GetOptions() & kTransferSkipComponents) == 0)
    {
        // Each reference takes 12 bytes: a count the stream cannot hold fails unread.
        int32_t count = 0;
        // The return comes before the list is cleared, so after a bad count the old components,
        // layer, name, tag and active flag are all still in place.
        if (!transfer.ReadCount(count, 12))
            return;
        m_Component.clear();
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t instanceID = pptr_detail::TransferStreamRead(transfer);
            // Only the list entry is made here. The component's link back to this game object is
            // not set by reading.
            m_Component.push_back(ResolvedComponentPair(instanceID, transfer.GetOptions()));
        }
    }
    m_Layer = transfer.Read<uint32_t>();
    std::string name;
    // A name that cannot be read leaves the present one unchanged.
    if (transfer.ReadString(name))
        m_Name.Assign(name.c_str(), kMemString);
    m_Tag = transfer.Read<uint16_t>();
    m_IsActive = transfer.Read<uint8_t>() != 0;
    transfer.Align();
}

void GameObject::BuildTypeTree(TypeTreeTransfer& transfer)
{
    EditorExtension::BuildTypeTree(transfer);
    // This is the same version number ReadWithTypeTree declares; the two have to be raised
    // together when the layout changes.
    transfer.SetVersion(6);
    if ((transfer.GetOptions() & kTransferSkipComponents) == 0)
    {
        transfer.BeginField("m_Component", "vector", nullptr, kHierarchyReferenceFlags);
        transfer.BeginArray("Array", "Array", nullptr, kHierarchyReferenceFlags);
        transfer.BeginField("data", "ComponentPair", nullptr, kHierarchyReferenceFlags);
        pptr_detail::TransferTypeTree(Nuvro::Component::GetTypeStatic(), "component", nullptr, kHierarchyReferenceFlags, transfer);
        transfer.EndField();
        transfer.EndArray();
        transfer.EndField();
    }
    transfer.TransferBasic("m_Layer", "unsigned int", &m_Layer, 4);
    transfer.TransferString("m_Name", &m_Name);
    transfer.TransferBasic("m_Tag", "UInt16", &m_Tag, 2);
    transfer.TransferBasic("m_IsActive", "bool", &m_IsActive, 1);
}


void GameObject::ReadComponentsWithTypeTree(CheckedReadTransfer& transfer)
{
    // Data stored at version 4 or below holds each entry as a pair of class ID and reference,
    // named "first" and "second"; later data holds a single reference named "component".
    const bool pairs = transfer.IsStoredVersionAtMost(4);
    // Without a stored component field the list this object already has is kept.
    if (transfer.BeginField("m_Component", "vector", nullptr, true) <= 0)
        return;
    int32_t count = 0;
    if (transfer.BeginArray("Array", "Array", count))
    {
        // Entries are gathered in a temporary list and replace m_Component only if the reader
        // stayed in bounds, so a truncated stream cannot leave a half-read list behind.
        dynamic_array<ComponentPair> components(kMemTempAlloc);
        for (int32_t i = 0; i < count && !transfer.GetCachedReader().IsOutOfBounds(); ++i)
        {
            int32_t instanceID = 0;
            if (transfer.BeginField("data", pairs ? "pair" : "ComponentPair", nullptr, true) <= 0)
                continue;
            if (pairs)
            {
                int32_t classID = 0;
                // The class ID is read and then dropped: the type index in the entry comes from
                // the object the reference resolves to.
                transfer.TransferBasic(classID, "first", "int");
                instanceID = pptr_detail::TransferCheckedRead(0, Nuvro::Component::GetTypeStatic(), "second", transfer);
            }
            else
                instanceID = pptr_detail::TransferCheckedRead(0, Nuvro::Component::GetTypeStatic(), "component", transfer);
            transfer.EndField();
            const ComponentPair entry = ResolvedComponentPair(instanceID, transfer.GetOptions());
            // The old pairs drop empty entries; the current form keeps them for the load-time repairs.
            if (entry.component == nullptr && pairs)
                continue;
            components.push_back(entry);
        }
        transfer.EndArray();
        if (!transfer.GetCachedReader().IsOutOfBounds())
            m_Component = components;
    }
    transfer.EndField();
}

void GameObject::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    EditorExtension::ReadWithTypeTree(transfer);
    transfer.SetVersion(6);
    if ((transfer.GetOptions() & kTransferSkipComponents) == 0)
        ReadComponentsWithTypeTree(transfer);
    transfer.TransferBasic(m_Layer, "m_Layer", "unsigned int");
    // Starts from the current name and is assigned back only if the field was really read.
    core::string name(m_Name.c_str());
    transfer.TransferString(name, "m_Name");
    if (transfer.DidReadLastField())
        m_Name.Assign(name.c_str(), kMemString);
    transfer.TransferBasic(m_Tag, "m_Tag", "UInt16");
    // Goes through a byte preset with the current flag, so a transfer that leaves the byte alone
    // also leaves the flag alone.
    uint8_t active = m_IsActive ? 1 : 0;
    transfer.TransferBasic(active, "m_IsActive", "bool");
    m_IsActive = active != 0;
}

// Passes the flags on to the attached components; those attached later take them in
// FinishComponentAttach.
void GameObject::SetHideFlags(uint32_t flags)
{
    Object::SetHideFlags(flags);
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component != nullptr)
            m_Component[i].component->SetHideFlags(flags);
}

Nuvro::Component* GameObject::GetTransformComponent() const
{
    return s_HierarchyAccess.transformType != nullptr ? QueryComponentByType(s_HierarchyAccess.transformType) : nullptr;
}

bool GameObject::ComputeAndCacheActiveInHierarchy()
{
    // The transform is needed only to ask the parent, and an object that is itself switched off is
    // inactive whatever its parent says, so the search is skipped for it.
    return ComputeAndCacheActiveInHierarchy(IsActiveSelf() ? GetTransformComponent() : nullptr);
}

// Takes the transform as an argument so that an activation pass, which needs it for the walk too,
// searches the component list once.
bool GameObject::ComputeAndCacheActiveInHierarchy(Nuvro::Component* transform)
{
    const bool active = IsActiveSelf();
    // The object's own flag is the answer for a root. A parent can only turn it off: own flag on
    // under an inactive parent gives 1 here and 0 two steps later.
    m_ActiveCache = active ? 1 : 0;
    GameObject* parentObject = nullptr;
    if (active && ParentTransformOf(transform, &parentObject) != nullptr)
        m_ActiveCache = parentObject->IsActiveInHierarchy() ? 1 : 0;
    return m_ActiveCache != 0;
}

// Works from the stored flags alone, neither reading nor writing the caches. It climbs until it
// meets a flag that is off or runs out of parents: for an active child under an inactive parent it
// stops at the parent with false, whatever stands above.
bool GameObject::ComputeActiveInHierarchy() const
{
    const GameObject* level = this;
    for (;;)
    {
        GameObject* parentObject = nullptr;
        if (ParentGameObjectTransform(*level, &parentObject) == nullptr)
            return level->m_IsActive;
        if (!level->m_IsActive)
            return false;
        level = parentObject;
    }
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(kDefaultDeactivate);
}

void GameObject::Activate()
{
    if (IsActiveInHierarchy())
        return;
    // Refused before the flag is touched, so an object being destroyed keeps its inactive flag and
    // no component is awakened during the teardown.
    if (m_ActivationState & kBeingDestroyed)
    {
        ErrorStringObject("GameObjects can not be made active when they are being destroyed.", GetInstanceID());
        return;
    }
    // The flag must be set before the pass, which works out the new state from it. Under an
    // inactive parent the pass then finds the object still inactive, and the flag takes effect
    // once the parent is activated.
    m_IsActive = true;
    RunActivationPass(kDefaultDeactivate);
}

void GameObject::Deactivate(int deactivateOperation, ActivationWalkObserver* observer)
{
    // An object already inactive in the hierarchy has only its own flag cleared: no pass runs, no
    // component is called and the observer hears nothing.
    if (IsActiveInHierarchy())
    {
        m_IsActive = false;
        RunActivationPass(deactivateOperation, observer);
    }
    else
        m_IsActive = false;
}

// Components of game objects that became active wait in the awake queue until the
// whole walk is done, then get OnLoaded with the activation load mode in bucket order.
struct ActivationPass
{
    ActivationPass(int operation, GameObject::ActivationWalkObserver* walkObserver) : deactivateOperation(operation), observer(walkObserver) {}

    // Handles one game object and then, by recursion, its children. The order is fixed: refresh
    // this object's state, walk the children, then treat its own components, so on deactivation a
    // child's components are told before those of its parent.
    void Propagate(GameObject& gameObject)
    {
        // A component callback can start another pass that reaches an object this one is still
        // working on. Refusing it here keeps the outer pass's state and loops from being overrun.
        if (gameObject.m_ActivationState & GameObject::kPassMask)
        {
            // Told first: a log listener is code the observer may have to stop before it runs.
            if (observer != nullptr)
                observer->Refused(gameObject);
            ErrorStringObject("GameObject is already being activated or deactivated.", gameObject.GetInstanceID());
            return;
        }
        if (observer != nullptr)
            observer->Enter(gameObject);
        // Looked up once, for the state below and for the walk.
        Nuvro::Component* transform = gameObject.GetTransformComponent();
        // Decides whether the components are touched. Cached 1 and now 0 is a change; cached 0 and
        // still 0 is not, though the children are walked either way. An unknown cache counts as a
        // change, so a first pass handles the components.
        bool changed = true;
        const bool wasKnown = gameObject.m_ActiveCache != GameObject::kActiveCacheUnknown;
        const bool wasActive = wasKnown && gameObject.m_ActiveCache != 0;
        // Has to come before the children are visited, because each child asks its parent object
        // whether it is active.
        const bool nowActive = gameObject.ComputeAndCacheActiveInHierarchy(transform);
        if (wasKnown)
            changed = wasActive != nowActive;
        gameObject.SetActivationState(nowActive ? GameObject::kActivatingChildren : GameObject::kDeactivatingChildren);

        const GameObjectHierarchyAccess& access = s_HierarchyAccess;
        // Only a destroy walks the hierarchy cold, and walks it again after this pass to
        // delete it: the other passes leave the loads to the walk itself.
        if (deactivateOperation == kWillDestroyGameObjectDeactivate && transform != nullptr && access.prefetchWalkAhead != nullptr)
            access.prefetchWalkAhead(transform);
        if (transform != nullptr && access.getChildCount != nullptr && access.getChild != nullptr)
        {
            // The count is read again after each child: children may come and go.
            for (size_t i = 0; i < access.getChildCount(transform); ++i)
            {
                Nuvro::Component* child = access.getChild(transform, i);
                if (child != nullptr && child->GetGameObject() != nullptr)
                    Propagate(*child->GetGameObject());
            }
        }

        if (changed)
        {
            gameObject.SetActivationState(nowActive ? GameObject::kActivatingComponents : GameObject::kDeactivatingComponents);
            for (size_t i = 0; i < gameObject.m_Component.size(); ++i)
            {
                // The entry is read by index and the size tested again each round, as OnDeactivate
                // runs component code that may change the list.
                Nuvro::Component* component = gameObject.m_Component[i].component;
                if (component == nullptr)
                    continue;
                if (nowActive)
                {
                    // Reading a stream fills the list without this link, so it is set before the
                    // component is awakened.
                    component->SetGameObjectInternal(&gameObject);
                    awakeQueue.Add(*component);
                }
                else
                    component->OnDeactivate(deactivateOperation);
            }
            if (nowActive)
                gameObject.RefreshActiveListMembership();
            else
                gameObject.m_ActiveListNode.RemoveFromList();
        }
        // Ends the pass for this object; until the state is zero again another pass would be
        // turned away.
        gameObject.SetActivationState(0);
        if (observer != nullptr)
            observer->Leave(gameObject);
    }

    int deactivateOperation;
    GameObject::ActivationWalkObserver* observer;
    AwakeQueue awakeQueue;
};

// Runs one full pass from this object: walk first, awakening afterwards. Callers set m_IsActive
// beforehand.
void GameObject::RunActivationPass(int deactivateOperation, ActivationWalkObserver* observer)
{
    NoteStructureChange();
    ActivationPass pass(deactivateOperation, observer);
    // The pass states are set and cleared inside Propagate alone.
    s_ActivationPassDepth.fetch_add(1, std::memory_order_relaxed);
    // A counter is used, not a flag, because a component deactivated in here may start a pass on
    // another object: the depth then goes 1, 2, 1, 0 and still reads as running after the inner
    // one ends.
    pass.Propagate(*this);
    // Lowered before the queue is emptied, so code run by OnLoaded sees no pass of this call
    // running and finds the walked objects' pass states already cleared.
    s_ActivationPassDepth.fetch_sub(1, std::memory_order_relaxed);
    pass.awakeQueue.AwakeFromLoad(kDidLoadFromActivation);
}

void GameObject::RefreshActivationAfterReparent()
{
    // With an unknown cache no earlier state was acted on, so there is nothing to correct.
    // Otherwise the pass compares the cache with the new parent: an active object moved under an
    // inactive one goes from 1 to 0 and its components are deactivated.
    if (m_ActiveCache != kActiveCacheUnknown)
        RunActivationPass(kDefaultDeactivate);
}

void GameObject::RefreshActiveListMembership()
{
    // Unlinking first makes repeated calls harmless and moves the object to the right list when
    // its tag has become zero or nonzero.
    m_ActiveListNode.RemoveFromList();
    if (s_ActiveLists == nullptr || !IsActiveInHierarchy())
        return;
    (m_Tag != 0 ? s_ActiveLists->tagged : s_ActiveLists->untagged).push_back(m_ActiveListNode);
}

void GameObject::OnLoaded(int loadMode)
{
    if (loadMode == kActivateAwakeFromLoad)
    {
        // A live game object read again may be inactive now (stored inactive, or read as
        // an asset): its hierarchy is deactivated as any deactivation does it, so that no
        // component stays registered with a manager on an inactive object.
        const bool wasActive = m_ActiveCache == 1;
        // Dropped so that the question below is answered from the flags just read and not from the
        // state before the read.
        m_ActiveCache = kActiveCacheUnknown;
        if (wasActive && !IsActiveInHierarchy())
        {
            // Puts the earlier state back for the pass to compare with. If the cache already held
            // the new 0, Propagate would see 0 to 0, find no change and skip the components.
            m_ActiveCache = 1;
            RunActivationPass(kDefaultDeactivate);
        }
    }
    UpdateSupportedMessages();
    RefreshActiveListMembership();
}

// Compares pointers only, so passing null finds the first empty entry, if there is one, and -1
// means no match.
int GameObject::GetComponentIndex(const Nuvro::Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component == component)
            return int(i);
    return -1;
}

// Matches the given type and types derived from it, using the index kept in each entry. With
// several matches the first in list order wins.
Nuvro::Component* GameObject::QueryComponentByType(const TypeRecord* type) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component != nullptr && TypeRecord::IsDerivedFrom(uint32_t(m_Component[i].typeIndex), type))
            return m_Component[i].component;
    return nullptr;
}

Nuvro::Component* GameObject::QueryComponentExactType(const TypeRecord* type) const
{
    // Subclasses do not match here, unlike in QueryComponentByType.
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component != nullptr && uint32_t(m_Component[i].typeIndex) == type->runtimeTypeIndex)
            return m_Component[i].component;
    return nullptr;
}

void GameObject::AppendComponent(Nuvro::Component* component)
{
    // The entry has to be in the list before the attach is finished, since the message mask is
    // rebuilt from the list.
    m_Component.push_back(ComponentPair{int32_t(component->GetRuntimeTypeIndex()), component});
    FinishComponentAttach(component);
}

void GameObject::InsertComponentFirst(Nuvro::Component* component)
{
    // Shifts the other entries up by one, so indices held from before no longer fit. The front
    // slot is where ReplaceTransform expects the transform.
    m_Component.insert(m_Component.begin(), ComponentPair{int32_t(component->GetRuntimeTypeIndex()), component});
    FinishComponentAttach(component);
}

// Makes only the entry and the link back. Hide flags, message mask and OnLoaded are left alone, so
// a caller that needs them must see to them separately.
void GameObject::AttachComponentNoNotify(Nuvro::Component* component)
{
    NoteStructureChange();
    m_Component.push_back(ComponentPair{int32_t(component->GetRuntimeTypeIndex()), component});
    component->SetGameObjectInternal(this);
}

void GameObject::ReplaceTransform(Nuvro::Component* newTransform)
{
    const GameObjectHierarchyAccess& access = s_HierarchyAccess;
    const TypeRecord* transformType = access.transformType;
    Nuvro::Component* old = m_Component.empty() ? nullptr : m_Component[0].component;
    AssertMsg(transformType != nullptr && old != nullptr && newTransform != nullptr && old != newTransform &&
                  old->IsDerivedFrom(transformType) && newTransform->IsDerivedFrom(transformType),
              "ReplaceTransform needs a transform in place of another");
    // Repeats the asserted conditions, so that where the assertion does not stop the program a
    // wrong call changes nothing.
    if (transformType == nullptr || old == nullptr || newTransform == nullptr || old == newTransform || !old->IsDerivedFrom(transformType) ||
        !newTransform->IsDerivedFrom(transformType))
        return;

    // Runs while the old transform is still attached in its slot, so the hierarchy links can be
    // handed over before either component changes owner.
    if (access.takeOverTransform != nullptr)
        access.takeOverTransform(old, newTransform);
    m_Component[0] = ComponentPair{int32_t(newTransform->GetRuntimeTypeIndex()), newTransform};
    // Detached before it is destroyed, so the old transform no longer points at this game object
    // while it goes away.
    old->SetGameObjectInternal(nullptr);
    FinishComponentAttach(newTransform);
    Object::DestroyPersistentAware(old);
    if (access.finishTransformReplacement != nullptr)
        access.finishTransformReplacement(newTransform);
}

int32_t GameObject::GetSceneHandle() const
{
    // The transform's own scene comes first; failing that the active scene's handle is used, and
    // -1 if there is none.
    Nuvro::Component* transform = GetTransformComponent();
    if (transform != nullptr && s_HierarchyAccess.getScene != nullptr)
        if (RuntimeScene* scene = s_HierarchyAccess.getScene(transform))
            return scene->GetHandle();
    RuntimeSceneManager* manager = GetRuntimeSceneManager();
    RuntimeScene* active = manager != nullptr ? manager->GetActiveScene() : nullptr;
    return active != nullptr ? active->GetHandle() : -1;
}

// The shared tail of the attaching methods, for a component already in the list. The link, hide
// flags and message mask are set before OnLoaded, so the component starts up on a complete game
// object.
void GameObject::FinishComponentAttach(Nuvro::Component* component)
{
    NoteStructureChange();
    component->SetGameObjectInternal(this);
    component->SetHideFlags(GetHideFlags());
    UpdateSupportedMessages();
    // On an active object the component gets the same load mode an activation pass would give it;
    // on an inactive one it gets the default mode.
    component->OnLoaded(IsActiveInHierarchy() ? kDidLoadFromActivation : kDefaultAwakeFromLoad);
}

void GameObject::RemoveComponentAt(size_t index)
{
    if (index >= m_Component.size())
    {
        ErrorStringObject("The component index is out of range.", GetInstanceID());
        return;
    }
    // Kept aside because the entry is erased next. The component itself is detached but not
    // destroyed here.
    Nuvro::Component* removed = m_Component[index].component;
    m_Component.erase(m_Component.begin() + index);
    NoteStructureChange();
    if (removed == nullptr)
        return; // an empty entry kept from a stored list: nothing was attached
    removed->SetGameObjectInternal(nullptr);
    SendMessageToComponents(GetDidRemoveComponentMessage(), removed);
    UpdateSupportedMessages();
}

// The mask is the union of the components' masks: 001 and 100 give 101. An object being destroyed
// supports nothing, so its mask stays 0.
void GameObject::UpdateSupportedMessages()
{
    const uint32_t oldMask = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_ActivationState & kBeingDestroyed)
        return;
    uint32_t mask = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component != nullptr)
            mask |= m_Component[i].component->GetSupportedMessagesMask();
    // Stored before the components are told, so one that looks at the game object in its callback
    // finds the new mask. They are told only if the union changed.
    m_SupportedMessages = mask;
    if (mask == oldMask)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component != nullptr)
            m_Component[i].component->SupportedMessagesChanged(mask);
}

bool GameObject::WillHandleMessage(const EngineMessage& message, const void* data) const
{
    (void)data;
    const MessageDispatchTable& table = GetMessageDispatchTable();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const uint32_t typeIndex = uint32_t(m_Component[i].typeIndex);
        // The class is tested first, then this particular instance is asked; the search ends at
        // the first component that accepts.
        if (m_Component[i].component != nullptr && table.ClassHandlesMessage(typeIndex, message.messageIndex) && table.WillHandle(m_Component[i].component, typeIndex, message))
            return true;
    }
    return false;
}

void GameObject::SendMessageToComponents(const EngineMessage& message, const void* data)
{
    if (GetExecutionRestrictions() & kDisableSendMessage)
        WarningString("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate");
    // A handler may destroy this game object: after every dispatch the registry is
    // asked whether it still lives before anything of it is read again, whether or not
    // it has a script object.
    const int32_t instanceID = GetInstanceID();
    const MessageDispatchTable& table = GetMessageDispatchTable();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        // Copied because a handler may add or remove components and so move the list's storage
        // while the call is running.
        const ComponentPair pair = m_Component[i];
        if (pair.component == nullptr || !table.ClassHandlesMessage(uint32_t(pair.typeIndex), message.messageIndex))
            continue;
        table.Dispatch(uint32_t(pair.typeIndex), pair.component, message.messageIndex, data);
        if (Object::IDToPointer(instanceID) != this)
            return;
    }
}

// The component must not be null. Nothing of it is read after the dispatch, so a handler may
// destroy it.
void SendMessageToSingleComponent(Nuvro::Component* component, const EngineMessage& message, const void* data)
{
    const MessageDispatchTable& table = GetMessageDispatchTable();
    const uint32_t typeIndex = component->GetRuntimeTypeIndex();
    if (table.ClassHandlesMessage(typeIndex, message.messageIndex))
        table.Dispatch(typeIndex, component, message.messageIndex, data);
}

void GameObject::SetLayer(uint32_t layer)
{
    // Layers 0 to 31 pass; 32 is refused and the old layer kept. The value is unsigned, so a
    // negative number converted on the way in is refused as well.
    if (layer >= 32)
    {
        ErrorString("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    m_Layer = layer;
    SendMessageToComponents(GetLayersChangedMessage(), nullptr);
}

void GameObject::WillDestroyGameObject()
{
    NoteStructureChange();
    WillDestroyGameObjectUnnoted();
}

// Leaves noting the structure change to the caller, which suits one that takes down many objects
// under a single note.
void GameObject::WillDestroyGameObjectUnnoted()
{
    // Marked before the components are told, so that while they shut down Activate refuses this
    // object and a mask update yields 0.
    SetActivationState(kBeingDestroyed);
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component != nullptr)
            m_Component[i].component->WillDestroyComponent();
}

// Copies plain settings only; the component list and hide flags stay the target's own.
void GameObject::CopySettingsFrom(const GameObject& source)
{
    m_Layer = source.m_Layer;
    m_Tag = source.m_Tag;
    m_IsActive = source.m_IsActive;
    m_Name.Assign(source.m_Name);
    // The copied flag may not fit the old cached state. No pass is run here, and the next one will
    // count the object as changed.
    m_ActiveCache = kActiveCacheUnknown;
}
