#pragma once
// The GUI script tests' fixture: behaviours' OnGUI code on the real player loop, with
// the GUI module loaded, a recording device and the built-in default skin (a script
// asset of the skin class with plain styles).

#include <gtest/gtest.h>

#include <memory>

#include "PlatformBindings/IMGUI/GUIEventBindings.h"
#include "PlatformBindings/IMGUI/GUIStyleBindings.h"
#include "PlatformBindings/IMGUI/GUIUtilityBindings.h"
#include "PlatformBindings/IMGUI/IMGUIRegistration.h"
#include "Modules/IMGUI/GUIDefaultSkin.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Misc/BuiltinResourceRegistry.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Serialization/TestPersistentManager.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/IMGUIModule/GUISkin.h"
#include "ScriptApi/IMGUIModule/GUIStyle.h"

class GUIScriptFixture : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("NuvroEngine.TextRenderingModule.dll");
        m_MoreImages.push_back("NuvroEngine.IMGUIModule.dll");
        // The module is loaded before the script domain starts, as the engine loads it.
        RegisterIMGUIModule(m_Registry);
        m_Registry.moduleInitialize.Invoke();
        ScriptLoopTest::SetUp();
        // The GUI sets its clip on the device in every pass.
        SetGfxDevice(&m_Device);
        RegisterGUIEventInternalCalls();
        RegisterGUIStyleInternalCalls();
        RegisterGUIUtilityInternalCalls();
        RegisterRectOffsetInternalCalls();
        // The layout fits a root into the screen.
        m_Screen = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Screen->Add<int32_t()>("NuvroEngine.Screen::get_width()", [] { return 800; });
        m_Screen->Add<int32_t()>("NuvroEngine.Screen::get_height()", [] { return 600; });
        RegisterScriptableObjectInternalCalls();
        GetGUIEventManager().ClearEvents();
        m_Files.AddFileObject("Library/nuvro default resources", 11000, kSkinInstanceID);
        SetPersistentManager(&m_Files);
        RegisterBuiltinResources();
        MakeDefaultSkin();
    }
    void TearDown() override
    {
        GetGUIEventManager().ClearEvents();
        ResetDefaultGUISkin();
        if (m_Skin != nullptr)
            Object::DestroyPersistentAware(m_Skin);
        m_Skin = nullptr;
        m_Screen.reset();
        ScriptLoopTest::TearDown();
        SetGfxDevice(nullptr);
        m_Registry.moduleCleanup.Invoke();
        ResetEternalGUIState();
        ResetBuiltinResourceRegistryForTests();
        SetPersistentManager(nullptr);
    }

    // The built-in default skin: a script asset of the skin class with a plain button and
    // label style.
    void MakeDefaultSkin()
    {
        const TypeRecord* type = NovaBehaviour::GetTypeStatic();
        const int32_t instanceID = GetBuiltinResourceRegistry().GetResourceInstanceID(type, core::string("GameSkin/GameSkin.guiskin"));
        ASSERT_NE(0, instanceID);
        auto* skin = static_cast<NovaBehaviour*>(Object::Produce(type, type, instanceID, kMemBaseObject, kCreateObjectDefault));
        skin->GetManagedReference().SetScriptByClass(*skin, ScriptRuntime::ClassOf<NuvroEngine::GUISkin>(), nullptr);
        m_Skin = skin;
        ASSERT_NE(nullptr, skin->GetInstance());
        NuvroEngine::GUISkin& script = *static_cast<NuvroEngine::GUISkin*>(skin->GetInstance());
        script.m_button = ScriptRuntime::New<NuvroEngine::GUIStyle>();
        script.m_label = ScriptRuntime::New<NuvroEngine::GUIStyle>();
        script.m_window = ScriptRuntime::New<NuvroEngine::GUIStyle>();
        script.m_box = ScriptRuntime::New<NuvroEngine::GUIStyle>();
        script.m_toggle = ScriptRuntime::New<NuvroEngine::GUIStyle>();
        // The other built-in styles are made plain, and all are named.
        script.BuildStyleCache();
    }
    NuvroEngine::GUISkin& Skin() { return *static_cast<NuvroEngine::GUISkin*>(m_Skin->GetInstance()); }
    static void Queue(int64_t type, float x, float y, Vector2f delta = Vector2f(0.0f, 0.0f))
    {
        InputEvent event(0);
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        event.delta = delta;
        GetGUIEventManager().QueueEvent(event);
    }
    static int32_t HotControl() { return GetGUIStateForDisplay(0)->GetHotControl(); }

    static constexpr int32_t kSkinInstanceID = 7002;
    ModuleCallbackRegistry m_Registry;
    RecordingGfxDevice m_Device;
    TestPersistentManager m_Files;
    NovaBehaviour* m_Skin = nullptr;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Screen;
};

