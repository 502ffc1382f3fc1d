#include "Runtime/GameCode/CloneObject.h"

#include <algorithm>
#include <string>

#include "Runtime/BaseClasses/AwakeQueue.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/MemoryCacheWriter.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformPose.h"
#include "Runtime/Transform/TransformRegistration.h"
#include "Runtime/Utilities/RadixSort.h"

namespace
{
// Stream options of the copy: the write leaves the game object links out; the read
// and the remap pass the same with the clone-specific bits.
constexpr int kCloneWriteOptions = 0x4000;
constexpr int kCloneReadOptions = 0x10004080;
constexpr int kCloneRemapOptions = 0x4080;
constexpr size_t kReservedPairs = 64;
// Islands from this size on are put in source-ID order by a radix sort, smaller ones
// by a comparison sort, which needs no second array.
constexpr size_t kRadixSortedIsland = 64;
// Walks over the objects in source-ID order, which is not their order in memory,
// fetch the object this many places ahead meanwhile.
constexpr size_t kPrefetchAhead = 4;

CloneScriptInstanceHook s_ScriptInstanceHook = nullptr;

// A scratch array on the stack while it fits in 1999 bytes with its alignment slack,
// otherwise in temporary memory.
template<typename T>
class ScratchArray
{
public:
    explicit ScratchArray(size_t count)
    {
        if (sizeof(T) * count + alignof(T) - 1 <= kStackBytes)
            m_Data = reinterpret_cast<T*>(m_Stack);
        else
        {
            m_Data = static_cast<T*>(AllocateLabeled(sizeof(T) * count, kMemTempAlloc, alignof(T), __FILE__, __LINE__));
            m_OnHeap = true;
        }
    }
    ~ScratchArray()
    {
        if (m_OnHeap)
            FreeLabeled(m_Data, kMemTempAlloc);
    }
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;
    T& operator[](size_t index) { return m_Data[index]; }

private:
    static constexpr size_t kStackBytes = 1999;
    alignas(alignof(T)) unsigned char m_Stack[kStackBytes];
    T* m_Data;
    bool m_OnHeap = false;
};

struct ClonedObject
{
    CloneRemapPair ids;
    Object* source;
    Object* clone;
    // Game objects and plain transforms are copied with the hierarchy, the rest
    // through the stream form; noted while the source is at hand.
    bool copiesData;
};

struct CloneState
{
    // Production order until sorted by source ID; the objects stay alive until the
    // clones are awakened, so their pointers serve the copy without lookups.
    dynamic_array<ClonedObject> objects{kMemTempAlloc};
    dynamic_array<CloneRemapPair> table{kMemTempAlloc};
    int32_t resultSourceID = 0;
    // A clone root without a parent joins the scene of the source's tree.
    Transform* rootWithoutParent = nullptr;
    RuntimeScene* scene = nullptr;
};

// Produces an object of the source's class with a fresh instance ID, registered
// under the lock the caller holds, and records the pair.
Object* ProduceClone(Object& source, CloneState& state)
{
    const TypeRecord* type = source.GetType();
    Object* clone = Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    if (clone == nullptr)
        return nullptr;
    const bool copiesData = type != GameObject::GetTypeStatic() && type != Transform::GetTypeStatic();
    state.objects.push_back(ClonedObject{CloneRemapPair{source.GetInstanceID(), clone->GetInstanceID()}, &source, clone, copiesData});
    return clone;
}

// The clone game object with its settings and a clone of every component, in order.
GameObject* CloneGameObjectShell(GameObject& source, CloneState& state)
{
    GameObject* clone = static_cast<GameObject*>(ProduceClone(source, state));
    if (clone == nullptr)
        return nullptr;
    clone->CopySettingsFrom(source);
    clone->ReserveComponents(source.GetComponentCount());
    for (size_t i = 0; i < source.GetComponentCount(); ++i)
    {
        Nuvro::Component* component = source.GetComponentAt(i);
        if (component == nullptr)
            continue;
        if (Object* componentClone = ProduceClone(*component, state))
            clone->AttachComponentNoNotify(static_cast<Nuvro::Component*>(componentClone));
    }
    return clone;
}

// Room for a pair per object of the island: every node's game object and its
// components, or the node's transform alone.
void ReserveIslandPairs(const TransformHierarchy& source, int32_t root, int32_t count, CloneState& state)
{
    size_t objects = 0;
    int32_t node = root;
    for (int32_t i = 0; i < count; ++i)
    {
        const GameObject* gameObject = source.transforms[node]->GetGameObject();
        objects += gameObject != nullptr ? 1 + gameObject->GetComponentCount() : 1;
        node = source.next[node];
    }
    state.objects.reserve(state.objects.size() + objects);
}

TransformHierarchy& EnsureHierarchy(Transform& transform)
{
    if (transform.GetHierarchyUnsynced() == nullptr)
        transform.RebuildHierarchy();
    return *transform.GetTransformAccess().hierarchy;
}

// Copies the subtree of root into parent's storage (or a new one) and builds a clone
// game object for every node.
void CloneHierarchy(Transform& root, Transform* parent, CloneState& state)
{
    EnsureHierarchy(root);
    const int32_t count = root.GetHierarchyUnsynced()->deepChildCount[root.GetTransformAccess().index];

    TransformHierarchy* destination = nullptr;
    TransformHierarchy::SlotRange range;
    if (parent != nullptr)
    {
        EnsureHierarchy(*parent);
        // Growing may move the source too when both share the storage.
        parent->EnsureHierarchyCapacity(static_cast<uint32_t>(count));
        destination = parent->GetHierarchyUnsynced();
    }
    const TransformAccess sourceAccess = root.GetTransformAccess();
    const TransformHierarchy& source = *sourceAccess.hierarchy;
    const int32_t sourceRoot = static_cast<int32_t>(sourceAccess.index);
    ReserveIslandPairs(source, sourceRoot, count, state);
    if (parent != nullptr)
        range = TransformHierarchy::CopySubtreeInto(source, sourceRoot, *destination, 0, 0, 0, false);
    else
    {
        destination = TransformHierarchy::Create(static_cast<uint32_t>(count), kMemTransform);
        range = TransformHierarchy::CopySubtreeCompact(source, sourceRoot, *destination, 0, 0, 0, false);
    }

    ScratchArray<int32_t> newIndexOf(source.capacity);
    int32_t from = sourceRoot;
    int32_t to = range.first;
    for (int32_t i = 0; i < count; ++i)
    {
        newIndexOf[static_cast<size_t>(from)] = to;
        Transform* sourceTransform = source.transforms[from];
        Transform* cloneTransform = nullptr;
        if (GameObject* sourceObject = sourceTransform->GetGameObject())
        {
            if (GameObject* cloneObject = CloneGameObjectShell(*sourceObject, state))
                cloneTransform = static_cast<Transform*>(cloneObject->QueryComponentByType(Transform::GetTypeStatic()));
        }
        else
            cloneTransform = static_cast<Transform*>(ProduceClone(*sourceTransform, state));
        AssertMsg(cloneTransform != nullptr, "A cloned node has no transform");
        // The relinking below appends the clone's children one by one: room for all at once.
        cloneTransform->GetChildrenInternal().reserve(sourceTransform->GetChildCount());
        destination->transforms[to] = cloneTransform;
        // The clone's components keep components of their own once their systems take them.
        destination->KeptComponents()[to] = nullptr;
        destination->parentIndex[to] = i == 0 ? (parent != nullptr ? static_cast<int32_t>(parent->GetTransformAccess().index) : -1)
                                              : newIndexOf[static_cast<size_t>(source.parentIndex[from])];
        from = source.next[from];
        to = destination->next[to];
    }
    Transform::RelinkClonedTransforms(*destination, range.first, count);

    if (parent != nullptr)
    {
        const int32_t after = parent->GetLastDescendantIndex();
        parent->GetChildrenInternal().push_back(destination->transforms[range.first]);
        TransformHierarchy::LinkRangeAfter(*destination, after, range.first, range.last);
        TransformHierarchy::AddToDeepChildCounts(*destination, static_cast<int32_t>(parent->GetTransformAccess().index), count);
    }
    else
    {
        state.rootWithoutParent = destination->transforms[range.first];
        state.scene = root.GetScene();
    }
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->QueueHierarchy(*destination);
}

// The game object itself, a component's game object, else null.
GameObject* GameObjectOf(Object& object)
{
    if (object.Is<GameObject>())
        return static_cast<GameObject*>(&object);
    if (object.Is<Nuvro::Component>())
        return static_cast<Nuvro::Component&>(object).GetGameObject();
    return nullptr;
}

// The root of the source's island: a transform itself (even one without a game object,
// whose subtree is then the island), else the transform of its game object.
Transform* TransformOf(Object& object)
{
    if (object.Is<Transform>())
        return static_cast<Transform*>(&object);
    GameObject* gameObject = GameObjectOf(object);
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

void SortBySourceID(dynamic_array<ClonedObject>& objects)
{
    if (objects.size() < kRadixSortedIsland)
    {
        std::sort(objects.begin(), objects.end(), [](const ClonedObject& a, const ClonedObject& b) { return a.ids.source < b.ids.source; });
        return;
    }
    dynamic_array<ClonedObject> scratch(kMemTempAlloc);
    scratch.resize_uninitialized(objects.size());
    const ClonedObject* sorted = RadixSortByKey(objects.data(), scratch.data(), static_cast<uint32_t>(objects.size()),
                                                [](const ClonedObject& object) { return RadixKeyOfSigned(object.ids.source); });
    if (sorted == scratch.data())
        objects.swap(scratch);
}

void ProduceClonedIsland(Object& source, Transform* parent, CloneState& state)
{
    state.resultSourceID = source.GetInstanceID();
    InstanceIDMap::Lock();
    // A hierarchy reserves room for its whole island itself.
    if (Transform* root = TransformOf(source))
        CloneHierarchy(*root, parent, state);
    else
    {
        state.objects.reserve(kReservedPairs);
        if (GameObject* gameObject = GameObjectOf(source))
            CloneGameObjectShell(*gameObject, state);
        else
            ProduceClone(source, state);
    }
    InstanceIDMap::Unlock();
    // Script instances are made once the registry is free again: a script's constructor
    // may make engine objects of its own, which takes the registry lock.
    if (s_ScriptInstanceHook != nullptr)
        for (const ClonedObject& object : state.objects)
            s_ScriptInstanceHook(*object.source, *object.clone);
    SortBySourceID(state.objects);
    state.table.reserve(state.objects.size());
    for (const ClonedObject& object : state.objects)
        state.table.push_back(object.ids);
    if (state.scene != nullptr && state.rootWithoutParent != nullptr)
    {
        state.scene->AddRoot(*state.rootWithoutParent);
        if (GameObject* gameObject = state.rootWithoutParent->GetGameObject())
            NotifyRootSceneChanged(*gameObject, state.scene, nullptr);
    }
}

// A binary search whose halving steps select instead of branch: the IDs that
// references hold give the processor nothing to predict.
int32_t FindClone(const dynamic_array<CloneRemapPair>& table, int32_t sourceID)
{
    size_t size = table.size();
    if (size == 0)
        return 0;
    const CloneRemapPair* first = table.data();
    while (size > 1)
    {
        const size_t half = size / 2;
        first = first[half].source <= sourceID ? first + half : first;
        size -= half;
    }
    return first->source == sourceID ? first->clone : 0;
}

// Copies every clone's data from its source through one reused block writer, then
// redirects its references into the island. The writing and reading transfers are
// restarted for every object rather than built anew.
Object* CloneObjectCore(CloneState& state)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    StreamWriteTransfer write(writer, kCloneWriteOptions);
    bool writeCompleted = false;
    MemoryCacherReadBlocks blocks(writer.GetBlocks(), 0, BlockMemoryCacheWriter::kCacheSize);
    StreamReadTransfer read(blocks, 0, 0, kCloneReadOptions);
    RemapFunctorTempRemapTable functor(state.table);
    RemapTransfer remap(kCloneRemapOptions, true);
    remap.SetGenerateIDFunctor(&functor);
    const size_t count = state.objects.size();
    for (size_t i = 0; i < count; ++i)
    {
        if (i + kPrefetchAhead < count)
        {
            __builtin_prefetch(state.objects[i + kPrefetchAhead].source);
            __builtin_prefetch(state.objects[i + kPrefetchAhead].clone);
        }
        const ClonedObject& object = state.objects[i];
        if (!object.copiesData)
            continue;
        Object* source = object.source;
        Object* clone = object.clone;
        if (writeCompleted)
            write.Restart();
        source->WriteToStream(write);
        const uint64_t size = write.GetPosition();
        writeCompleted = true;
        if (!write.Complete())
        {
            ErrorString("Error while writing serialized data.");
            continue;
        }
        blocks = MemoryCacherReadBlocks(writer.GetBlocks(), static_cast<int64_t>(size), BlockMemoryCacheWriter::kCacheSize);
        read.Restart(blocks, 0, size);
        read.SetMemLabel(clone->GetMemoryLabel());
        clone->ReadFromStream(read);
        read.End();
        clone->RemapReferences(remap);
    }
    return Object::IDToPointer(FindClone(state.table, state.resultSourceID));
}

void AppendCloneToName(Object& clone)
{
    const std::string name = std::string(clone.GetName()) + "(Clone)";
    clone.SetName(name.c_str());
}

Object* AwakeClonedObjects(CloneState& state, Object* result)
{
    const int32_t resultID = result != nullptr ? result->GetInstanceID() : 0;
    int32_t transformOwnerID = 0;
    if (result != nullptr && result->Is<Transform>())
        if (GameObject* owner = static_cast<Transform*>(result)->GetGameObject())
            transformOwnerID = owner->GetInstanceID();

    AwakeQueue queue(kMemTempAlloc);
    queue.Reserve(state.objects.size());
    const size_t count = state.objects.size();
    for (size_t i = 0; i < count; ++i)
    {
        if (i + kPrefetchAhead < count)
            __builtin_prefetch(state.objects[i + kPrefetchAhead].clone);
        Object& clone = *state.objects[i].clone;
        clone.SetHideFlags(0);
        queue.Add(clone);
    }
    queue.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);

