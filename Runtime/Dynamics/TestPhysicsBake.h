#pragma once
// Test support: a physics module that bakes every requested collision mesh into a new
// handle and records bakes and releases, so mesh tests can check when collision meshes
// are made and let go. Install it with SetIPhysics and remove it with SetIPhysics(nullptr).

#include <cstdint>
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
        bakes.push_back(Bake{&mesh, kind, cookingOptions, m_NextHandle});
        return m_NextHandle++;
    }
    void ReleaseTriangleMesh(uintptr_t handle) override { releasedTriangleMeshes.push_back(handle); }
    void ReleaseConvexMesh(uintptr_t handle) override { releasedConvexMeshes.push_back(handle); }

    std::vector<Bake> bakes;
    std::vector<uintptr_t> releasedTriangleMeshes;
    std::vector<uintptr_t> releasedConvexMeshes;

private:
    uintptr_t m_NextHandle = 1;
};
