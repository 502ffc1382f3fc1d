/*
 * Keeps a reference-counted cache of the world positions of anchor transforms and uses it to
 * choose the bounds and the probe for a renderer. AddRef tracks a loaded transform at once, or
 * puts its ID on the pending list; Update retries the pending IDs and then dispatches moves, whose
 * callback writes new positions into the cache. A parent change or destruction sends an anchor
 * back to pending with its interest dropped, so needsResolve and membership in m_Pending change
 * together. ComputeReflectionBounds works from the cached position, which is as recent as the last
 * Track or dispatch.
 */
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPose.h"

namespace
{
ReflectionProbeAnchorManager* s_AnchorManager = nullptr;

// Null covers three cases: ID 0, an ID with no object behind it, and an object that is not a
// Transform.
Transform* FindTransformNoLoad(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->Is<Transform>() ? static_cast<Transform*>(object) : nullptr;
}
} // namespace

void ReflectionProbeAnchorManager::Initialize()
{
    if (s_AnchorManager != nullptr)
        return;
    // Placement new on a labeled allocation, so Shutdown has to call the destructor itself and
    // free with the same label.
    s_AnchorManager = new (AllocateLabeled(sizeof(ReflectionProbeAnchorManager), kMemRenderer, alignof(ReflectionProbeAnchorManager), "", 0))
        ReflectionProbeAnchorManager();
    // If a dispatcher is absent its handle stays -1, which the code below tests before it uses a
    // handle.
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
        s_AnchorManager->m_ChangeSystem = changes->RegisterSystem("ReflectionProbeAnchorManager::kChangeSystem", kChangeKinds);
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
        s_AnchorManager->m_HierarchySystem =
            hierarchy->RegisterSystem("ReflectionProbeAnchorManager::kHierarchyChangeSystem", kHierarchyKinds, &OnHierarchyChanged);
}

void ReflectionProbeAnchorManager::Shutdown()
{
    ReflectionProbeAnchorManager* manager = s_AnchorManager;
    if (manager == nullptr)
        return;
    // Cleared before the systems are unregistered, so OnHierarchyChanged, which reads this
    // pointer, returns early from here on.
    s_AnchorManager = nullptr;
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch(); changes != nullptr && manager->m_ChangeSystem != -1)
        changes->UnregisterSystem(manager->m_ChangeSystem);
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch(); hierarchy != nullptr && manager->m_HierarchySystem != -1)
        hierarchy->UnregisterSystem(manager->m_HierarchySystem);
    manager->~ReflectionProbeAnchorManager();
    FreeLabeled(manager, kMemRenderer);
}

ReflectionProbeAnchorManager* ReflectionProbeAnchorManager::Get() { return s_AnchorManager; }

void ReflectionProbeAnchorManager::SetInterested(Transform& transform, bool on) const
{
    // Interest is addressed by hierarchy and index, not by instance ID, so it applies to the place
    // the transform occupies now.
    const TransformAccess access = transform.GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch(); changes != nullptr && m_ChangeSystem != -1)
        changes->SetSystemInterested(*access.hierarchy, access.index, m_ChangeSystem, on);
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch(); hierarchy != nullptr && m_HierarchySystem != -1)
        hierarchy->SetSystemInterested(*access.hierarchy, access.index, m_HierarchySystem, on);
}

// Reads the position directly, so the cache is right at once and needs no dispatched change.
// Taking the ID off m_Pending is left to the caller.
void ReflectionProbeAnchorManager::Track(Transform& transform, Anchor& anchor) const
{
    SetInterested(transform, true);
    anchor.position = transform.GetPosition();
    anchor.needsResolve = 0;
}

void ReflectionProbeAnchorManager::AddRef(int32_t instanceID)
{
    if (instanceID == 0)
        return;
    // An unknown ID gets a default entry with refCount 0, which marks the first reference. Later
    // references only raise the count.
    Anchor& anchor = m_Anchors[instanceID];
    if (anchor.refCount == 0)
    {
        if (Transform* transform = FindTransformNoLoad(instanceID))
            Track(*transform, anchor);
        else
        {
            anchor.needsResolve = 1;
            m_Pending.insert(instanceID);
        }
    }
    ++anchor.refCount;
}

void ReflectionProbeAnchorManager::RemoveRef(int32_t instanceID)
{
    if (instanceID == 0)
        return;
    auto it = m_Anchors.find(instanceID);
    if (it == m_Anchors.end())
        return;
    // After two AddRef calls the first release goes from 2 to 1 and returns here; the second
    // reaches 0 and drops the entry.
    if (--it->second.refCount > 0)
        return;
    // A pending anchor has no interest to clear: it was never tracked, or OnHierarchyChanged
    // already cleared it.
    if (it->second.needsResolve != 0)
        m_Pending.erase(instanceID);
    else if (Transform* transform = FindTransformNoLoad(instanceID))
        SetInterested(*transform, false);
    m_Anchors.erase(it);
}

