// The script calls of the GUI's built-in materials: each hands out the script object of
// its own material, made from its hidden shader, and null while that shader is missing.

#include "PlatformBindings/IMGUI/GUIMaterialBindings.h"

#include <gtest/gtest.h>

#include <vector>

#include "Modules/IMGUI/GUIClipMaterials.h"
#include "Modules/IMGUI/IMGUITestSupport.h"
#include "Platform/ScriptRuntime/InternalCallTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace GUIMaterialBindingsTestClasses
{
// The engine object wrapper of the script side: the native pointer comes first.
class GUIMaterialWrapper : public ScriptRuntime::Object
{
public:
    void* m_CachedPtr;
};
} // namespace GUIMaterialBindingsTestClasses

using GUIMaterialBindingsTestClasses::GUIMaterialWrapper;

NUVRO_SCRIPT_CLASS(GUIMaterialWrapper, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Material") {}

namespace
{
typedef ScriptingObjectPtr MaterialGetter();

class GUIMaterialBindingsTest : public imgui_test::LegacyGUITest
{
protected:
    void RegisterTestClasses() override
    {
        LegacyGUITest::RegisterTestClasses();
        RegisterTexture2DClass();
    }
    void SetUp() override
    {
        LegacyGUITest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("GUI Material Binding Tests");
        RegisterGUIMaterialInternalCalls();
    }
    void TearDown() override
    {
        // The materials let go of their wrappers before the script runtime frees them.
        ClearGUIMaterialCache();
        dynamic_array<Object*> materials(kMemTempAlloc);
        Object::FindAllDerivedObjects(Material::GetTypeStatic(), materials, false);
        for (Object* material : materials)
            Object::DestroyPersistentAware(material);
        m_Wrappers.clear();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        ResetGUIPixelGrid();
        LegacyGUITest::TearDown();
    }
    // Gives the material a script object of its own, as the script layer would.
    GUIMaterialWrapper* Wrap(Material* material)
    {
        m_Wrappers.push_back(ScriptRuntime::New<GUIMaterialWrapper>());
        GUIMaterialWrapper* wrapper = m_Wrappers.back().Get();
        wrapper->m_CachedPtr = material;
        material->SetScriptWrapper(wrapper);
        return wrapper;
    }

    std::vector<ScriptRuntime::Ref<GUIMaterialWrapper>> m_Wrappers;
};

TEST_F(GUIMaterialBindingsTest, EachCallHandsOutItsOwnMaterialAndNullWhileItsShaderIsMissing)
{
    const struct
    {
        const char* call;
        Material* (*native)();
        const char* shader;
    } cases[] = {
        {"NuvroEngine.GUI::get_blendMaterial", &GetGUIBlendMaterial, "Hidden/Internal-GUITextureClip"},
        {"NuvroEngine.GUI::get_blitMaterial", &GetGUIBlitMaterial, "Hidden/Internal-GUITextureBlit"},
        {"NuvroEngine.GUI::get_roundedRectMaterial", &GetGUIRoundedRectMaterial, "Hidden/Internal-GUIRoundedRect"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        MaterialGetter* get = ScriptRuntime::ExpectInternalCall<MaterialGetter>(c.call);
        ASSERT_NE(nullptr, get);
        EXPECT_EQ(nullptr, get()) << "no shader yet";
    }
    // Every shader exists before any material is asked for, so that a call answering
    // another call's material is seen.
    for (const auto& c : cases)
        MakeShader(c.shader, {{"_MainTex", material_test::kTexture, 0.0f}, {"_ManualTex2SRGB", material_test::kFloat, 0.0f}});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        Material* material = c.native();
        ASSERT_NE(nullptr, material);
        GUIMaterialWrapper* wrapper = Wrap(material);
        ScriptingObjectPtr answered = ScriptRuntime::FindInternalCall<MaterialGetter>(c.call)();
        EXPECT_EQ(static_cast<ScriptRuntime::Object*>(wrapper), answered);
        EXPECT_EQ(material, Scripting::GetCachedPtr(answered));
    }
}
} // namespace
