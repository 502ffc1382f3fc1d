#pragma once
// Test support: a physics module that bakes every requested collision mesh, and makes
// one of any baked bytes handed to it, into a new handle and records bakes, creations and
// releases, so mesh tests can check when collision meshes are made and let go, and keeps
// the height fields terrains ask for. Install it with
// SetIPhysics and remove it with SetIPhysics(nullptr).

#include <cstdint>
#include <functional>
#include <vector>

#include "Runtime/Interfaces/ModuleInterfaces.h"

class TestPhysicsBake final : public IPhysics
{
public:
    struct Bake
    {
        const Mesh* mesh;
        int kind; // 0 triangle mesh, 1 convex mesh
        int cookingOptions;
        uintptr_t handle;
    };

    uintptr_t BakeCollisionMesh(Mesh& mesh, int kind, int cookingOptions) override
    {
        if (onBake)
            onBake(mesh, kind);
        bakes.push_back(Bake{&mesh, kind, cookingOptions, m_NextHandle});
        return m_NextHandle++;
    }
    struct Creation
    {
        int kind; // 0 triangle mesh, 1 convex mesh
        std::vector<uint8_t> bytes;
        uintptr_t handle;
    };
    uintptr_t CreateCollisionMesh(int kind, const void* bakedData, size_t size) override
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(bakedData);
        creations.push_back(Creation{kind, std::vector<uint8_t>(bytes, bytes + size), m_NextHandle});
        return m_NextHandle++;
    }
    // Height fields keep a copy of their description and samples; releasing one counts it.
    struct HeightField final : PhysicsHeightField
    {
        HeightField(TestPhysicsBake& owner, const HeightFieldDescription& desc) : owner(owner), description(desc)
        {
            const size_t count = desc.samples != nullptr ? size_t(desc.rows) * size_t(desc.columns) : 0;
            samples.assign(desc.samples, desc.samples + count);
            description.samples = nullptr;
        }
        void Release() override
        {
            ++owner.releasedHeightFields;
            delete this;
        }
        TestPhysicsBake& owner;
        HeightFieldDescription description;
        std::vector<uint32_t> samples;
    };
    PhysicsHeightField* CreateHeightField(const HeightFieldDescription& desc) override
    {
        HeightField* field = new HeightField(*this, desc);
        heightFields.push_back(field);
        return field;
    }
    void ReleaseTriangleMesh(uintptr_t handle) override { releasedTriangleMeshes.push_back(handle); }
    void ReleaseConvexMesh(uintptr_t handle) override { releasedConvexMeshes.push_back(handle); }

    std::vector<Bake> bakes;
    // Called at each bake before it is recorded, to look at the mesh as the bake sees it.
    std::function<void(Mesh& mesh, int kind)> onBake;
    std::vector<Creation> creations;
    std::vector<uintptr_t> releasedTriangleMeshes;
    std::vector<uintptr_t> releasedConvexMeshes;
    // Every field made, in order (the pointers dangle once released).
    std::vector<HeightField*> heightFields;
    int releasedHeightFields = 0;

private:
    uintptr_t m_NextHandle = 1;
};