void ReflectionProbeAnchorManager::Update()
{
    // Erasing from m_Pending inside the loop could invalidate its iterator, so resolved IDs are
    // collected and erased afterwards.
    std::vector<int32_t> resolved;
    for (auto it = m_Pending.begin(); it != m_Pending.end(); ++it)
    {
        const int32_t instanceID = it->first;
        if (Transform* transform = FindTransformNoLoad(instanceID))
        {
            Track(*transform, m_Anchors[instanceID]);
            resolved.push_back(instanceID);
        }
    }
    for (int32_t instanceID : resolved)
        m_Pending.erase(instanceID);

    TransformChangeDispatch* changes = GetTransformChangeDispatch();
    // The handle is a bit position in the mask: handle 3 would give 8, selecting this system
    // alone. The -1 test also keeps the shift count valid.
    if (changes != nullptr && m_ChangeSystem != -1)
        changes->DispatchChanges(uint64_t(1) << m_ChangeSystem, &OnTransformsChanged, &m_Anchors, nullptr);
}

void ReflectionProbeAnchorManager::OnTransformsChanged(void* userData, uint32_t, const TransformAccess* accesses, const uint64_t*, uint32_t count)
{
    auto& anchors = *static_cast<hash_map<int32_t, Anchor>*>(userData);
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransformAccess& access = accesses[i];
        const Transform* transform = access.hierarchy->transforms[access.index];
        if (transform == nullptr)
            continue;
        // Uses find, not operator[]: inserting could rehash the map while another batch is reading
        // it.
        auto it = anchors.find(transform->GetInstanceID());
        if (it != anchors.end())
            it->second.position = TransformPose::CalculateLocalToWorld(*access.hierarchy, int32_t(access.index)).GetPosition();
    }
}

// Drops both interests at the reported place and makes the anchor pending. The cached position is
// left alone, so readers get the old value until Update tracks the transform again.
void ReflectionProbeAnchorManager::OnHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    ReflectionProbeAnchorManager* manager = s_AnchorManager;
    if (manager == nullptr)
        return;
    TransformChangeDispatch* changes = GetTransformChangeDispatch();
    TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch();
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransformAccess& access = accesses[i];
        const Transform* transform = access.hierarchy->transforms[access.index];
        if (transform == nullptr)
            continue;
        if (changes != nullptr && manager->m_ChangeSystem != -1)
            changes->SetSystemInterested(*access.hierarchy, access.index, manager->m_ChangeSystem, false);
        if (hierarchy != nullptr && manager->m_HierarchySystem != -1)
            hierarchy->SetSystemInterested(*access.hierarchy, access.index, manager->m_HierarchySystem, false);
        const int32_t instanceID = transform->GetInstanceID();
        manager->m_Anchors[instanceID].needsResolve = 1;
        manager->m_Pending.insert(instanceID);
    }
}

bool ReflectionProbeAnchorManager::Contains(const Transform& transform) const { return Contains(transform.GetInstanceID()); }

const ReflectionProbeAnchorManager::Anchor* ReflectionProbeAnchorManager::FindAnchor(int32_t instanceID) const
{
    auto it = m_Anchors.find(instanceID);
    return it != m_Anchors.end() ? &it->second : nullptr;
}

Vector3f ReflectionProbeAnchorManager::GetAnchorPosition(const Transform& transform) const
{
    const Anchor* anchor = FindAnchor(transform.GetInstanceID());
    // A zero vector may also be a real anchor position; FindAnchor tells the two cases apart.
    return anchor != nullptr ? anchor->position : Vector3f(0.0f, 0.0f, 0.0f);
}

int32_t ReflectionProbeAnchorManager::ComputeReflectionBounds(const Transform* anchor, const AABB& rendererBounds, AABB& outBounds, int32_t& outProbeIndex,
                                                              int32_t& outImportance) const
{
    // The outputs get their "no probe" values first, so the returns below that find no probe need
    // not set index or importance.
    outBounds = rendererBounds;
    outProbeIndex = -1;
    outImportance = -1;
    // An anchor nobody registered has no cached position; it selects like no anchor.
    const Anchor* entry = anchor != nullptr ? FindAnchor(anchor->GetInstanceID()) : nullptr;
    if (entry == nullptr)
        return 0;
    const Vector3f position = entry->position;
    const GameObject* gameObject = anchor->GetGameObject();
    const int32_t gameObjectID = gameObject != nullptr ? gameObject->GetInstanceID() : 0;
    if (const ReflectionProbes* probes = GetReflectionProbes(); probes != nullptr && gameObjectID != 0)
    {
        // The lookup writes to locals, so a failed one cannot disturb the outputs. A probe found
        // here takes precedence over terrain.
        int32_t probeID = 0, index = -1, importance = -1;
        if (probes->FindCubeProbeWithCullingIndex(gameObjectID, probeID, index, importance))
        {
            outProbeIndex = index;
            outImportance = importance;
            return probeID;
        }
    }
    AABB terrainBounds;
    if (ITerrainManager* terrains = GetITerrainManager(); terrains != nullptr && gameObjectID != 0 && terrains->GetTerrainBounds(gameObjectID, terrainBounds))
    {
        // The terrain's centre is shifted and its extents kept: centre (50, 0, 50) with an anchor
        // at (1, 1, 1) gives (51, 1, 51).
        outBounds = AABB(terrainBounds.m_Center + position, terrainBounds.m_Extent);
        return 0;
    }
    outBounds = AABB(position, rendererBounds.m_Extent);
    return 0;
}
