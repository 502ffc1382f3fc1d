#pragma once
// Test support for line and trail renderers: the object model with both classes, the
// transform dispatches, a renderer scene and a recording device, and a camera to run
// the types' prepare callbacks with.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderScene/TestRendererScene.h"
#include "Runtime/Graphics/RendererTypeDispatch.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Graphics/TransientBuffers.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Transform/TransformTestSupport.h"

// Parameterised by the job worker count.
class LineRendererTest : public GameObjectTest, public testing::WithParamInterface<int>
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterRendererClass();
        RegisterLineRendererClass();
        RegisterTrailRendererClass();
    }
    void SetUp() override
    {
        SetJobWorkerCountOverride(GetParam());
        InitJobSystem();
        GameObjectTest::SetUp();
        SetRendererScene(&m_Scene);
        SetGfxDevice(&m_Device);
        SetRenderBufferManager(&m_Buffers);
    }
    void TearDown() override
    {
        // Every strip job ends (and stops writing its buffer) before the buffers go.
        m_Device.WaitOnAllGeometryJobFences(GfxGeometryJobs::Get().ExchangeFenceCount(0));
        GfxGeometryJobs::Get().Reset();
        ReleaseAllTransientBuffers();
        m_Buffers.Cleanup();
        GameObjectTest::TearDown();
        SetRenderBufferManager(nullptr);
        SetGfxDevice(nullptr);
        SetRendererScene(nullptr);
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }

    template<typename T>
    T* MakeStripRenderer(const Vector3f& position = Vector3f(0, 0, 0), bool active = true)
    {
        GameObject* gameObject = MakeGameObject("strip");
        TransformOf(gameObject)->SetLocalPosition(position);
        T* renderer = Add<T>(gameObject);
        renderer->ResetToDefaults();
        if (active)
            gameObject->Activate();
        return renderer;
    }

    // Runs the type's prepare callback for the renderers, as the camera loop does.
    template<typename T>
    void Prepare(std::initializer_list<T*> renderers, bool shadowPass = false)
    {
        std::vector<void*> list;
        for (T* renderer : renderers)
            list.push_back(static_cast<BaseRenderer*>(renderer));
        RendererCallbackCameraData camera;
        camera.worldToCamera = Matrix4x4f::identity;
        camera.projection = Matrix4x4f::identity;
        camera.position = Vector3f(0, 0, 0);
        camera.shadowPass = shadowPass;
        T::PrepareGeometryJobs(list.data(), list.size(), &camera);
    }

    ScopedTransformDispatches m_Dispatches;
    TestRendererScene m_Scene;
    RecordingGfxDevice m_Device;
    RenderBufferManager m_Buffers;
};
