/*
 * Calls the material and shader bindings by their script names, the way scripts reach them, and
 * checks both the results and the native objects behind the wrappers. Small wrapper classes play
 * the script side; a test either binds one by hand or lets a creation call do it. The fixture
 * starts a script runtime for each test and registers the calls in it. Teardown order matters,
 * since native objects and script wrappers refer to each other and live in different systems.
 */
#include "Runtime/Shaders/Material/Bindings/MaterialBindings.h"

#include <functional>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCallTestSupport.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Shaders/Material/MaterialTestSupport.h"

namespace MaterialBindingsTestClasses
{
// The engine object wrapper of the script side: the native pointer comes first.
class MaterialWrapper : public ScriptRuntime::Object
{
public:
    // Expected to be null in a fresh wrapper; the creation tests tell success from failure by
    // whether it was filled in.
    void* m_CachedPtr;
};
class ShaderWrapper : public ScriptRuntime::Object
{
public:
    void* m_CachedPtr;
};
} // namespace MaterialBindingsTestClasses

using MaterialBindingsTestClasses::MaterialWrapper;
using MaterialBindingsTestClasses::ShaderWrapper;

NUVRO_SCRIPT_CLASS(MaterialWrapper, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Material") {}
NUVRO_SCRIPT_CLASS(ShaderWrapper, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Shader") {}

namespace
{
typedef System::Ref<System::String> ScriptString;
// Shared by the calls that take two wrappers: the two creation calls with a source and
// CopyPropertiesFromMaterial.
typedef void CreateCall(ScriptingObjectPtr, ScriptingObjectPtr);

// Owns the script runtime and the wrappers of one test. Setup installs the hooks, starts the
// domain and registers the calls; teardown detaches native objects, drops the wrappers, shuts the
// runtime down and only then removes the hooks.
class MaterialBindingsTest : public material_test::MaterialTest
{
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Material Binding Tests");
        RegisterMaterialInternalCalls();
    }
    void TearDown() override
    {
        // The materials let go of their wrappers before the script runtime frees them.
        dynamic_array<Object*> materials(kMemTempAlloc);
        // The objects are gathered in an array before any is destroyed, so destruction does not
        // disturb the search.
        Object::FindAllDerivedObjects(Material::GetTypeStatic(), materials, false);
        for (Object* material : materials)
            Object::DestroyPersistentAware(material);
        // Shaders outlive the runtime (their fixture destroys them later): the wrappers
        // scripts found them through are let go of first.
        dynamic_array<Object*> shaders(kMemTempAlloc);
        Object::FindAllDerivedObjects(Shader::GetTypeStatic(), shaders, false);
        for (Object* shader : shaders)
            shader->SetScriptWrapper(nullptr);
        // These references belong to the script runtime and must be gone before it shuts down.
        m_Wrappers.clear();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        MaterialTest::TearDown();
    }
    // Stores a reference so that the wrapper lives until teardown. The returned pointer is to the
    // object itself, so it stays valid when the vector grows.
    MaterialWrapper* NewWrapper()
    {
        m_Wrappers.push_back(ScriptRuntime::New<MaterialWrapper>());
        return m_Wrappers.back().Get();
    }
    // Binds in one direction only: the wrapper points at the material, but the material is not
    // told about the wrapper. That is enough for calls that merely resolve self.
    MaterialWrapper* Wrap(Material* material)
    {
        MaterialWrapper* wrapper = NewWrapper();
        wrapper->m_CachedPtr = material;
        return wrapper;
    }
    static Material& NativeOf(MaterialWrapper* wrapper) { return *static_cast<Material*>(wrapper->m_CachedPtr); }
    // True only when the call throws a script exception of exactly this class. Another script
    // exception or a normal return gives false, so callers cannot mistake a different failure for
    // the expected one.
    static bool RaisesNullReference(const std::function<void()>& invoke)
    {
        try
        {
            invoke();
        }
        catch (const ScriptRuntime::ScriptException& exception)
        {
            return std::string("System.NullReferenceException") == ScriptRuntime::GetObjectClass(exception.GetException())->FullName();
        }
        return false;
    }

    std::vector<ScriptRuntime::Ref<MaterialWrapper>> m_Wrappers;
};

TEST_F(MaterialBindingsTest, CreationFromAStringLogsAndGivesAMaterialOnTheErrorShader)
{
    MaterialWrapper* wrapper = NewWrapper();
    LogCapture capture;
    ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr)>("NuvroEngine.Material::CreateWithString")(wrapper);
    EXPECT_EQ(1, capture.Count("Trying to create a material from string - this is no longer supported."));
    ASSERT_NE(nullptr, wrapper->m_CachedPtr);
    // The wrapper must end up with a real material, whose shader is the fixture's error shader
    // with a single pass.
    EXPECT_EQ(m_ErrorShader, NativeOf(wrapper).GetShader());
    EXPECT_EQ(1, ScriptRuntime::ExpectInternalCall<int32_t(ScriptingObjectPtr)>("NuvroEngine.Material::get_passCount")(wrapper));
}

TEST_F(MaterialBindingsTest, CopyingFromANullMaterialLogsAndChangesNothing)
{
    Material* material = Material::CreateMaterial(MakeShader("Test/Copy", {{"_Glossiness", material_test::kFloat, 0.5f}}), 0);
    // Differs from the shader's default of 0.5, so a copy that reset the properties would be
    // noticed.
    material->SetFloat(ID("_Glossiness"), 0.75f);
    MaterialWrapper* wrapper = Wrap(material);
    // Taken after the float is set; comparing it later covers the material's content beyond the
    // one value read back.
    const uint32_t hash = material->ComputeContentHash();
    LogCapture capture;
    ScriptRuntime::ExpectInternalCall<CreateCall>("NuvroEngine.Material::CopyPropertiesFromMaterial")(wrapper, nullptr);
    EXPECT_EQ(1, capture.Count("Trying to copy properties from null material."));
    EXPECT_EQ(hash, material->ComputeContentHash());
    EXPECT_EQ(0.75f, ScriptRuntime::ExpectInternalCall<float(ScriptingObjectPtr, int32_t)>("NuvroEngine.Material::GetFloatImpl")(wrapper, ID("_Glossiness")));
}

// Follows one material from creation through a color, a keyword and the keyword list, checking
// that values written by one call are visible to another.
TEST_F(MaterialBindingsTest, CreatedMaterialsAreBoundAndForwardPropertiesAndKeywords)
{
    Shader* shader = MakeShader("Test/Script", {{"_Color", material_test::kColor, 1.0f}});
    // The reference keeps the shader's wrapper alive for the whole test, because this wrapper is
    // not in m_Wrappers.
    ScriptRuntime::Ref<ShaderWrapper> keepShader = ScriptRuntime::New<ShaderWrapper>();
    ShaderWrapper* shaderWrapper = keepShader.Get();
    shaderWrapper->m_CachedPtr = shader;
    MaterialWrapper* wrapper = NewWrapper();
    ScriptRuntime::ExpectInternalCall<CreateCall>("NuvroEngine.Material::CreateWithShader")(wrapper, shaderWrapper);
    ASSERT_NE(nullptr, wrapper->m_CachedPtr);
    EXPECT_EQ(shader, NativeOf(wrapper).GetShader());
    // A material made from a shader starts out with the shader's name.
    EXPECT_STREQ("Test/Script", NativeOf(wrapper).GetName());

    const ColorRGBAf red(1, 0, 0, 1);
    ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, int32_t, const ColorRGBAf*)>("NuvroEngine.Material::SetColorImpl_Injected")(wrapper, ID("_Color"), &red);
    ColorRGBAf read(0, 0, 0, 0);
    ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, int32_t, ColorRGBAf*)>("NuvroEngine.Material::GetColorImpl_Injected")(wrapper, ID("_Color"), &read);
    EXPECT_EQ(1.0f, read.r);
    EXPECT_EQ(0.0f, read.g);

    ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, ScriptString)>("NuvroEngine.Material::EnableKeyword")(wrapper, System::String::New("_FOG"));
    EXPECT_TRUE(ScriptRuntime::ExpectInternalCall<bool(ScriptingObjectPtr, ScriptString)>("NuvroEngine.Material::IsKeywordEnabled")(wrapper, System::String::New("_FOG")));
    typedef ScriptRuntime::Array<ScriptString> StringArray;
    System::Ref<StringArray> names = ScriptRuntime::ExpectInternalCall<System::Ref<StringArray>(ScriptingObjectPtr)>("NuvroEngine.Material::GetShaderKeywords")(wrapper);
    ASSERT_NE(nullptr, names.Get());
    // Only the keyword enabled above is listed, so the array has exactly one entry.
    ASSERT_EQ(1, names.Get()->Length());
    EXPECT_EQ("_FOG", (*names.Get())[0].Get()->ToUtf8());

    EXPECT_EQ(ID("_Color"), ScriptRuntime::ExpectInternalCall<int32_t(ScriptString)>("NuvroEngine.Shader::PropertyToID")(System::String::New("_Color")));
    // A default-constructed reference is a null string, which maps to -1 instead of raising.
    EXPECT_EQ(-1, ScriptRuntime::ExpectInternalCall<int32_t(ScriptString)>("NuvroEngine.Shader::PropertyToID")(ScriptString()));
}

