/*
 * Answers camera culling's LOD queries by passing them to the main LOD group manager. Each query
 * turns the culling parameters into the manager's camera form, lets it compute that camera's state
 * and returns pointers to the resulting masks and fades. One static slot object serves all callers
 * and goes into slot 0 only when that is free.
 */
#include "Runtime/Camera/SceneLODManager.h"

#include "Runtime/Graphics/LODGroup.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
class SceneLODGroupSlot : public LODManager
{
public:
    void ApplyTransformChanges() override { UpdateLODGroups(); }

    RenderNodeLodData ComputeCameraLOD(int32_t cameraInstanceID, const LODParameters& parameters, double time) override
    {
        LODGroupManager* manager = GetLODGroupManager();
        if (manager == nullptr)
            return RenderNodeLodData();
        // Kept because PurgeCameras gets no time of its own; it purges by the time of the latest
        // query.
        m_LastTime = time;
        return ComputeLODGroupCameraData(*manager, cameraInstanceID, parameters, time);
    }

    void PurgeCameras() override
    {
        if (LODGroupManager* manager = GetLODGroupManager())
            manager->PurgeCameras(m_LastTime);
    }

private:
    double m_LastTime = 0.0;
};
} // namespace

RenderNodeLodData ComputeLODGroupCameraData(LODGroupManager& groups, int32_t cameraInstanceID, const LODParameters& parameters, double time)
{
    LODCameraParameters camera;
    camera.position = parameters.cameraPosition;
    camera.fieldOfView = parameters.fieldOfView;
    camera.orthographic = parameters.isOrthographic;
    camera.orthographicSize = parameters.orthoSize;
    const TimeManager* timeManager = GetTimeManagerPtr();
    const float timeStep = timeManager != nullptr ? timeManager->GetDeltaTime() : 0.0f;
    const LODGroupManager::CameraState& state = groups.ComputeCameraLOD(cameraInstanceID, camera, time, timeStep);
    RenderNodeLodData data;
    // The result borrows the manager's arrays, so it must not be used after that camera's state is
    // resized or removed.
    data.activeLodMasks = state.masks.data();
    data.fadeValues = state.fades.data();
    data.count = uint32_t(state.masks.size());
    return data;
}

LODManager& GetSceneLODManager()
{
    static SceneLODGroupSlot s_Slot;
    return s_Slot;
}

void InstallSceneLODManager()
{
    LODManagerSlots& slots = GetLODManagerSlots();
    if (slots.sceneManager == nullptr)
        slots.sceneManager = &GetSceneLODManager();
}
