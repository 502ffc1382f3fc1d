#pragma once
// Test support of cloth: the skinned-mesh fixture with the 3D physics and cloth classes
// registered and a physics manager in its slot, and cloths on figures of the three-bone
// rig (six vertices in a strip two wide and three high, the bottom pair at y 0).

#include <gtest/gtest.h>

#include <initializer_list>

#include "Runtime/Cloth/Cloth.h"
#include "Runtime/Cloth/ClothModule.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsRegistration.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshTestSupport.h"

class ClothTest : public SkinnedMeshRendererTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        SkinnedMeshRendererTest::RegisterMoreTestClasses();
        RegisterPhysicsClasses();
        RegisterClothClasses();
    }
    void SetUp() override
    {
        SkinnedMeshRendererTest::SetUp();
        m_Physics = NewObject<PhysicsManager>();
        m_Physics->ResetToDefaults();
        SetManagerInContext(kPhysicsManager, m_Physics);
        m_Physics->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        InitializeClothModule();
    }
    void TearDown() override
    {
        EndClothUpdate();
        DestroyMeshesAndGameObjects();
        CleanupClothModule();
        SetManagerInContext(kPhysicsManager, nullptr);
        SkinnedMeshRendererTest::TearDown();
    }
    // A figure whose renderer skins also off screen, with a cloth added to it (which builds
    // it at once) and, when coefficients are given (maxDistance per vertex in order), built
    // again with them.
    struct ClothFigure
    {
        Figure figure;
        Nuvro::Cloth* cloth = nullptr;
    };
    ClothFigure MakeClothFigure(std::initializer_list<float> maxDistances, Mesh* mesh = nullptr)
    {
        ClothFigure made;
        made.figure = MakeFigure(mesh != nullptr ? mesh : MakeRig());
        made.figure.renderer->SetUpdateWhenOffscreen(true);
        made.cloth = Add<Nuvro::Cloth>(made.figure.root);
        if (maxDistances.size() == 0)
            return made;
        made.cloth->m_Coefficients.clear();
        for (float distance : maxDistances)
            made.cloth->m_Coefficients.push_back(ClothConstrainCoefficients{distance, Nuvro::Cloth::kUnlimited});
        made.cloth->Create();
        return made;
    }

    PhysicsManager* m_Physics = nullptr;
};
