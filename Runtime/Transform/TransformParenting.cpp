/*
 * Changes and queries the parent-child tree of transforms. The tree is kept twice, as m_Father and
 * m_Children on the objects and as links, parents and subtree counts in a TransformHierarchy
 * storage, and each edit has to bring both into line. SetParent drives a reparenting: it checks
 * the request, sends messages, lets MoveNodesUnder move the nodes, then marks changes and updates
 * the scene's roots. Message handlers can run arbitrary code, so state read before a message is
 * checked or read again after it. The path lookups at the end work on the object side alone.
 */
#include <cstring>

#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/StructureChangeCount.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformPose.h"
#include "Runtime/Transform/TransformRegistration.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Recursion of path lookups beyond this depth gives up.
constexpr int kMaxPathNesting = 2000;
// Counts the FindRelativeTransformWithPath calls now on the stack. FindWithAbsolutePath has no
// scope of its own, but the two call each other, so its lookups are bounded by the same counter.
int s_PathNesting = 0;

// Undoes the count on every way out of a lookup, which has many early returns.
struct PathNestingScope
{
    PathNestingScope() { ++s_PathNesting; }
    ~PathNestingScope() { --s_PathNesting; }
};

void NotifySubtree(TransformHierarchy& h, int32_t slot, uint32_t kinds)
{
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
        dispatch->NotifySubtree(h, slot, kinds);
}

// Accepts null, so SetParent can pass the old and the new father without asking whether the
// transform was or becomes a root.
void NotifyNodeAndAncestors(Transform* transform, uint32_t kinds)
{
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    if (transform == nullptr || dispatch == nullptr)
        return;
    const TransformAccess a = transform->GetTransformAccess();
    if (a.hierarchy != nullptr)
        dispatch->NotifyNodeAndAncestors(*a.hierarchy, static_cast<int32_t>(a.index), kinds);
}

uint64_t SystemsInterestedIn(std::initializer_list<int> kinds)
{
    uint64_t mask = 0;
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        for (int kind : kinds)
            mask |= dispatch->GetKindMask(kind);
    return mask;
}

// Follows next for count - 1 steps, as the count includes the node itself. With a count of 3 and
// the chain 4, 5, 1, two steps from 4 give 1. This works because a subtree is one unbroken run of
// the chain, a rule that every relinking here has to keep.
int32_t LastSlotOfSubtree(const TransformHierarchy& h, int32_t first)
{
    int32_t last = first;
    for (int32_t i = 1; i < h.deepChildCount[first]; ++i)
        last = h.next[last];
    return last;
}

bool IsBeingDestroyed(const Transform* t)
{
    const GameObject* go = t->GetGameObject();
    return go != nullptr && (go->GetActivationState() & GameObject::kBeingDestroyed) != 0;
}

// Takes null, unlike IsBeingDestroyed, because a root has no father and a detached transform gets
// none.
bool IsInActivationPass(const Transform* t)
{
    const GameObject* go = t != nullptr ? t->GetGameObject() : nullptr;
    return go != nullptr && (go->GetActivationState() & GameObject::kPassMask) != 0;
}

void SendToGameObject(Transform* t, const EngineMessage& message)
{
    if (t != nullptr && t->GetGameObject() != nullptr)
        t->SendMessageToGameObject(message, nullptr);
}

// Still the same registered object after script code may have run.
bool StillAlive(const Transform* t, int32_t instanceID, bool registered)
{
    // An object that was not registered at the start cannot be found by its id and counts as
    // alive. The pointer is compared but not followed, so it may point to an object that is gone.
    return !registered || Object::IDToPointer(instanceID) == t;
}
} // namespace

const char* Transform::GetGameObjectName() const
{
    const GameObject* go = GetGameObject();
    return go != nullptr ? go->GetName() : "";
}

