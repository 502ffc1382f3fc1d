/*
 * Puts a loaded game object's component list back in order and folds surplus transforms into one.
 * GameObject::CheckConsistency runs its passes in a fixed order: duplicates, entries with nothing
 * left to load, type indices, empty or wrongly owned entries, and last the transforms through
 * EnsureSingleTransformFirst. The order matters, because the transform step then works on entries
 * that are non-null, listed once and owned by this object. MergeTransformInto changes the tree
 * links, scene and pose, while its caller edits the list; a merged-away transform is unlinked but
 * not destroyed here.
 */
#include "Runtime/BaseClasses/GameObjectLoadRepairs.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformClearedNodes.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// An empty entry has ID 0, so empty entries compare equal to one another in the duplicate pass.
int32_t InstanceIDOf(const ComponentPair& entry) { return entry.component != nullptr ? entry.component->GetInstanceID() : 0; }

// An unknown index gives an empty string instead of null, so the result can go straight into a %s.
const char* ClassNameOfTypeIndex(int32_t typeIndex)
{
    if (typeIndex == kNoComponentType)
        return "";
    const TypeRecord* type = GetTypeByRuntimeIndex(static_cast<uint32_t>(typeIndex));
    return type != nullptr ? type->className : "";
}

bool IsLiveOrLoadable(int32_t instanceID)
{
    return instanceID != 0 && (Object::IDToPointer(instanceID) != nullptr || GetPersistentManager().IsInstanceIDLoadable(instanceID));
}

const char* ClassNameOf(const Nuvro::Component* component)
{
    const TypeRecord* type = component->GetTypeInfo();
    return type != nullptr ? type->className : "";
}

// Walks the class chain: the answer must not depend on which classes the running type
// registry has numbered.
bool IsTransform(const Nuvro::Component* component)
{
    if (component == nullptr)
        return false;
    for (const TypeRecord* type = component->GetTypeInfo(); type != nullptr; type = type->base)
        if (type == Transform::GetTypeStatic())
            return true;
    return false;
}

// Takes out the first match and keeps the order of the other siblings; without a match the list
// stays as it is. The child's own parent link is left to the caller.
void RemoveChildEntry(Transform& father, const Transform* child)
{
    dynamic_array<Transform*>& siblings = father.GetChildrenInternal();
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == child)
        {
            siblings.erase(siblings.begin() + i);
            return;
        }
}
} // namespace

