#pragma once
// The engine's GI update manager: the kit's multithreaded manager, except that the systems
// the kit creates are AtlasedSystem objects, which carry the runtime manager's data for
// the system (filled by it after the kit creates the system).

#include "Platform/GIKit/GIKitUpdateManager.h"

class AtlasedSystem : public Enlighten::CpuSystem
{
public:
    AtlasedSystem(const Geo::GeoGuid& id, const Enlighten::InputWorkspace* workspace, const void* visibility)
        : Enlighten::CpuSystem(id, workspace, visibility, 0)
    {
    }

    // The runtime manager's record of the system; null until it fills it.
    void* m_RuntimeData = nullptr;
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