// Delivers depth first: this game object, then each child with its whole subtree.
void Transform::BroadcastMessage(const EngineMessage& message, const void* data)
{
    // Receivers may destroy transforms or change the tree: a registered transform that
    // is gone afterwards is not touched again, and the children are walked from a copy.
    const int32_t selfID = GetInstanceID();
    const bool selfRegistered = Object::IDToPointer(selfID) == this;
    if (GetGameObject() != nullptr)
        SendMessageToGameObject(message, data);
    if (!StillAlive(this, selfID, selfRegistered))
        return;
    // The id and the registration are noted for all children before the first one gets the
    // message, since they could not be read from a child that a handler destroyed.
    struct Entry
    {
        Transform* child;
        int32_t instanceID;
        bool registered;
    };
    dynamic_array<Entry> children(kMemTempAlloc);
    children.reserve(m_Children.size());
    for (Transform* child : m_Children)
        children.push_back(Entry{child, child->GetInstanceID(), Object::IDToPointer(child->GetInstanceID()) == child});
    for (const Entry& entry : children)
        if (StillAlive(entry.child, entry.instanceID, entry.registered))
            entry.child->BroadcastMessage(message, data);
}

// Decides whether the move is allowed; a null p asks to become a root. SetParent calls this before
// its first message and again after it, because handlers can change each of the conditions.
bool Transform::CanSetParent(Transform* p) const
{
    if (IsBeingDestroyed(this))
    {
        ErrorString(FormatString("Cannot set the parent of the GameObject '%s' while it is being destroyed.", GetGameObjectName()).c_str());
        return false;
    }
    if (p != nullptr && IsBeingDestroyed(p))
    {
        ErrorString(FormatString("Cannot set the parent of the GameObject '%s' while its new parent '%s' is being destroyed", GetGameObjectName(),
                                 p->GetGameObjectName())
                        .c_str());
        return false;
    }
    if (IsInActivationPass(m_Father) || IsInActivationPass(p))
    {
        const Transform* named = m_Father != nullptr ? m_Father : p;
        ErrorString(FormatString("Cannot set the parent of the GameObject '%s' while activating or deactivating the parent GameObject '%s'.",
                                 GetGameObjectName(), named->GetGameObjectName())
                        .c_str());
        return false;
    }
    // IsChildOf counts a transform as its own child, so this refuses both p == this and a p
    // further down, either of which would close a loop. Unlike the other refusals it logs nothing.
    if (p != nullptr && p->IsChildOf(this))
        return false;
    return true;
}