TEST_F(MaterialBindingsTest, ScriptSetPassOutOfRangeFailsAndWrappersWithoutMaterialRaise)
{
    MaterialWrapper* wrapper = Wrap(Material::CreateMaterial(MakeShader("Test/Pass", {}), 0));
    LogCapture capture;
    // Pass -1 is an ordinary failure with a log message, in contrast to the missing material
    // below, which raises.
    EXPECT_FALSE(ScriptRuntime::ExpectInternalCall<bool(ScriptingObjectPtr, int32_t)>("NuvroEngine.Material::SetPass")(wrapper, -1));
    EXPECT_EQ(1, capture.Count("Trying to access pass -1, but material"));

    MaterialWrapper* unbound = NewWrapper();
    // Covers both ways of having no native object: a wrapper whose pointer was never set and a
    // null wrapper.
    for (ScriptingObjectPtr self : {static_cast<ScriptingObjectPtr>(unbound), ScriptingObjectPtr(nullptr)})
    {
        EXPECT_TRUE(RaisesNullReference([&] { ScriptRuntime::ExpectInternalCall<int32_t(ScriptingObjectPtr)>("NuvroEngine.Material::get_renderQueue")(self); }));
        EXPECT_TRUE(RaisesNullReference([&] { ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, int32_t, float)>("NuvroEngine.Material::SetFloatImpl")(self, 0, 1.0f); }));
    }
}

