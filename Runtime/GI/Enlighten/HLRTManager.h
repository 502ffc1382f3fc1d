#pragma once
// The engine's GI update manager: the kit's multithreaded manager, except that the systems
// the kit creates are AtlasedSystem objects, which tie a kit system to the realtime
// lightmap atlas its outputs are written into.

#include <atomic>
#include <cstdint>

#include "Platform/GIKit/GIKitUpdateManager.h"

class NuvroGPUTexture;

// The shared output textures of one realtime lightmap atlas. The kit's update thread
// sets the dirty and written bytes and destroys systems (lowering the use count) while the
// main thread reads them, so all of these are atomics.
struct AtlasTextureRecord
{
    enum Texture : int
    {
        kIrradiance = 0,
        kDirectionality = 1,
        kRGBXCopy = 2,
        kTextureCount = 3,
    };
    // Texture2D instance IDs; 0 for none.
    int32_t textures[kTextureCount] = {0, 0, 0};
    std::atomic<uint8_t> dirty[kTextureCount] = {0, 0, 0};
    std::atomic<uint8_t> written[kTextureCount] = {0, 0, 0};
    // One per registered system output placed in the atlas, plus one for the creating request.
    std::atomic<int32_t> useCount{1};
    std::atomic<int32_t> constructionCount{1};

    AtlasTextureRecord() { constructionCount.fetch_sub(1, std::memory_order_acq_rel); }
    bool IsUnused() const { return useCount.load(std::memory_order_acquire) == 0 && constructionCount.load(std::memory_order_acquire) == 0; }
};

class AtlasedSystem : public Enlighten::CpuSystem
{
public:
    AtlasedSystem(const Geo::GeoGuid& id, const Enlighten::InputWorkspace* workspace, const void* visibility)
        : Enlighten::CpuSystem(id, workspace, visibility, 0)
    {
    }
    // Runs where the kit destroys the system (its update thread): returns the atlas use
    // count of each output and releases the output texture objects.
    ~AtlasedSystem() override;

    // After a step solved the system: commits fresh output and marks the atlas textures
    // dirty, with the kit's validity of the output.
    void OnOutputWritten() override;

    AtlasTextureRecord* m_AtlasRecord = nullptr;
    NuvroGPUTexture* m_Textures[2] = {nullptr, nullptr};
};

class HLRTManager : public Enlighten::MultithreadCpuUpdateManager
{
public:
    // Kit allocation; the manager owns properties.m_ThreadGroup from here on.
    static HLRTManager* Create(const Enlighten::UpdateManagerProperties& properties);

    explicit HLRTManager(const Enlighten::UpdateManagerProperties& properties) : Enlighten::MultithreadCpuUpdateManager(properties) {}

    void Release() override;
    void Update() override { Enlighten::CpuUpdateManager::Update(); }
    Enlighten::BaseSystem* CreateSystem(const Geo::GeoGuid& id, const Enlighten::InputWorkspace* workspace, const void* visibility) override;
};