// Moves this transform with its subtree below p, or makes it a root when p is null. Returns true
// if p is the father at the end, also when it already was, and false when the move is refused or a
// handler destroyed one of the two. With kWorldPositionStays the world pose is captured before the
// move and written back after it; otherwise the local values stay and the world pose follows the
// new father.
bool Transform::SetParent(Transform* p, int options)
{
    if (m_Hierarchy == nullptr)
        RebuildHierarchy();
    if (p != nullptr && p->m_Hierarchy == nullptr)
        p->RebuildHierarchy();
    GetTransformAccess();
    if (p != nullptr)
        p->GetTransformAccess();

    if (p == m_Father)
        return true;
    if (!CanSetParent(p))
        return false;

    if (TransformMessagesDefined() && GetGameObject() != nullptr)
    {
        // Handlers of this message may destroy or reparent the transforms involved: the
        // state is checked again before anything is moved.
        const int32_t selfID = GetInstanceID();
        const bool selfRegistered = Object::IDToPointer(selfID) == this;
        const int32_t parentID = p != nullptr ? p->GetInstanceID() : 0;
        const bool parentRegistered = p != nullptr && Object::IDToPointer(parentID) == p;
        BroadcastMessage(GetBeforeTransformParentChangedMessage(), nullptr);
        if (!StillAlive(this, selfID, selfRegistered))
            return false;
        if (p != nullptr && !StillAlive(p, parentID, parentRegistered))
            return false;
        if (m_Hierarchy == nullptr || (p != nullptr && p->m_Hierarchy == nullptr))
            return false;
        GetTransformAccess();
        if (p != nullptr)
            p->GetTransformAccess();
        // A handler may have made this very move already, which counts as success.
        if (p == m_Father)
            return true;
        if (!CanSetParent(p))
            return false;
    }

    // Read after the message, because a handler may have moved this transform to another father in
    // the meantime.
    Transform* f = m_Father;
    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldScale;
    const bool keepWorld = (options & kWorldPositionStays) != 0;
    UI::RectTransform* rect = keepWorld && IsRectTransform(this) ? static_cast<UI::RectTransform*>(this) : nullptr;
    Vector3f rectWorldPosition;
    Vector2f rectSize;
    // The world pose depends on the old ancestors, so it has to be taken before the nodes move.
    if (keepWorld)
    {
        if (rect != nullptr)
            rect->CaptureWorldRect(rectWorldPosition, rectSize);
        GetPositionAndRotation(worldPosition, worldRotation);
        worldScale = GetWorldScale();
    }
    RuntimeScene* const previousScene = GetScene();

    // Has to be worked out before the move, which can change the storages involved. A root brings
    // a storage of its own, so f == nullptr gives false.
    const bool sameStorage = f != nullptr && p != nullptr && f->m_Hierarchy == p->m_Hierarchy;
    MoveNodesUnder(f, p);

    // Storage and slot are read after MoveNodesUnder, since the node may now live in another
    // storage.
    TransformHierarchy& h = *m_Hierarchy;
    const int32_t slot = static_cast<int32_t>(m_Index);
    const uint64_t mask = SystemsInterestedIn({kTransformChangePosition, kTransformChangeRotation, kTransformChangeScale, kTransformChangeParent});
    TransformHierarchy::MarkChanged(h, slot, mask, mask);
    QueueTransformHierarchy(h);
    if (keepWorld)
        TransformPose::SetWorldPose(h, slot, worldPosition, worldRotation, worldScale);
    if (rect != nullptr)
        rect->RestoreWorldRect(rectWorldPosition, rectSize, true);
    QueueTransformHierarchy(h);
    // Descendants are notified too: when the storage changed, all of them moved with this node.
    NotifySubtree(h, slot, sameStorage ? kHierarchyChangeParent : kHierarchyChangeParent | kHierarchyChangeStorage);
    NotifyNodeAndAncestors(f, kHierarchyChangeChildren);
    NotifyNodeAndAncestors(p, kHierarchyChangeChildren);

    if (GameObject* go = GetGameObject())
        go->RefreshActivationAfterReparent();
    if (TransformMessagesDefined())
    {
        if (GetGameObject() != nullptr)
            BroadcastMessage(GetTransformParentChangedMessage(), nullptr);
        SendToGameObject(f, GetTransformChildrenChangedMessage());
        SendToGameObject(p, GetTransformChildrenChangedMessage());
    }

    // A root that joins a tree leaves its scene's roots; a transform that becomes a
    // root stays in the scene it was in.
    if (f == nullptr)
        RemoveRootFromScene(*this);
    // A persistent transform, or one that had no scene before, is not entered in any list of
    // roots.
    if (p == nullptr && !IsPersistent() && previousScene != nullptr)
        previousScene->AddRoot(*this);
    RuntimeScene* const scene = GetScene();
    if (scene != previousScene)
        if (GameObject* go = GetGameObject())
            NotifyRootSceneChanged(*go, scene, previousScene);
    return true;
}

