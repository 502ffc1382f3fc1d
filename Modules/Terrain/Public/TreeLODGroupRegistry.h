#pragma once
// The LOD groups of one tree renderer's instances of LOD prototypes, one group per
// instance, held in a LOD manager slot of the registry's own: camera culling takes the
// registry into its slot through the terrain manager and culls the instance renderers'
// entries by the levels it computes for them. A registry takes the lowest free slot after
// the scene's when it is made and frees it when it goes.
//
// Main thread only.

#include <cstdint>
#include <memory>

#include "Runtime/Camera/LODManagers.h"
#include "Runtime/Graphics/LODGroupManager.h"

class LODGroup;

class TreeLODGroupRegistry : public LODManager
{
public:
    TreeLODGroupRegistry();
    ~TreeLODGroupRegistry() override;
    TreeLODGroupRegistry(const TreeLODGroupRegistry&) = delete;
    TreeLODGroupRegistry& operator=(const TreeLODGroupRegistry&) = delete;

    // The registry's LOD manager slot (1 or more).
    uint16_t GetRegistryIndex() const { return m_RegistryIndex; }

    // A group with the LODs of `group` at a world position and of a world size; its index,
    // or 0 (with a warning) when the registry is full.
    uint32_t AddLODGroup(const LODGroup& group, const Vector3f& position, float size);
    // Forgets every group and the cameras' states.
    void Clear();
    uint32_t GetGroupCount() const { return m_Groups->GetRecordCount() - 1; }
    const LODGroupRecord& GetRecord(uint32_t index) const { return m_Groups->GetRecord(index); }

    void SetLODBias(float bias) { m_Groups->SetLODBias(bias); }
    float GetLODBias() const { return m_Groups->GetLODBias(); }
    void SetMaximumLODLevel(uint32_t level) { m_Groups->SetMaximumLODLevel(level); }
    uint32_t GetMaximumLODLevel() const { return m_Groups->GetMaximumLODLevel(); }
    void SetCrossFadeAnimationDuration(float seconds) { m_Groups->SetCrossFadeAnimationDuration(seconds); }
    float GetCrossFadeAnimationDuration() const { return m_Groups->GetCrossFadeAnimationDuration(); }

    RenderNodeLodData ComputeCameraLOD(int32_t cameraInstanceID, const LODParameters& parameters, double time) override;
    void PurgeCameras() override;

    // Slots the registries hold now (for tests).
    static size_t GetRegistryCount();

private:
    std::unique_ptr<LODGroupManager> m_Groups;
    uint16_t m_RegistryIndex = 0;
    double m_LastTime = 0.0;
};
