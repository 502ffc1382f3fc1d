#pragma once
// What other subsystems read of a game object's LOD group without linking it: the
// group's instance ID, the renderers of each LOD's slots and the bounds of all its
// renderers. The LOD group class installs the query when it registers; until then no
// game object has an LOD group.

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class GameObject;

struct LODGroupInfo
{
    int32_t instanceID = 0;
    // The renderer instance ID of every slot (0 for an empty one), LOD after LOD; LOD i
    // has lodSlotCounts[i] of them.
    dynamic_array<int32_t> slotRenderers{kMemTempAlloc};
    dynamic_array<uint32_t> lodSlotCounts{kMemTempAlloc};
    // The box around the group's renderers in the group's own space; false when no
    // renderer contributes.
    bool hasBounds = false;
    Vector3f boundsMin = Vector3f(0, 0, 0);
    Vector3f boundsMax = Vector3f(0, 0, 0);
};

// False when the game object has no LOD group.
typedef bool (*LODGroupQuery)(const GameObject& gameObject, LODGroupInfo& info);

inline LODGroupQuery& LODGroupQuerySlot()
{
    static LODGroupQuery query = nullptr;
    return query;
}

inline void SetLODGroupQuery(LODGroupQuery query) { LODGroupQuerySlot() = query; }

inline bool QueryLODGroup(const GameObject& gameObject, LODGroupInfo& info)
{
    LODGroupQuery query = LODGroupQuerySlot();
    return query != nullptr && query(gameObject, info);
}
