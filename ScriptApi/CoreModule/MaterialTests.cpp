// The script classes Material and Shader over the engine's material calls: the typed
// overloads and shortcuts the script side adds, and the engine's answers they surface.

#include "ScriptApi/CoreModule/Material.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/NovaBindings.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Shaders/Material/Bindings/MaterialBindings.h"
#include "Runtime/Shaders/Material/MaterialTestSupport.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace
{
namespace Script = NuvroEngine;
using ScriptRuntime::Ref;

// Tests write names as plain literals, and each call makes the script string that the script
// side's methods take.
Ref<System::String> Text(const char* text)
{
    return System::String::New(text);
}

// The class, parameter (for argument errors) and message of what the call raised.
template<typename F>
std::string MaterialErrorOf(F call)
{
    try
    {
        call();
    }
    catch (ScriptRuntime::ScriptException& exception)
    {
        const auto* thrown = static_cast<const System::ArgumentException*>(exception.GetException());
        std::string text = ScriptRuntime::GetObjectClass(thrown)->FullName();
        // The parameter name is read only once the class name has matched, since another exception
        // need not carry one. A null shader gives "System.ArgumentNullException shader"; other
        // classes give their name alone.
        if (text == "System.ArgumentNullException")
            text += " " + (System::String::Utf8Of(thrown->m_ParamName));
        return text;
    }
    // An empty text means that nothing was raised, so a test expecting an error fails on the
    // comparison.
    return "";
}

// Runs the script runtime on top of the native material fixture. Tests work with raw pointers to
// script objects; these stay valid because m_Keep holds a reference to each until TearDown.
class MaterialScriptTest : public material_test::MaterialTest
{
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        Scripting::InstallRuntimeHooks();
        // The domain and the internal calls have to be there before the first wrapper is made and
        // before a script method forwards to the engine.
        ScriptRuntime::InitializeDomain("Material script tests");
        RegisterMaterialInternalCalls();
        RegisterNovaInternalCalls();
        // One property of each kind the tests use, and two passes, so 0 and 1 are the valid pass
        // numbers. "_Missing" is left out on purpose.
        m_Shader = MakeShader("Game/Figure", {{"_Color", material_test::kColor, 1.0f}, {"_Glow", material_test::kFloat, 0.0f},
                                              {"_MainTex", material_test::kTexture, 0.0f}}, 2);
        m_ShaderWrapper = Wrap<Script::Shader>(m_Shader);
    }
    void TearDown() override
    {
        // Tests create materials through script constructors and record no native pointers, so the
        // materials are found by type. They go first, while the runtime and the shaders still
        // exist.
        dynamic_array<Object*> materials(kMemTempAlloc);
        Object::FindAllDerivedObjects(Material::GetTypeStatic(), materials, false);
        for (Object* material : materials)
            Object::DestroyPersistentAware(material);
        // The shaders outlive the script runtime: they let go of their wrappers first.
        for (int32_t id : m_WrappedIDs)
            if (Object* native = Object::IDToPointer(id))
                native->SetScriptWrapper(nullptr);
        // The references are dropped while the runtime still runs; after this the raw wrapper
        // pointer would dangle, so it is cleared too.
        m_Keep.clear();
        m_ShaderWrapper = nullptr;
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        MaterialTest::TearDown();
    }
    // Makes a script object for an existing native one and joins the two. The native object must
    // not be null, as its instance ID is read; the ID, not the pointer, is kept so that TearDown
    // can skip objects already gone.
    template<typename T>
    T* Wrap(::Object* native)
    {
        Ref<T> wrapper = ScriptRuntime::New<T>();
        Scripting::ConnectScriptingWrapper(wrapper.Get(), native);
        m_WrappedIDs.push_back(native->GetInstanceID());
        m_Keep.push_back(wrapper);
        return wrapper.Get();
    }
    // Goes through the script constructor that takes a shader, so each call gives a separate
    // material on "Game/Figure".
    Script::Material* NewMaterial()
    {
        Ref<Script::Material> material = ScriptRuntime::New<Script::Material>(m_ShaderWrapper);
        m_Keep.push_back(material);
        return material.Get();
    }

    Shader* m_Shader = nullptr;
    // Not an owner: the reference that Wrap put into m_Keep keeps it alive.
    Script::Shader* m_ShaderWrapper = nullptr;
    std::vector<Ref<ScriptRuntime::Object>> m_Keep;
    std::vector<int32_t> m_WrappedIDs;
};