void MergeTransformInto(Transform& from, Transform& into, bool copyPose)
{
    // `into` takes over the scene of `from`; `from` leaves the scene's roots, since it
    // is no longer the transform of its game object.
    RuntimeScene* const scene = from.GetScene();
    // `into` becomes a root of the scene only when it has no parent of its own.
    if (scene != nullptr && into.GetScene() != scene)
    {
        RemoveRootFromScene(into);
        if (into.GetParent() == nullptr)
            scene->AddRoot(into);
    }
    RemoveRootFromScene(from);

    // The links change below: every storage involved gives its poses back first and is
    // built again from the links afterwards.
    from.CopyTRSFromHierarchy();
    into.CopyTRSFromHierarchy();
    // Read before the storages are cleared; it decides at the end whether one is built again.
    const bool hadStorage = from.GetHierarchyUnsynced() != nullptr || into.GetHierarchyUnsynced() != nullptr;
    from.GetRoot()->ClearHierarchy();
    into.GetRoot()->ClearHierarchy();
    // `into` takes the place of `from` on the game object, and with it what systems set on
    // the node of `from`.
    PassClearedNodeTo(from, into);

    if (Transform* father = from.GetParent())
    {
        dynamic_array<Transform*>& siblings = father->GetChildrenInternal();
        // Taking over the father must not close a loop: when `into` is the father or lies above
        // it, `from` is just struck from the father's list. The same happens when `into` has a
        // parent of its own.
        if (into.GetParent() == nullptr && father != &into && !father->IsChildOf(&into))
        {
            // Overwriting the slot keeps the sibling index: {before, from, after} becomes {before,
            // into, after}.
            for (size_t i = 0; i < siblings.size(); ++i)
                if (siblings[i] == &from)
                {
                    siblings[i] = &into;
                    break;
                }
            into.SetParentInternal(father);
            // `into` may have been made a scene root above; with a parent it must not stay one.
            RemoveRootFromScene(into);
        }
        else
            RemoveChildEntry(*father, &from);
        from.SetParentInternal(nullptr);
    }

    dynamic_array<Transform*>& children = from.GetChildrenInternal();
    dynamic_array<Transform*>& intoChildren = into.GetChildrenInternal();
    for (Transform* child : children)
    {
        if (child == nullptr || child == &into || child->GetParent() == &into)
            continue;
        bool listed = false;
        for (Transform* existing : intoChildren)
            listed = listed || existing == child;
        // The parent link is set even for a child that `into` already lists; the check only
        // prevents a second entry.
        child->SetParentInternal(&into);
        if (!listed)
            intoChildren.push_back(child);
    }
    children.clear();

    if (copyPose)
    {
        // The poses were copied back before the clearing, so the serialized values of `from` are
        // current. A local position of (4, 5, 6) gives a rect transform the anchored position (4,
        // 5).
        const Vector3f position = from.GetSerializedLocalPosition();
        into.SetSerializedLocalPose(position, from.GetSerializedLocalRotation(), from.GetSerializedLocalScale());
        if (IsRectTransform(&into))
            static_cast<UI::RectTransform&>(into).SetAnchoredPositionWithoutUpdate(Vector2f(position.x, position.y));
    }

    if (hadStorage)
        into.GetRoot()->RebuildHierarchy();
}

