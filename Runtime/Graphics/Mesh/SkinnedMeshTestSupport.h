/*
 * Builds the engine surroundings a skinned mesh test needs and takes them down again, and offers a
 * cloth that notes what the renderer tells it. SetUp starts the job workers, then installs the
 * device, the scene and two settings managers; TearDown removes them once the meshes and game
 * objects are gone. In between, a test can make a rig, put a figure on it and step frames with
 * UpdateRenderers.
 */
#pragma once
// Test support of skinned meshes: a fixture with game objects, transforms, the renderer
// scene, the mesh and renderer classes, the settings, job workers and the recording
// device, and figures of the three-bone rig (SkinnedMeshRigTestSupport.h).

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRigTestSupport.h"
#include "Runtime/Graphics/RenderScene/TestRendererScene.h"
#include "Runtime/Graphics/RendererTypeDispatch.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformTestSupport.h"

// A cloth that records the renderer's calls in order ("prepare", "root pose", "vertices")
// with the root pose seen and the vertices handed over; it writes `written` (when set) into
// the positions it is handed, and reports `centre` and `extents` as its bounds.
class RecordingSkinnedMeshCloth : public SkinnedMeshCloth
{
public:
    // Keeps the renderer's address for OnRootPoseRecorded, which gets no argument, so the renderer
    // must still exist when that call comes.
    bool OnPrepareSkinning(SkinnedMeshRenderer& renderer) override
    {
        calls.push_back("prepare");
        rootPoseAtPrepare = renderer.GetClothRootPose() != nullptr;
        preparedRenderer = &renderer;
        return false;
    }
    void OnRootPoseRecorded() override
    {
        calls.push_back("root pose");
        // The pose is copied, so it can be compared after the renderer has changed. Without a
        // pose, the last copy stays.
        if (preparedRenderer != nullptr && preparedRenderer->GetClothRootPose() != nullptr)
            rootPose = *preparedRenderer->GetClothRootPose();
    }
    // Writes through the const pointer into the caller's buffer, and changes the first vertex's
    // position only: one Vector3f at the start. handedNormals and handedStride hold the latest
    // call, while handOvers counts them all.
    void SetSkinnedVertices(const void* positions, const void* normals, const void*, int32_t stride, int) override
    {
        calls.push_back("vertices");
        ++handOvers;
        handedNormals = normals != nullptr;
        handedStride = stride;
        if (positions != nullptr && written.has_value())
            std::memcpy(const_cast<void*>(positions), &*written, sizeof(Vector3f));
    }
    void GetSimulatedBounds(Vector3f& boundsCentre, Vector3f& boundsExtents) const override
    {
        boundsCentre = centre;
        boundsExtents = extents;
    }

    std::vector<std::string> calls;
    SkinnedMeshRenderer* preparedRenderer = nullptr;
    bool rootPoseAtPrepare = false;
    SkinnedRootPose rootPose{};
    int handOvers = 0;
    bool handedNormals = false;
    int32_t handedStride = 0;
    std::optional<Vector3f> written;
    Vector3f centre{0, 0, 0};
    Vector3f extents{0, 0, 0};
};

class SkinnedMeshRendererTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterRendererClass();
        RegisterMeshClass();
        RegisterSkinnedMeshRendererClass();
        RegisterPlayerSettingsClass();
        RegisterQualitySettingsClass();
    }
    void SetUp() override
    {
        // The workers start before the base fixture and stop as the last step of TearDown, so they
        // cover everything in between.
        CreateJobSystem("Job", "Worker", 2);
        GameObjectTest::SetUp();
        // The caps are shared by all tests: without the reset here and in TearDown, masks set by
        // one test would reach the next.
        ResetGraphicsCaps();
        for (int32_t& mask : GetGraphicsCaps().vertexFormatMasks)
            mask = 0xF;
        InstallSharedMeshDataReleaser();
        SetGfxDevice(&m_Device);
        SetRendererScene(&m_Scene);
        m_PlayerSettings = NewObject<PlayerSettings>();
        // Both flags are set explicitly, so tests do not depend on the defaults of the class.
        m_PlayerSettings->m_GpuSkinning = false;
        m_PlayerSettings->m_LegacyClampBlendShapeWeights = false;
        SetManagerInContext(kPlayerSettings, m_PlayerSettings);
        m_Quality = NewObject<QualitySettings>();
        m_Quality->ResetToDefaults();
        SetManagerInContext(kQualitySettings, m_Quality);
    }
    void TearDown() override
    {
        // These go first, while the managers, the scene and the device are still installed for
        // whatever their destruction calls.
        DestroyMeshesAndGameObjects();
        // The context lets go of both managers before they are destroyed, so it holds no dangling
        // pointer.
        SetManagerInContext(kQualitySettings, nullptr);
        SetManagerInContext(kPlayerSettings, nullptr);
        Object::DestroyPersistentAware(m_Quality);
        Object::DestroyPersistentAware(m_PlayerSettings);
        GameObjectTest::TearDown();
        SetRendererScene(nullptr);
        SetGfxDevice(nullptr);
        SetSharedMeshDataReleaser(nullptr);
        ResetGraphicsCaps();
        DestroyJobSystem();
    }
    // Destroys the meshes and game objects the test made that are still alive.
    void DestroyMeshesAndGameObjects()
    {
        // IDs are kept instead of pointers because a test may destroy a mesh itself; such an ID
        // gives null and is skipped.
        for (int32_t id : m_MeshIDs)
            if (Object* mesh = Object::IDToPointer(id))
                Object::DestroyPersistentAware(mesh);
        m_MeshIDs.clear();
        DestroyCreatedGameObjects();
    }
    // Runs what follows with that many job workers.
    static void RestartJobs(int workers)
    {
        // TearDown stops whichever job system is running, so a test need not restore the worker
        // count.
        DestroyJobSystem();
        CreateJobSystem("Job", "Worker", workers);
    }

    Mesh* NewMesh()
    {
        Mesh* mesh = NewObject<Mesh>();
        m_MeshIDs.push_back(mesh->GetInstanceID());
        return mesh;
    }
    Mesh* MakeRig(bool tangents = false)
    {
        // The scratch mesh is tracked like the rig and also lives until the meshes are destroyed.
        Mesh* scratch = NewMesh();
        Mesh* rig = NewMesh();
        LoadThreeBoneRig(*rig, *scratch, tangents);
        return rig;
    }
    // An active figure: a root with the renderer, and the three bones as a chain under it.
    struct Figure
    {
        GameObject* root = nullptr;
        SkinnedMeshRenderer* renderer = nullptr;
        Transform* bones[3] = {};
    };
    Figure MakeFigure(Mesh* mesh, const char* name = "figure")
    {
        Figure figure;
        figure.root = MakeGameObject(name);
        Transform* parent = TransformOf(figure.root);
        // Each bone becomes the parent of the next, so local heights of 0, 1 and 1 put the bones
        // 0, 1 and 2 above the root.
        for (int b = 0; b < 3; ++b)
        {
            GameObject* bone = MakeGameObject("bone", parent);
            figure.bones[b] = TransformOf(bone);
            figure.bones[b]->SetLocalPosition(Vector3f(0, b == 0 ? 0.0f : 1.0f, 0));
            parent = figure.bones[b];
        }
        figure.renderer = Add<SkinnedMeshRenderer>(figure.root);
        figure.renderer->SetMesh(mesh);
        dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
        for (Transform* bone : figure.bones)
            bones.push_back(PPtr<Transform>(bone));
        figure.renderer->SetBones(bones);
        // Activation comes last, when the renderer already has its mesh and all three bones.
        figure.root->Activate();
        return figure;
    }
    static SkinnedMeshRendererManager& Manager() { return *GetSkinnedMeshRendererManager(); }
    void UpdateRenderers()
    {
        // One call is one frame: callbacks run before the update, and the frame advances after
        // both.
        GetRendererTypeDispatch().RunFrameCallbacks(&m_Scene);
        GetRendererTypeDispatch().UpdateAll(&m_Scene);
        GetRendererTypeDispatch().AdvanceFrame();
    }

    // As a member this spans SetUp and TearDown, and being declared first it outlives the device
    // and the scene.
    ScopedTransformDispatches m_Dispatches;
    RecordingGfxDevice m_Device;
    TestRendererScene m_Scene;
    PlayerSettings* m_PlayerSettings = nullptr;
    QualitySettings* m_Quality = nullptr;
    std::vector<int32_t> m_MeshIDs;
};