// Moves the nodes without sending messages or marking changes; SetParent does that around it.
// There are three cases: within one storage the slots stay and the links change, into another
// storage the nodes are copied and the old ones given up, and a new root gets a fresh storage. f
// and p differ, because SetParent returns early when they are equal, so a null p means that there
// is an old father.
void Transform::MoveNodesUnder(Transform* f, Transform* p)
{
    TransformHierarchy* old = m_Hierarchy;
    const int32_t first = static_cast<int32_t>(m_Index);
    // Count, last slot and father slot are read while the old links are whole, since the steps
    // below rewrite them.
    const int32_t n = old->deepChildCount[first];
    const int32_t last = LastSlotOfSubtree(*old, first);
    const int32_t oldFatherSlot = old->parentIndex[first];

    if (f != nullptr)
    {
        dynamic_array<Transform*>& siblings = f->m_Children;
        for (size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i] == this)
            {
                siblings.erase(siblings.begin() + i);
                break;
            }
    }
    int32_t after = -1;
    if (p != nullptr)
    {
        // Slots are needed when the nodes come from another storage; a move within one storage
        // reuses those it has. The storage of p is read again from p after this call.
        if (f == nullptr || f->m_Hierarchy != p->m_Hierarchy)
            p->EnsureHierarchyCapacity(static_cast<uint32_t>(n));
        after = p->GetLastDescendantIndex();
        p->m_Children.push_back(this);
    }
    m_Father = p;
    NoteStructureChange();

    // The counts drop by n from the old father upwards and rise by n from the new one upwards. An
    // ancestor of both gets -n and +n and ends where it was.
    if (f != nullptr && p != nullptr && old == p->m_Hierarchy)
    {
        TransformHierarchy& h = *old;
        TransformHierarchy::UnlinkRange(h, first, last);
        TransformHierarchy::AddToDeepChildCounts(h, oldFatherSlot, -n);
        TransformHierarchy::LinkRangeAfter(h, after, first, last);
        TransformHierarchy::AddToDeepChildCounts(h, static_cast<int32_t>(p->m_Index), n);
        RelinkSubtree(h, first);
        return;
    }

    if (p != nullptr)
    {
        // Into another storage: copy, take the nodes out of the old one, link them in.
        TransformHierarchy& destination = *p->m_Hierarchy;
        // Copied while the subtree is still linked in the old storage, because the copy follows
        // that chain.
        const TransformHierarchy::SlotRange range = TransformHierarchy::CopySubtreeInto(*old, first, destination, 0, 0, 0, false);
        // With an old father, other nodes go on using the old storage, so the slots are unlinked
        // and returned to its free list. A former root took the whole tree along, and its storage
        // is destroyed as a whole further down.
        if (f != nullptr)
        {
            ReleaseNodes(*old, first, n);
            TransformHierarchy::UnlinkRange(*old, first, last);
            TransformHierarchy::AddToDeepChildCounts(*old, oldFatherSlot, -n);
            TransformHierarchy::FreeRange(*old, first, last);
        }
        TransformHierarchy::LinkRangeAfter(destination, after, range.first, range.last);
        TransformHierarchy::AddToDeepChildCounts(destination, static_cast<int32_t>(p->m_Index), n);
        RelinkSubtree(destination, range.first);
        if (f == nullptr)
            TransformHierarchy::Destroy(old);
        return;
    }

    // Becoming a root: the subtree gets a storage of its own.
    TransformHierarchy* own = TransformHierarchy::Create(static_cast<uint32_t>(n), GetMemoryLabel());
    TransformHierarchy::CopySubtreeCompact(*old, first, *own, 0, 0, 0, false);
    ReleaseNodes(*old, first, n);
    TransformHierarchy::UnlinkRange(*old, first, last);
    TransformHierarchy::FreeRange(*old, first, last);
    TransformHierarchy::AddToDeepChildCounts(*old, oldFatherSlot, -n);
    RelinkSubtree(*own, 0);
}

bool Transform::SetParentKeepingWorldPose(Transform* newParent, bool keepWorld)
{
    return SetParent(newParent, keepWorld ? kWorldPositionStays : kLocalPositionStays);
}

// Each successful call removes the first child from m_Children, so index 0 is the next one each
// time. The loop has to stop at a refusal, as the same child would otherwise be tried forever.
void Transform::DetachChildren()
{
    while (!m_Children.empty())
        if (!m_Children[0]->SetParent(nullptr, kWorldPositionStays))
            return;
}

