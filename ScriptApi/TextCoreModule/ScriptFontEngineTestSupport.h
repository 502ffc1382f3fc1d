#pragma once
// Test support: the script-side font engine over the engine's own calls (FreeType), with
// the core and text core assemblies open so that results are copied back into script
// arrays. WrapNative gives a native object the wrapper the engine would make for it; the
// fixture lets go of the wrappers before the runtime stops.

#include <gtest/gtest.h>

#include <vector>

#include "Modules/TextCore/Bindings/TextCoreBindings.h"
#include "Modules/TextCore/FontEngine.h"
#include "Modules/TextCore/TextCoreTestSupport.h"
#include "Modules/TextRendering/Font.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/TextCoreModule/FontEngine.h"
#include "ScriptApi/TextRenderingModule/Font.h"

class ScriptFontEngineTest : public TextureTest
{
protected:
    void RegisterTestClasses() override
    {
        TextureTest::RegisterTestClasses();
        TextRendering::RegisterFontClass();
        RegisterNovaManagerClass();
    }
    void SetUp() override
    {
        TextureTest::SetUp();
        TextCore::FontEngine::ShutdownFontEngine();
        Scripting::InstallRuntimeHooks();
        StartRuntime();
    }
    // Starts a run of the runtime with its own script manager over the two assemblies.
    void StartRuntime()
    {
        ScriptRuntime::InitializeDomain("Script font engine tests");
        RegisterTextCoreInternalCalls();
        m_Manager = NewObject<NovaManager>();
        dynamic_array<core::string> assemblies(kMemTempAlloc);
        assemblies.push_back(core::string("NuvroEngine.CoreModule.dll", kMemString));
        assemblies.push_back(core::string("NuvroEngine.TextCoreModule.dll", kMemString));
        dynamic_array<int32_t> flags(kMemTempAlloc);
        flags.push_back(0);
        flags.push_back(2);
        m_Manager->SetAssemblies(assemblies, flags);
        m_Manager->OpenAssemblies();
    }
    // Stops this run and starts the next, as the engine does between two of its starts:
    // nothing of the script side's statics is reset in between.
    void RestartRuntime()
    {
        ::Object::DestroyPersistentAware(m_Manager);
        ScriptRuntime::Shutdown();
        StartRuntime();
    }
    void TearDown() override
    {
        for (ScriptRuntime::Ref<ScriptRuntime::Object>& wrapper : m_Wrappers)
            if (::Object* native = static_cast<::Object*>(Scripting::GetCachedPtr(wrapper.Get())))
                native->SetScriptWrapper(nullptr);
        m_Wrappers.clear();
        NuvroEngine::TextCore::LowLevel::FontEngine::ReleaseSharedArrays();
        ::Object::DestroyPersistentAware(m_Manager);
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        TextCore::FontEngine::ShutdownFontEngine();
        TextureTest::TearDown();
    }
    // A wrapper as the engine makes one: no script constructor, which would create an
    // object of its own.
    template<typename Wrapper>
    ScriptRuntime::Ref<Wrapper> WrapNative(::Object* native)
    {
        ScriptRuntime::Ref<Wrapper> wrapper(static_cast<Wrapper*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<Wrapper>())));
        Scripting::ConnectScriptingWrapper(wrapper.Get(), native);
        m_Wrappers.push_back(ScriptRuntime::Ref<ScriptRuntime::Object>(wrapper.Get()));
        return wrapper;
    }
    ScriptRuntime::Ref<NuvroEngine::Font> WrapFont(TextRendering::Font* font) { return WrapNative<NuvroEngine::Font>(font); }
    // A font over the text core's plain test face.
    ScriptRuntime::Ref<NuvroEngine::Font> PlainFont()
    {
        TextRendering::Font* font = Make<TextRendering::Font>();
        font->GetFaceSource().fontData = TextCore::TrueTypeWriter::PlainFace();
        return WrapFont(font);
    }

    std::vector<ScriptRuntime::Ref<ScriptRuntime::Object>> m_Wrappers;
    NovaManager* m_Manager = nullptr;
};
