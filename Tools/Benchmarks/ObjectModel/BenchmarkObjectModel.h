#pragma once
// The object model of a benchmark program that builds scenes of components: the core and
// game-object classes and the program's own registered and numbered, the manager slots
// resolved, the classes' integration groups set (so that objects activated together wake
// in the engine's order: a body before its colliders), the transform change dispatches
// made (unless a class's start-up makes them) and the message table built, and the program's manager put in its slot; all of it undone
// when the scope ends, in the engine's shutdown order.

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Serialization/LoadIntegrationQueue.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

#include <vector>

class BenchmarkObjectModel
{
public:
    explicit BenchmarkObjectModel(void (*registerClasses)())
    {
        GetMemoryManager().InitializeMainThread();
        InitializeObjectModel();
        RegisterCoreClasses();
        RegisterGameObjectClasses();
        registerClasses();
        GetTypeRegistry()->AssignRuntimeTypeIndices();
        CreateIntegrationGroupTable();
        RegisterIntegrationGroups();
        ClearManagerContext();
        ManagerSlots::Resolve();
        m_OwnsDispatches = GetTransformChangeDispatch() == nullptr;
        if (m_OwnsDispatches)
        {
            TransformChangeDispatch::InitializeClass();
            TransformHierarchyChangeDispatch::InitializeClass();
        }
        // Messages are numbered before the classes' start-up hooks register their handlers.
        GetMessageDispatchTable().Initialize(Object::GetTypeStatic());
        GetTypeRegistry()->CallInitializeCallbacks();
        GetMessageDispatchTable().Build();
    }

    // A manager made as code makes it, in its context slot until the scope ends. Managers go
    // before the classes' clean-up hooks, as at engine shutdown: a hook may free what a
    // manager still holds (the 3D physics manager's cooking object lives on the kit's
    // foundation, which the physics module's clean-up releases).
    template<typename Manager>
    Manager* AddManager(int slot)
    {
        Manager* manager = NewObject<Manager>();
        manager->ResetToDefaults();
        SetManagerInContext(slot, manager);
        manager->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Managers.push_back({slot, manager});
        return manager;
    }

    ~BenchmarkObjectModel()
    {
        for (auto it = m_Managers.rbegin(); it != m_Managers.rend(); ++it)
        {
            SetManagerInContext(it->slot, nullptr);
            Object::DestroyPersistentAware(it->manager);
        }
        GetMessageDispatchTable().Clear();
        GetTypeRegistry()->CallCleanupCallbacks();
        if (m_OwnsDispatches)
        {
            TransformHierarchyChangeDispatch::CleanupClass();
            TransformChangeDispatch::CleanupClass();
        }
        ClearManagerContext();
        DestroyIntegrationGroupTable();
        CleanupObjectModel();
    }

    BenchmarkObjectModel(const BenchmarkObjectModel&) = delete;
    BenchmarkObjectModel& operator=(const BenchmarkObjectModel&) = delete;

private:
    struct ManagerEntry
    {
        int slot;
        Object* manager;
    };
    std::vector<ManagerEntry> m_Managers;
    bool m_OwnsDispatches = false;
};
