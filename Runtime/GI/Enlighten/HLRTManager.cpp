#include "Runtime/GI/Enlighten/HLRTManager.h"

#include "Platform/GIKit/GIKitBase.h"
#include "Runtime/GI/Enlighten/NuvroGPUTextureUpdater.h"

AtlasedSystem::~AtlasedSystem()
{
    for (int output = 0; output < 2; ++output)
    {
        if (m_AtlasRecord != nullptr)
            m_AtlasRecord->useCount.fetch_sub(1, std::memory_order_acq_rel);
        if (m_Textures[output] != nullptr)
        {
            m_Textures[output]->Release();
            m_Textures[output] = nullptr;
        }
    }
}

void AtlasedSystem::OnOutputWritten()
{
    Enlighten::SolutionSpace* space = GetSolutionSpace();
    if (space == nullptr || !space->HasFreshOutput())
        return;
    space->Commit();
    if (m_AtlasRecord == nullptr)
        return;
    // Our kit keeps one validity for both outputs. The written byte is stored before the
    // dirty byte, so a main thread that sees dirty also sees the texels and validity.
    const uint8_t valid = space->IsOutputValid() ? 1 : 0;
    for (int output = 0; output < 2; ++output)
    {
        m_AtlasRecord->written[output].store(valid, std::memory_order_release);
        m_AtlasRecord->dirty[output].store(1, std::memory_order_release);
    }
}

HLRTManager* HLRTManager::Create(const Enlighten::UpdateManagerProperties& properties)
{
    return Geo::GeoNew<HLRTManager>(__FILE__, properties);
}

void HLRTManager::Release()
{
    Geo::GeoDelete(this, __FILE__);
}

Enlighten::BaseSystem* HLRTManager::CreateSystem(const Geo::GeoGuid& id, const Enlighten::InputWorkspace* workspace, const void* visibility)
{
    // Input-lighting precision hint 0, as the runtime manager configures the kit.
    return Geo::GeoNew<AtlasedSystem>("AtlasedSystem", id, workspace, visibility);
}
