#pragma once
// A game-object fixture for tests of the navigation manager and its components: the
// navigation classes registered, the transform change dispatches their interests live
// in, the manager at hand, and the objects a test keeps in `m_Made` destroyed at its
// end, after its game objects.

#include <memory>
#include <vector>

#include "Modules/AI/Manager/NavMeshAgent.h"
#include "Modules/AI/Manager/NavMeshData.h"
#include "Modules/AI/Manager/NavMeshManager.h"
#include "Modules/AI/Manager/NavMeshObstacle.h"
#include "Modules/AI/Manager/NavMeshProjectSettings.h"
#include "Modules/AI/Manager/NavMeshSettings.h"
#include "Modules/AI/Manager/OffMeshLink.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Transform/TransformTestSupport.h"

class NavMeshComponentsTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterNavMeshDataClass();
        RegisterNavMeshSettingsClass();
        RegisterNavMeshProjectSettingsClass();
        RegisterNavMeshObstacleClass();
        RegisterOffMeshLinkClass();
        RegisterNavMeshAgentClass();
    }
    void SetUp() override
    {
        // The components register their change interests when the classes initialise.
        if (GetTransformChangeDispatch() == nullptr)
            m_Dispatches = std::make_unique<ScopedTransformDispatches>();
        GameObjectTest::SetUp();
    }
    void TearDown() override
    {
        DestroyCreatedGameObjects();
        for (Object* object : m_Made)
            Object::DestroyPersistentAware(object);
        m_Made.clear();
        GameObjectTest::TearDown();
    }
    static NavMeshManager& Manager() { return *GetNavMeshManager(); }

    std::vector<Object*> m_Made;
    std::unique_ptr<ScopedTransformDispatches> m_Dispatches;
};
