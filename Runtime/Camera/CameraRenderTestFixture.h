/*
 * Lets a test cull and render cameras without real graphics and look at what happened. The fixture
 * connects its own device, scene and material queries to the engine's globals, and messages sent
 * to a recorder component pass through the dispatch table into a function that notes their names.
 * The members are used by address, so they have to be disconnected in the teardown before the
 * fixture is destroyed.
 */
#pragma once
// Test support for culling and rendering cameras: the camera test set-up plus a
// recording graphics device with the built-in names, a test renderer scene, the test
// material queries, empty render hooks, and a script stand-in that records the camera
// messages it receives and may run an action on each.

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraMessages.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/TestCameraMaterialQueries.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderScene/TestRendererScene.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Shaders/ShaderPassContext.h"

// A behaviour with its own type record, so that the dispatch table can hold handlers for it and
// Add can create it by type.
class CameraScriptRecorder : public Behaviour
{
public:
    CameraScriptRecorder(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    std::vector<std::string> messages;
    std::function<void(const std::string&)> onMessage;
};

inline void RecordCameraMessage(Object* receiver, int32_t messageIndex, const void*)
{
    auto* recorder = static_cast<CameraScriptRecorder*>(receiver);
    // The handler is shared by three messages, so the name is looked up from the index instead of
    // being fixed per handler.
    const std::string name = MessageDispatchTable::GetMessage(messageIndex)->name;
    recorder->messages.push_back(name);
    // Runs a copy: the action may replace or clear onMessage while it runs, which would otherwise
    // destroy the function being executed. The name is recorded first, so the action already finds
    // it in the list.
    if (std::function<void(const std::string&)> action = recorder->onMessage)
        action(name);
}

class CameraRenderTest : public CameraTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraTest::RegisterMoreTestClasses();
        // The type has to be known to the object system, with its base, size and factory, before a
        // component of it can be added to a game object.
        RegisterObjectClass({&CameraScriptRecorder::s_Type, Behaviour::GetTypeStatic(), "CameraScriptRecorder", "", "Core", 100031,
                             sizeof(CameraScriptRecorder), &ProduceObjectOfType<CameraScriptRecorder>});
    }
    void RegisterHandlers() override
    {
        MessageDispatchTable& table = GetMessageDispatchTable();
        const CameraMessages& messages = GetCameraMessages();
        // Handlers exist for these three messages; another message sent to a recorder leaves no
        // trace in its list.
        for (const EngineMessage* message : {&messages.onPreCull, &messages.onPreRender, &messages.onPostRender})
            table.RegisterHandler(&CameraScriptRecorder::s_Type, *message, &RecordCameraMessage, nullptr);
    }
    void SetUp() override
    {
        CameraTest::SetUp();
        InitBuiltinShaderParamNames();
        SetGfxDevice(&device);
        SetRendererScene(&scene);
        SetCameraMaterialQueries(&materials);
        ResetCameraRenderHooks();
    }
    void TearDown() override
    {
        // The cameras go first, while the device, scene and queries are still connected; the rest
        // is undone in the reverse order of the set-up.
        CameraTest::TearDown();
        ResetCameraRenderHooks();
        SetCameraMaterialQueries(nullptr);
        SetRendererScene(nullptr);
        SetGfxDevice(nullptr);
        CleanupBuiltinShaderParamNames();
    }

    // A camera drawing the whole 100 x 100 screen with a recorder on its game object.
    Camera* MakeRenderCamera(const char* name = "Main Camera")
    {
        Camera* camera = MakeCamera(name);
        camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
        // The member always points at the newest recorder, so a test with two cameras must save
        // the first pointer before making the second.
        recorder = Add<CameraScriptRecorder>(camera->GetGameObject());
        return camera;
    }
    int BuiltinVectorIndex(const char* name)
    {
        // The index starts at -1 and BuiltinVector uses the result unchecked, so a name passed
        // there has to be a known built-in vector.
        int index = -1;
        FindBuiltinVectorParam(name, &index);
        return index;
    }
    Vector4f BuiltinVector(const char* name)
    {
        const float* v = device.GetBuiltinParams().vectors[BuiltinVectorIndex(name)];
        return Vector4f(v[0], v[1], v[2], v[3]);
    }

    RecordingGfxDevice device;
    TestRendererScene scene;
    TestCameraMaterialQueries materials;
    ShaderPassContext passContext;
    CameraScriptRecorder* recorder = nullptr;
};