// Moves this transform within its father's children and moves its run of slots to match; a root is
// left alone. The cast to unsigned turns a negative index into a huge one, so -1 means the last
// place.
void Transform::SetSiblingIndex(int index)
{
    GetTransformAccess();
    Transform* f = m_Father;
    if (f == nullptr)
        return;
    dynamic_array<Transform*>& siblings = f->m_Children;
    const size_t wanted = static_cast<size_t>(static_cast<uint32_t>(index));
    if (wanted < siblings.size() && siblings[wanted] == this)
        return;
    // The position holds for the list without this transform, whose last insert position is size -
    // 1. Moving A to 1 in A, B, C first leaves B, C and then gives B, A, C.
    const size_t position = wanted < siblings.size() - 1 ? wanted : siblings.size() - 1;
    // The last one sent to the end keeps its place: the order does not change.
    const bool moved = position >= siblings.size() || siblings[position] != this;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == this)
        {
            siblings.erase(siblings.begin() + i);
            break;
        }
    siblings.insert(siblings.begin() + position, this);
    if (moved)
        NoteStructureChange();

    if (m_Hierarchy != nullptr)
    {
        TransformHierarchy& h = *m_Hierarchy;
        const int32_t first = static_cast<int32_t>(m_Index);
        const int32_t last = LastSlotOfSubtree(h, first);
        TransformHierarchy::UnlinkRange(h, first, last);
        // The first child's run comes right behind the father's slot, and a later one behind the
        // last descendant of the sibling before it. Father and subtree sizes do not change, so
        // parentIndex and the counts stay as they are.
        const int32_t after = position == 0 ? static_cast<int32_t>(f->m_Index) : siblings[position - 1]->GetLastDescendantIndex();
        TransformHierarchy::LinkRangeAfter(h, after, first, last);
        NotifyNodeAndAncestors(f, kHierarchyChangeChildren);
        const uint64_t mask = SystemsInterestedIn({kTransformChangeSiblingOrder});
        TransformHierarchy::MarkChanged(h, first, mask, mask);
        QueueTransformHierarchy(h);
    }
    if (TransformMessagesDefined())
        SendToGameObject(f, GetTransformChildrenChangedMessage());
}

// Searches the father's list, so the cost grows with the number of siblings. A root gives 0, just
// like a first child.
int Transform::GetSiblingIndex() const
{
    if (m_Father == nullptr)
        return 0;
    const dynamic_array<Transform*>& siblings = m_Father->m_Children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == this)
            return static_cast<int>(i);
    return 0;
}

Transform* Transform::GetChild(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Children.size())
    {
        ErrorStringObject("Transform child out of bounds", GetInstanceID());
        return nullptr;
    }
    return m_Children[static_cast<size_t>(index)];
}

// The root sits in slot 0 of its storage, so no walk is needed, but the storage's jobs are waited
// for first. Without a storage the fathers are followed instead.
Transform* Transform::GetRoot() const
{
    if (m_Hierarchy != nullptr)
    {
        m_Hierarchy->fence.Sync();
        return m_Hierarchy->transforms[0];
    }
    const Transform* root = this;
    while (root->m_Father != nullptr)
        root = root->m_Father;
    return const_cast<Transform*>(root);
}

// True for the transform itself as well as for its descendants.
bool Transform::IsChildOf(const Transform* other) const
{
    if (other == nullptr)
        return false;
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
        if (t == other)
            return true;
    return false;
}

int Transform::GetDepth() const
{
    int depth = 0;
    for (const Transform* t = m_Father; t != nullptr; t = t->m_Father)
        ++depth;
    return depth;
}

// Returns the end of m_Children when the child is not there, so callers compare with that and not
// with null.
Transform* const* Transform::FindChildEntry(const Transform* child) const
{
    Transform* const* entry = m_Children.begin();
    for (; entry != m_Children.end(); ++entry)
        if (*entry == child)
            break;
    return entry;
}