    Object* awake = Object::IDToPointer(resultID);
    if (awake == nullptr || transformOwnerID == 0)
        return awake;
    // A script may have replaced the transform while it woke up.
    Object* owner = Object::IDToPointer(transformOwnerID);
    return owner != nullptr ? static_cast<GameObject*>(owner)->QueryComponent<Transform>() : nullptr;
}

} // namespace

int32_t RemapFunctorTempRemapTable::GenerateID(int32_t instanceID, uint32_t metaFlags)
{
    (void)metaFlags;
    const int32_t clone = FindClone(m_Table, instanceID);
    return clone != 0 ? clone : instanceID;
}

void SetCloneScriptInstanceHook(CloneScriptInstanceHook hook)
{
    s_ScriptInstanceHook = hook;
}

Object* CloneObject(Object& source)
{
    CloneState state;
    ProduceClonedIsland(source, nullptr, state);
    Object* clone = CloneObjectCore(state);
    if (clone != nullptr)
        AppendCloneToName(*clone);
    return AwakeClonedObjects(state, clone);
}

Object* CloneObjectWithParent(Object& source, Transform& parent, bool worldPositionStays)
{
    if (parent.IsPersistent())
    {
        ErrorString("Cannot instantiate objects with a parent which is persistent. New object will be created without a parent.");
        return CloneObject(source);
    }
    // Only game objects and components join the parent; anything else is cloned alone.
    const bool joinsParent = TransformOf(source) != nullptr;
    const int32_t parentID = parent.GetInstanceID();
    CloneState state;
    ProduceClonedIsland(source, joinsParent ? &parent : nullptr, state);
    Object* clone = CloneObjectCore(state);
    if (clone != nullptr)
    {
        AppendCloneToName(*clone);
        if (worldPositionStays)
            CopyWorldPose(source, *clone);
    }
    clone = AwakeClonedObjects(state, clone);

    // Looked up again: a clone's awakening may have destroyed the parent.
    Object* parentObject = joinsParent ? Object::IDToPointer(parentID) : nullptr;
    if (parentObject == nullptr)
        return clone;
    Transform& liveParent = static_cast<Transform&>(*parentObject);
    if (TransformHierarchy* hierarchy = liveParent.GetHierarchyUnsynced())
        if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
            dispatch->NotifyNodeAndAncestors(*hierarchy, static_cast<int32_t>(liveParent.GetTransformAccess().index), kHierarchyChangeChildren);
    if (GameObject* owner = liveParent.GetGameObject(); owner != nullptr && TransformMessagesDefined())
        owner->SendMessageToComponents(GetTransformChildrenChangedMessage(), nullptr);
    return clone;
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    CloneState state;
    ProduceClonedIsland(source, nullptr, state);
    Object* clone = CloneObjectCore(state);
    if (clone != nullptr)
    {
        AppendCloneToName(*clone);
        if (Transform* transform = TransformOf(*clone))
        {
            // A rect transform settles its rectangle before it is placed.
            const bool rect = transform->Is<UI::RectTransform>();
            if (rect)
                transform->OnLoaded(kDefaultAwakeFromLoad);
            transform->SetPosition(position);
            transform->SetRotation(rotation);
            if (rect)
                UI::RectTransform::UpdateAllRectTransforms();
        }
    }
    return AwakeClonedObjects(state, clone);
}

void CopyWorldPose(Object& from, Object& to)
{
    Transform* source = TransformOf(from);
    Transform* destination = TransformOf(to);
    if (source == nullptr || destination == nullptr)
        return;
    // A rect transform keeps its world rectangle: its world position and size.
    UI::RectTransform* sourceRect = source->Is<UI::RectTransform>() ? static_cast<UI::RectTransform*>(source) : nullptr;
    Vector3f rectPosition;
    Vector2f rectSize;
    if (sourceRect != nullptr)
        sourceRect->CaptureWorldRect(rectPosition, rectSize);
    Vector3f position;
    Quaternionf rotation;
    source->GetPositionAndRotation(position, rotation);
    const Matrix3x3f worldScale = source->GetWorldScale();
    EnsureHierarchy(*destination);
    const TransformAccess access = destination->GetTransformAccess();
    if (TransformPose::SetWorldPose(*access.hierarchy, static_cast<int32_t>(access.index), position, rotation, worldScale))
        destination->QueueChanges();
    if (sourceRect != nullptr && destination->Is<UI::RectTransform>())
        static_cast<UI::RectTransform*>(destination)->RestoreWorldRect(rectPosition, rectSize, true);
}
