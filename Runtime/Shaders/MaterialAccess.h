#pragma once
// What renderers ask of the material system when they fill render nodes: a material's
// shared data by instance ID (loading and rebuilding it on the main thread, or only
// looking it up from a render job) and the default material's data for empty slots.
// Every returned record carries one counted reference for the caller.

#include <cstdint>

#include "Runtime/Shaders/SharedMaterialData.h"

class MaterialAccess
{
public:
    virtual ~MaterialAccess() = default;

    // Main thread: loads the material when needed and rebuilds stale data. Null when no
    // material has the ID; customRenderQueue receives the material's m_CustomRenderQueue.
    virtual SharedMaterialData* AcquireSharedData(int32_t materialID, int32_t& customRenderQueue) = 0;
    // Any thread, nothing loaded or built. loaded tells whether an object has the ID; the
    // data is null for a missing material and for one whose data is not ready.
    virtual SharedMaterialData* TryAcquireSharedData(int32_t materialID, int32_t& customRenderQueue, bool& loaded) = 0;
    // Any thread: false for a material that is not loaded or whose data is not ready.
    virtual bool IsSharedDataReady(int32_t materialID, bool& loaded) = 0;
    // The data of the default material, or null.
    virtual SharedMaterialData* AcquireDefaultSharedData() = 0;
};

// The installed access; null while no material system runs.
inline MaterialAccess*& MaterialAccessSlot()
{
    static MaterialAccess* s_Access = nullptr;
    return s_Access;
}
inline MaterialAccess* GetMaterialAccess() { return MaterialAccessSlot(); }
inline void SetMaterialAccess(MaterialAccess* access) { MaterialAccessSlot() = access; }