// Resolves one path element per call and passes on the rest. Several children may share a name: if
// the rest is not found below one match, the search goes on with the next. An empty path gives t
// itself, so "A/" finds the same child as "A".
Transform* Transform::FindRelativeTransformWithPath(Transform* t, const char* path, bool activeOnly)
{
    PathNestingScope nesting;
    if (s_PathNesting > kMaxPathNesting || t == nullptr)
        return nullptr;
    if (path[0] == '\0')
        return t;
    // A leading slash restarts from the roots and leaves t out of account.
    if (path[0] == '/')
        return FindWithAbsolutePath(path);
    // Steps up to the father, which is null for a root. A name that merely begins with two dots,
    // such as "..x", falls through and is matched as a child.
    if (path[0] == '.' && path[1] == '.')
    {
        if (path[2] == '\0')
            return t->m_Father;
        if (path[2] == '/')
            return t->m_Father != nullptr ? FindRelativeTransformWithPath(t->m_Father, path + 3, false) : nullptr;
    }
    const char* end = std::strchr(path, '/');
    const size_t length = end != nullptr ? static_cast<size_t>(end - path) : std::strlen(path);
    for (Transform* child : t->m_Children)
    {
        GameObject* go = child->GetGameObject();
        // The filter covers the direct children of the first call; the recursive calls below pass
        // false.
        if (activeOnly && (go == nullptr || !go->IsActiveInHierarchy()))
            continue;
        // The element in the path ends at a slash and not at a terminator, so the lengths are
        // compared before the bytes.
        const char* name = child->GetGameObjectName();
        if (std::strlen(name) != length || std::memcmp(name, path, length) != 0)
            continue;
        if (end == nullptr)
            return child;
        if (Transform* found = FindRelativeTransformWithPath(child, end + 1, false))
            return found;
    }
    return nullptr;
}

// Looks for a start object in the active lists, tagged ones first, and resolves the rest below it.
// With a leading slash the start has to be a root; without one it may sit at any depth. For
// "/Root/Child" the object Root matches four characters, and "Child" is looked up among its active
// children. If that fails, the next object with a matching name is tried.
Transform* Transform::FindWithAbsolutePath(const char* path)
{
    const bool rooted = path[0] == '/';
    const char* rest = rooted ? path + 1 : path;
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (rest[0] == '\0' || lists == nullptr)
        return nullptr;
    List<GameObject>* const order[] = {&lists->tagged, &lists->untagged};
    for (List<GameObject>* list : order)
    {
        for (ListNode<GameObject>* node = list->first(); node != nullptr && node != list->end(); node = node->GetNext())
        {
            GameObject& go = *node->GetData();
            const char* name = go.GetName();
            const size_t length = std::strlen(name);
            // The name must be a whole path element: "RootChild" is not "Root" + "Child".
            if (std::strncmp(rest, name, length) != 0 || (rest[length] != '\0' && rest[length] != '/'))
                continue;
            Nuvro::Component* component = go.GetTransformComponent();
            if (component == nullptr)
                continue;
            Transform* transform = static_cast<Transform*>(component);
            if (rooted && transform->m_Father != nullptr)
                continue;
            const char* remainder = rest + length;
            if (remainder[0] == '/')
                ++remainder;
            if (remainder[0] == '\0')
                return transform;
            if (Transform* found = FindRelativeTransformWithPath(transform, remainder, true))
                return found;
        }
    }
    return nullptr;
}

// Collects the names upwards from t and writes them in reverse. The ancestor itself is left out:
// for Root, A, B with Root as ancestor the result is "A/B". If the ancestor is null or not above
// t, the path starts at the root, and t == ancestor gives an empty path.
core::string Transform::CalculateTransformPath(const Transform* t, const Transform* ancestor)
{
    dynamic_array<const Transform*> chain(kMemTempAlloc);
    chain.reserve(32);
    for (const Transform* k = t; k != nullptr && k != ancestor; k = k->m_Father)
        chain.push_back(k);
    core::string path;
    for (size_t i = chain.size(); i-- > 0;)
    {
        path += chain[i]->GetGameObjectName();
        if (i != 0)
            path += "/";
    }
    return path;
}
