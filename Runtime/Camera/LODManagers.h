#pragma once
// What camera culling asks of the LOD managers. A manager keeps LOD groups and, per
// camera, which LOD levels of each group are active and how far a cross-fade has gone.
// Slot 0 is the scene's LOD group manager (the renderers' LOD groups install it); the
// terrains' tree LOD managers take the slots after it. A scene node names its slot
// (`lodClear`) and its group (flag bits 0-27); a node whose slot holds no manager, or
// whose group the manager does not know, is not culled by LOD.

#include <cstdint>

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"

class LODManager
{
public:
    virtual ~LODManager() = default;
    // Takes in the groups' transform changes since the last cull.
    virtual void ApplyTransformChanges() {}
    // The camera's active level mask and fade of every group (by group index) at `time`;
    // they stay valid until the manager next computes for that camera.
    virtual RenderNodeLodData ComputeCameraLOD(int32_t cameraInstanceID, const LODParameters& parameters, double time) = 0;
    // Forgets the per-camera states not used for longer than the manager's time-out.
    virtual void PurgeCameras() {}
};

struct LODManagerSlots
{
    LODManager* sceneManager = nullptr;
    // The slots every cull provides: the scene's and those the tree managers take.
    int32_t slotCount = 1;
};

inline LODManagerSlots& GetLODManagerSlots()
{
    static LODManagerSlots s_Slots;
    return s_Slots;
}
inline void ResetLODManagerSlots() { GetLODManagerSlots() = LODManagerSlots(); }