TEST_F(MaterialScriptTest, TypedOverloadsStoreIntsAsFloatsAndVectorsAsColours)
{
    Script::Material* material = NewMaterial();
    // 3 is exact as a float, so the reads by name and by id can be compared without a tolerance.
    material->SetInt(Text("_Glow"), 3);
    EXPECT_EQ(material->GetFloat(Text("_Glow")), 3.0f);
    EXPECT_EQ(material->GetFloat(Script::Shader::PropertyToID(Text("_Glow"))), 3.0f);

    // Values above 1 show that the colour path does not clamp: 2, 3 and 4 come back as g, b and a.
    material->SetVector(Text("_Color"), Script::Vector4{1.0f, 2.0f, 3.0f, 4.0f});
    const Script::Color color = material->GetColor(Text("_Color"));
    EXPECT_EQ((std::vector<float>{color.r, color.g, color.b, color.a}), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
    material->set_color(Script::Color{0.5f, 0.25f, 0.0f, 1.0f});
    EXPECT_EQ(material->GetVector(Text("_Color")).y, 0.25f);
    EXPECT_TRUE(material->HasProperty(Text("_Glow")));
    EXPECT_FALSE(material->HasProperty(Text("_Missing")));
}

TEST_F(MaterialScriptTest, TheMainTexturesScaleAndOffsetAreSetApart)
{
    Script::Material* material = NewMaterial();
    material->set_mainTextureOffset(Script::Vector2{0.25f, 0.5f});
    // The scale is set after the offset, so the offset checks below fail if writing one half
    // resets the other.
    material->set_mainTextureScale(Script::Vector2{2.0f, 3.0f});
    EXPECT_EQ(material->mainTextureOffset().x, 0.25f);
    EXPECT_EQ(material->mainTextureOffset().y, 0.5f);
    EXPECT_EQ(material->mainTextureScale().y, 3.0f);
    // The shader declares "_MainTex", but no texture was assigned, and setting offset and scale
    // does not assign one.
    EXPECT_EQ(material->mainTexture().Get(), nullptr);
}

TEST_F(MaterialScriptTest, MissingPropertiesLogAndAnswerNeutralValues)
{
    Script::Material* material = NewMaterial();
    LogCapture log;
    EXPECT_EQ(material->GetFloat(Text("_Missing")), 0.0f);
    EXPECT_EQ(log.Count("Material doesn't have a float or range property '_Missing'"), 1);
    // The neutral answer is scale 1, 1 and offset 0, 0, which leaves texture coordinates
    // unchanged. Each of the two getters logs once, hence the count of 2.
    const Script::Vector2 scale = material->GetTextureScale(Text("_Missing"));
    const Script::Vector2 offset = material->GetTextureOffset(Text("_Missing"));
    EXPECT_EQ((std::vector<float>{scale.x, scale.y, offset.x, offset.y}), (std::vector<float>{1.0f, 1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(log.Count("Material doesn't have a texture property '_Missing'"), 2);

    // A null source is logged, not raised, unlike in the copying constructor.
    material->CopyPropertiesFromMaterial(nullptr);
    EXPECT_EQ(log.Count("Trying to copy properties from null material."), 1);
}

TEST_F(MaterialScriptTest, PassesQueuesAndKeywords)
{
    Script::Material* material = NewMaterial();
    ASSERT_EQ(material->passCount(), 2);
    LogCapture log;
    // The first numbers outside the range on either side: with two passes, -1 and 2 fail and 1
    // still works.
    EXPECT_FALSE(material->SetPass(-1));
    EXPECT_FALSE(material->SetPass(2));
    EXPECT_EQ(log.Count("Trying to access pass -1, but material 'Game/Figure' subshader (0) has only 2 valid passes."), 1);
    EXPECT_EQ(log.Count("Trying to access pass 2, but material 'Game/Figure' subshader (0) has only 2 valid passes."), 1);
    EXPECT_TRUE(material->SetPass(1));

    // The shader's own queue is remembered instead of assumed, so the check after -1 holds
    // whatever its value is.
    const int32_t shaderQueue = material->renderQueue();
    material->set_renderQueue(3100);
    EXPECT_EQ(material->renderQueue(), 3100);
    material->set_renderQueue(-1);
    EXPECT_EQ(material->renderQueue(), shaderQueue);

    material->EnableKeyword(Text("_GLOW_ON"));
    // Enabling is not counted: the keyword is listed once after two calls, and a single disable
    // removes it.
    material->EnableKeyword(Text("_GLOW_ON"));
    Ref<ScriptRuntime::Array<Ref<System::String>>> keywords = material->shaderKeywords();
    ASSERT_EQ(keywords->Length(), 1);
    EXPECT_EQ((*keywords)[0]->ToUtf8(), "_GLOW_ON");
    EXPECT_TRUE(material->IsKeywordEnabled(Text("_GLOW_ON")));
    material->DisableKeyword(Text("_GLOW_ON"));
    EXPECT_EQ(material->shaderKeywords()->Length(), 0);
}

TEST_F(MaterialScriptTest, CreationNeedsALiveSourceAndAStringGivesTheErrorShader)
{
    // A wrapper never connected to a native object stands in for a destroyed shader: the reference
    // is not null, yet there is no engine object behind it.
    Ref<Script::Shader> keepDestroyed = ScriptRuntime::New<Script::Shader>();
    Script::Shader* destroyed = keepDestroyed.Get();
    EXPECT_EQ(MaterialErrorOf([&] { ScriptRuntime::New<Script::Material>(destroyed); }), "System.ArgumentNullException shader");
    // The casts pick the constructor; a bare nullptr would fit several of them.
    EXPECT_EQ(MaterialErrorOf([&] { ScriptRuntime::New<Script::Material>(static_cast<Script::Shader*>(nullptr)); }), "System.ArgumentNullException shader");
    EXPECT_EQ(MaterialErrorOf([&] { ScriptRuntime::New<Script::Material>(static_cast<Script::Material*>(nullptr)); }), "System.ArgumentNullException source");

    LogCapture log;
    // The obsolete constructor, called as the runtime's allocation would call it.
    Ref<Script::Material> fromText(static_cast<Script::Material*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<Script::Material>())));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    fromText->ctor(Text("Shader \"Old\" {}"));
#pragma GCC diagnostic pop
    m_Keep.push_back(fromText);
    EXPECT_EQ(log.Count("Trying to create a material from string - this is no longer supported."), 1);
    EXPECT_EQ(log.CountOfType(kLogTypeError), 1);
    // Stops the test here when no native material was made, as the next line dereferences the
    // pointer.
    ASSERT_NE(fromText->GetCachedPointer(), nullptr);
    EXPECT_EQ(static_cast<Material*>(fromText->GetCachedPointer())->GetShader(), m_ErrorShader);
    // One pass, not the two of "Game/Figure", is a second sign that the error shader is in use.
    EXPECT_EQ(fromText->passCount(), 1);

    Ref<Script::Material> copy = ScriptRuntime::New<Script::Material>(NewMaterial());
    m_Keep.push_back(copy);
    // Compares identity: the copy's shader answers with the wrapper already connected, not a new
    // one.
    EXPECT_EQ(copy->shader().Get(), m_ShaderWrapper);
}

TEST_F(MaterialScriptTest, ShaderFindAndGlobalKeywords)
{
    Shader* diffuse = MakeShader("Legacy Shaders/Diffuse", {});
    Script::Shader* wrapper = Wrap<Script::Shader>(diffuse);
    LogCapture log;
    // No shader is called plain "Diffuse"; the lookup reaches "Legacy Shaders/Diffuse" through the
    // renamed shader's newer name.
    EXPECT_EQ(Script::Shader::Find(Text("Diffuse")).Get(), wrapper);
    EXPECT_EQ(Script::Shader::Find(Text("Game/Figure")).Get(), m_ShaderWrapper);
    EXPECT_EQ(Script::Shader::Find(Text("Nothing/Here")).Get(), nullptr);
    EXPECT_TRUE(log.Records().empty());

    const int before = ShaderKeywordRegistry::GetCount();
    Script::Shader::EnableKeyword(Text("_NEW_GLOBAL"));
    EXPECT_EQ(ShaderKeywordRegistry::GetCount(), before + 1);
    // Asked for only after the count was checked, because this call could itself add the keyword.
    const int index = ShaderKeywordRegistry::GetOrCreate("_NEW_GLOBAL");
    EXPECT_TRUE(GetDefaultPassContext().keywords.IsEnabled(index));
    Script::Shader::DisableKeyword(Text("_NEW_GLOBAL"));
    EXPECT_FALSE(GetDefaultPassContext().keywords.IsEnabled(index));
}
} // namespace
