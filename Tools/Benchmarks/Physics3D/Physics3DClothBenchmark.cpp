// Cloth throughput, beside its competitor from the same run: one cloth of 32 × 32 particles
// (a level sheet one unit on a side, one edge held, swinging down) on a skinned mesh
// renderer's mesh, one
// frame of the cloth job per iteration: the skinned vertices handed over, the cloth scene
// stepped by 1/60 s, the results and normals written back. Theirs: the same sheet as a
// Bullet soft-body patch (the same edge held) in a bare soft-rigid world stepped by 1/60 s.
// After the usual table, a summary prints the pair's times and ratio.

#include <benchmark/benchmark.h>

#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectTestSupport.h"
#include "Runtime/Cloth/Cloth.h"
#include "Runtime/Cloth/ClothModule.h"
#include "Runtime/Dynamics/PhysicsRegistration.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Tools/Benchmarks/Physics3D/PhysicsBenchmarkMain.h"

namespace
{
constexpr int kClothSide = 32;
constexpr int kClothFrames = 300;
constexpr float kClothStep = 1.0f / 60.0f;

Vector3f SheetPoint(int row, int column)
{
    return Vector3f(float(column) / float(kClothSide - 1), 0.0f, float(row) / float(kClothSide - 1));
}

// The sheet as a mesh: positions row by row, two triangles per cell.
Mesh* MakeSheetMesh()
{
    Mesh* mesh = NewObject<Mesh>();
    mesh->ResizeVertices(kClothSide * kClothSide, 1u << kShaderChannelVertex, 0, DefaultChannelsLayout, DefaultStreamsLayout);
    const StrideIterator it = mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelVertex);
    std::vector<uint16_t> indices;
    for (int row = 0; row < kClothSide; ++row)
        for (int column = 0; column < kClothSide; ++column)
        {
            *it.As<Vector3f>(uint32_t(row * kClothSide + column)) = SheetPoint(row, column);
            if (row + 1 == kClothSide || column + 1 == kClothSide)
                continue;
            const uint16_t a = uint16_t(row * kClothSide + column);
            indices.insert(indices.end(), {a, uint16_t(a + 1), uint16_t(a + kClothSide), uint16_t(a + 1), uint16_t(a + kClothSide + 1), uint16_t(a + kClothSide)});
        }
    SubMesh subMesh;
    subMesh.indexCount = uint32_t(indices.size());
    mesh->SetIndexData(kMeshIndexFormat16, indices.data(), subMesh.indexCount, &subMesh, 1);
    return mesh;
}

void BM_EngineClothFrame(benchmark::State& state)
{
    Mesh* mesh = MakeSheetMesh();
    GameObject* owner = MakeGameObjectWithTransform();
    SkinnedMeshRenderer* renderer = NewObject<SkinnedMeshRenderer>();
    owner->AppendComponent(renderer);
    renderer->ResetToDefaults();
    renderer->SetMesh(mesh);
    owner->Activate();
    Nuvro::Cloth* cloth = NewObject<Nuvro::Cloth>();
    cloth->ResetToDefaults();
    for (int i = 0; i < kClothSide * kClothSide; ++i)
        cloth->m_Coefficients.push_back(ClothConstrainCoefficients{i < kClothSide ? 0.0f : Nuvro::Cloth::kUnlimited, Nuvro::Cloth::kUnlimited});
    owner->AppendComponent(cloth);
    cloth->Create();
    // What the renderer's skinning hands over every frame: positions and normals interleaved.
    std::vector<Vector3f> vertices;
    for (int row = 0; row < kClothSide; ++row)
        for (int column = 0; column < kClothSide; ++column)
            vertices.insert(vertices.end(), {SheetPoint(row, column), Vector3f(0, 1, 0)});
    for (auto _ : state)
    {
        cloth->SetSkinnedInput(vertices.data(), vertices.data() + 1, int32_t(2 * sizeof(Vector3f)));
        PhysicsKit::ClothScene* scene = PeekClothScene();
        scene->simulate(kClothStep);
        scene->fetchResults(true);
        cloth->CopyResults();
    }
    state.counters["particles"] = double(cloth->GetParticleCount());
    // The far corner's height in the kit cloth (the written vertices still blend from the
    // skinned ones: no late update raised the blend weight here).
    PhysicsKit::Cloth& kit = *cloth->GetKitCloth();
    if (kit.lockParticleData())
    {
        state.counters["bottom_y"] = double(kit.getParticles()[cloth->GetVertexToParticle()[kClothSide * kClothSide - 1]].y);
        kit.unlockParticleData();
    }
    DestroyGameObjectWithComponents(owner);
    Object::DestroyPersistentAware(mesh);
}
BENCHMARK(BM_EngineClothFrame)->Iterations(kClothFrames);

void BM_BulletSoftPatch(benchmark::State& state)
{
    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, -9.81f, 0));
    btSoftBodyWorldInfo& info = world.getWorldInfo();
    info.m_gravity = btVector3(0, -9.81f, 0);
    info.m_sparsesdf.Initialize();
    // Corners in the patch's order; its first row (the nodes 0 to 31) is the held edge.
    btSoftBody* patch = btSoftBodyHelpers::CreatePatch(info, btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(0, 0, 1), btVector3(1, 0, 1),
                                                       kClothSide, kClothSide, 0, true);
    for (int column = 0; column < kClothSide; ++column)
        patch->setMass(column, 0.0f);
    world.addSoftBody(patch);
    for (auto _ : state)
        world.stepSimulation(kClothStep, 0);
    state.counters["particles"] = double(patch->m_nodes.size());
    state.counters["bottom_y"] = double(patch->m_nodes[patch->m_nodes.size() - 1].m_x.y());
    world.removeSoftBody(patch);
    delete patch;
}
BENCHMARK(BM_BulletSoftPatch)->Iterations(kClothFrames);

void RegisterClothBenchmarkClasses()
{
    RegisterMeshClass();
    RegisterRendererClass();
    RegisterSkinnedMeshRendererClass();
    RegisterPhysicsClasses();
    RegisterClothClasses();
}
} // namespace

int main(int argc, char** argv)
{
    PhysicsBenchmarkModules modules;
    modules.registerClasses = &RegisterClothBenchmarkClasses;
    modules.start = &InitializeClothModule;
    modules.stop = &CleanupClothModule;
    return RunPhysicsBenchmarks(argc, argv, {{"BM_EngineClothFrame/iterations:300", "BM_BulletSoftPatch/iterations:300"}}, modules);
}
