/*
 * Gives each set of trees its own LODGroupManager and a numbered slot that scene nodes use to name
 * it. Slots come from one table shared by the process, the lowest free one first, and return to it
 * when the registry is destroyed.
 */
#include "Modules/Terrain/Public/TreeLODGroupRegistry.h"

#include <vector>

#include "Runtime/Camera/SceneLODManager.h"
#include "Runtime/Graphics/LODGroup.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Slot i is held by a registry while taken[i]; slot 0 is the scene's.
std::vector<bool>& TakenSlots()
{
    static std::vector<bool> s_Taken;
    return s_Taken;
}

// Scene node slots are 16-bit.
constexpr size_t kMaxRegistrySlots = 0x10000;

uint16_t TakeSlot()
{
    std::vector<bool>& taken = TakenSlots();
    // The first use marks slot 0 as taken, so the search from 1 never hands out the scene's slot.
    if (taken.empty())
        taken.push_back(true);
    size_t slot = 1;
    while (slot < taken.size() && taken[slot])
        ++slot;
    // With all 16-bit slots in use 0 is returned, which FreeSlot ignores.
    if (slot >= kMaxRegistrySlots)
        return 0;
    if (slot == taken.size())
        taken.push_back(false);
    taken[slot] = true;
    LODManagerSlots& slots = GetLODManagerSlots();
    // The count only grows here, and freeing a slot leaves it unchanged. Slot 3 needs a count of
    // at least 4.
    if (slots.slotCount < int32_t(slot + 1))
        slots.slotCount = int32_t(slot + 1);
    return uint16_t(slot);
}

void FreeSlot(uint16_t slot)
{
    std::vector<bool>& taken = TakenSlots();
    if (slot != 0 && slot < taken.size())
        taken[slot] = false;
}
} // namespace

TreeLODGroupRegistry::TreeLODGroupRegistry() : m_Groups(std::make_unique<LODGroupManager>()), m_RegistryIndex(TakeSlot())
{
}

TreeLODGroupRegistry::~TreeLODGroupRegistry()
{
    FreeSlot(m_RegistryIndex);
}

size_t TreeLODGroupRegistry::GetRegistryCount()
{
    size_t count = 0;
    const std::vector<bool>& taken = TakenSlots();
    for (size_t i = 1; i < taken.size(); ++i)
        count += taken[i] ? 1 : 0;
    return count;
}

uint32_t TreeLODGroupRegistry::AddLODGroup(const LODGroup& group, const Vector3f& position, float size)
{
    LODGroupRecord record;
    group.FillRecordAt(record, position, size);
    return m_Groups->AddLODGroup(record);
}

void TreeLODGroupRegistry::Clear()
{
    // A fresh manager drops all groups at once, so indices start at 1 again; the settings must be
    // copied before the old manager is destroyed.
    auto fresh = std::make_unique<LODGroupManager>();
    fresh->SetLODBias(m_Groups->GetLODBias());
    fresh->SetMaximumLODLevel(m_Groups->GetMaximumLODLevel());
    fresh->SetCrossFadeAnimationDuration(m_Groups->GetCrossFadeAnimationDuration());
    m_Groups = std::move(fresh);
}

RenderNodeLodData TreeLODGroupRegistry::ComputeCameraLOD(int32_t cameraInstanceID, const LODParameters& parameters, double time)
{
    // Kept for PurgeCameras, which takes no time of its own.
    m_LastTime = time;
    return ComputeLODGroupCameraData(*m_Groups, cameraInstanceID, parameters, time);
}

void TreeLODGroupRegistry::PurgeCameras()
{
    m_Groups->PurgeCameras(m_LastTime);
}