// The parameter of the ArgumentNullException the call raised; "" when it raised none.
std::string MissingArgumentOf(const std::function<void()>& invoke)
{
    try
    {
        invoke();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        const auto* thrown = static_cast<const System::ArgumentException*>(exception.GetException());
        EXPECT_EQ("System.ArgumentNullException", ScriptRuntime::GetObjectClass(thrown)->FullName());
        return thrown->m_ParamName.Get() != nullptr ? thrown->m_ParamName->ToUtf8() : "<none>";
    }
    return "";
}

TEST_F(MaterialBindingsTest, CreationFromANullOrDestroyedSourceNamesTheMissingArgument)
{
    // A wrapper that was never bound takes the place of a destroyed object, since both have no
    // native pointer to resolve.
    ScriptRuntime::Ref<ShaderWrapper> destroyedShader = ScriptRuntime::New<ShaderWrapper>();
    MaterialWrapper* destroyedMaterial = NewWrapper();
    for (ScriptingObjectPtr source : {ScriptingObjectPtr(nullptr), static_cast<ScriptingObjectPtr>(destroyedShader.Get())})
    {
        MaterialWrapper* wrapper = NewWrapper();
        EXPECT_EQ("shader", MissingArgumentOf([&] { ScriptRuntime::ExpectInternalCall<CreateCall>("NuvroEngine.Material::CreateWithShader")(wrapper, source); }));
        // The exception comes before any material is made, so the new wrapper must still be
        // unbound.
        EXPECT_EQ(nullptr, wrapper->m_CachedPtr);
    }
    for (ScriptingObjectPtr source : {ScriptingObjectPtr(nullptr), static_cast<ScriptingObjectPtr>(destroyedMaterial)})
    {
        MaterialWrapper* wrapper = NewWrapper();
        // The expected name differs from the shader case, which shows that each creation call
        // reports its own parameter.
        EXPECT_EQ("source", MissingArgumentOf([&] { ScriptRuntime::ExpectInternalCall<CreateCall>("NuvroEngine.Material::CreateWithMaterial")(wrapper, source); }));
        EXPECT_EQ(nullptr, wrapper->m_CachedPtr);
    }
}

TEST_F(MaterialBindingsTest, ShaderFindKnowsFormerNamesAndIsSilentAboutUnknownOnes)
{
    Shader* diffuse = MakeShader("Legacy Shaders/Diffuse", {});
    ScriptRuntime::Ref<ShaderWrapper> keep = ScriptRuntime::New<ShaderWrapper>();
    // Connects both sides, so the shader knows its wrapper and Find can return this very object;
    // the pointer comparisons below rely on that.
    Scripting::ConnectScriptingWrapper(keep.Get(), diffuse);
    auto* find = ScriptRuntime::ExpectInternalCall<ScriptingObjectPtr(ScriptString)>("NuvroEngine.Shader::Find");
    LogCapture capture;
    EXPECT_EQ(keep.Get(), find(System::String::New("Legacy Shaders/Diffuse")));
    // The short former name leads to the same shader as its full present name.
    EXPECT_EQ(keep.Get(), find(System::String::New("Diffuse")));
    EXPECT_EQ(nullptr, find(System::String::New("No Such Shader")));
    EXPECT_EQ(nullptr, find(ScriptString()));
    // Checked after all four lookups, so neither the unknown nor the null name may have logged
    // anything.
    EXPECT_TRUE(capture.Records().empty());
    // The shader outlives the script runtime: it lets go of its wrapper first.
    diffuse->SetScriptWrapper(nullptr);
}
} // namespace