// One sweep remembers the chosen transform in `kept`, which stays below i, so erasing at i does
// not move it. An asset leaves at its second transform with the list untouched, not even
// reordered. After a merge or an addition the result is false although the list ends up in order.
bool GameObject::EnsureSingleTransformFirst()
{
    int kept = -1;
    int found = 0;
    bool mergedDifferentClasses = false;
    for (size_t i = 0; i < m_Component.size();)
    {
        Nuvro::Component* component = m_Component[i].component;
        if (!IsTransform(component))
        {
            ++i;
            continue;
        }
        ++found;
        if (kept == -1)
        {
            kept = static_cast<int>(i);
            ++i;
            continue;
        }
        // Merging inside an asset would change data that other files refer to.
        if (IsPersistent())
            return false;

        Transform* keptTransform = static_cast<Transform*>(m_Component[kept].component);
        Transform* other = static_cast<Transform*>(component);
        // Within one class the first transform keeps its pose. After one mixed merge, later
        // transforms of whatever class fold in without their pose too.
        if (other->GetTypeInfo() == keptTransform->GetTypeInfo() || mergedDifferentClasses)
        {
            MergeTransformInto(*other, *keptTransform, false);
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        mergedDifferentClasses = true;
        // A rect transform survives a mixed pair.
        if (IsRectTransform(keptTransform))
        {
            MergeTransformInto(*other, *keptTransform, true);
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        // The later transform wins and takes the pose of the kept one. Erasing below i shifts the
        // rest down: [T, C, R] with kept 0 and i 2 becomes [C, R], so kept is 1 and i already
        // stands at the next entry.
        MergeTransformInto(*keptTransform, *other, true);
        m_Component.erase(m_Component.begin() + kept);
        kept = static_cast<int>(i) - 1;
    }

    if (kept == -1)
    {
        ErrorStringObject("Transform component could not be found on game object. Adding one!", GetInstanceID());
        Transform* added = static_cast<Transform*>(AddComponentUnchecked(*this, Transform::GetTypeStatic()));
        if (added == nullptr)
            return false;
        kept = static_cast<int>(m_Component.size()) - 1;
        RuntimeSceneManager* scenes = GetRuntimeSceneManager();
        if (scenes != nullptr && scenes->GetSceneCount() != 0)
        {
            RuntimeScene* latest = scenes->GetSceneAt(scenes->GetSceneCount() - 1);
            if (added->GetScene() != latest || !added->IsSceneRootLinked())
            {
                RemoveRootFromScene(*added);
                latest->AddRoot(*added);
            }
        }
    }

    if (kept != 0)
    {
        // Copied first, because the erase moves other entries into the slot. The remaining entries
        // keep their order.
        const ComponentPair entry = m_Component[kept];
        m_Component.erase(m_Component.begin() + kept);
        m_Component.insert(m_Component.begin(), entry);
    }
    return found == 1;
}

// The erasing loops advance their index only past an entry they keep, since an erase brings the
// next entry to the same index.
void GameObject::CheckConsistency()
{
    EditorExtension::CheckConsistency();
    const int32_t context = GetInstanceID();

    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int32_t id = InstanceIDOf(m_Component[i]);
        for (size_t j = i + 1; j < m_Component.size();)
        {
            if (InstanceIDOf(m_Component[j]) != id)
            {
                ++j;
                continue;
            }
            ErrorStringObject(FormatString("Object %s (named '%s') has multiple entries of the same %s component. Removing it!", GetTypeInfo()->className,
                                           GetName(), ClassNameOfTypeIndex(m_Component[j].typeIndex))
                                  .c_str(),
                              context);
            m_Component.erase(m_Component.begin() + j);
        }
    }

    // An empty entry whose instance ID names neither a live object nor one the
    // persistent manager could load has nothing left to load.
    for (size_t i = 0; i < m_Component.size();)
    {
        if (m_Component[i].component != nullptr || IsLiveOrLoadable(m_Component[i].unresolvedInstanceID))
        {
            ++i;
            continue;
        }
        ErrorStringObject("Component could not be loaded when loading game object. Cleaning up!", context);
        m_Component.erase(m_Component.begin() + i);
    }

    // An entry still empty here gets kNoComponentType, so the failure message below prints its
    // class as ().
    for (ComponentPair& entry : m_Component)
        entry.typeIndex = entry.component != nullptr ? int32_t(entry.component->GetRuntimeTypeIndex()) : kNoComponentType;

    for (size_t i = 0; i < m_Component.size();)
    {
        Nuvro::Component* component = m_Component[i].component;
        // The entry named an object that exists or could be loaded, yet gave no
        // component: its load failed or the object is of another kind.
        if (component == nullptr)
        {
            ErrorStringObject(FormatString("Failed to load component (%s)! Removing it!", ClassNameOfTypeIndex(m_Component[i].typeIndex)).c_str(), context);
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        // A missing owner is filled in, but a different owner is believed: the entry goes and the
        // component itself is left unchanged.
        GameObject* owner = component->GetGameObject();
        if (owner == nullptr)
        {
            ErrorStringObject(FormatString("Component (%s) has a broken GameObject reference. Fixing!", ClassNameOf(component)).c_str(), context);
            component->SetGameObjectInternal(this);
        }
        else if (owner != this)
        {
            ErrorStringObject(FormatString("Component (%s) added to multiple GameObjects! Removing it!", ClassNameOf(component)).c_str(), context);
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        ++i;
    }

    // Counted before a merge shortens the list. EnsureSingleTransformFirst also returns false when
    // it found no transform, and the count keeps that case from being reported as multiple ones.
    int transforms = 0;
    for (const ComponentPair& entry : m_Component)
        transforms += IsTransform(entry.component) ? 1 : 0;
    if (!EnsureSingleTransformFirst() && transforms > 1)
    {
        if (IsPersistent())
            ErrorStringObject("Prefab has multiple Transform components! Removing them automatically would not be safe.", context);
        else
            ErrorStringObject("GameObject has multiple Transform components! Merged into single one.", context);
    }
}
