// The screen tint on the camera's image message: a plain copy while off, a copy through
// the tint material with the colour while on, and the shader, material and property id
// found or made once. The engine's graphics calls are recorded.

#include "Game/AbilityEffects/ScreenTintEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Math/Color.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::AbilityEffects::ScreenTintEffect;
using ScriptRuntime::Ref;

// Differs from the effect's initial -1, so a test can tell a looked-up id from one never asked
// for.
constexpr int32_t kRecordedPropertyId = 77;
// Only the addresses of these two are used: a non-null m_CachedPtr makes a script object count as
// alive.
int s_NativeMaterialStandIn;
int s_NativeShaderStandIn;

// What the recorders below saw, in call order. The calls list holds one readable entry per engine
// call, and each copy adds one element to sources, destinations and materials, so the same index
// in those three describes the same copy.
struct TintCallLog
{
    std::vector<std::string> calls;
    std::vector<ScriptRuntime::Object*> sources, destinations;
    // Held, so that a material the effect let go of is still there for the tear-down.
    std::vector<Ref<ScriptRuntime::Object>> materials;
    NuvroEngine::Color color;
    int32_t colorId = 0;
    Ref<NuvroEngine::Shader> shader;
};
// The recorders are plain functions without a fixture argument, so they reach the running test's
// log through this pointer; it is set in SetUp and cleared in TearDown.
TintCallLog* s_TintLog = nullptr;

ScriptRuntime::Object* RecordShaderFind(Ref<System::String> name)
{
    s_TintLog->calls.push_back("find " + name->ToUtf8());
    return s_TintLog->shader.Get();
}
int32_t RecordPropertyToId(Ref<System::String> name)
{
    s_TintLog->calls.push_back("property " + name->ToUtf8());
    return kRecordedPropertyId;
}
void RecordCreateWithShader(ScriptRuntime::Object* material, ScriptRuntime::Object* shader)
{
    s_TintLog->calls.push_back(shader == s_TintLog->shader.Get() ? "material from the shader" : "material from another shader");
    // Without a native pointer the effect would take its new material for a destroyed one and make
    // another on the next request.
    static_cast<NuvroEngine::Material*>(material)->m_CachedPtr = &s_NativeMaterialStandIn;
}
void RecordSetColor(ScriptRuntime::Object*, int32_t id, const ColorRGBAf* color)
{
    s_TintLog->calls.push_back("colour");
    s_TintLog->colorId = id;
    s_TintLog->color = NuvroEngine::Color{color->r, color->g, color->b, color->a};
}
void RecordBlit(ScriptRuntime::Object* source, ScriptRuntime::Object* destination)
{
    s_TintLog->calls.push_back("copy");
    s_TintLog->sources.push_back(source);
    s_TintLog->destinations.push_back(destination);
    // A plain copy has no material; the null keeps this list in step with sources and
    // destinations.
    s_TintLog->materials.push_back(nullptr);
}
void RecordBlitMaterial(ScriptRuntime::Object* source, ScriptRuntime::Object* destination, ScriptRuntime::Object* material, int32_t pass, bool)
{
    s_TintLog->calls.push_back("copy through material, pass " + std::to_string(pass));
    s_TintLog->sources.push_back(source);
    s_TintLog->destinations.push_back(destination);
    s_TintLog->materials.push_back(material);
}

class ScreenTintEffectTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        // The log and its shader must be ready before an effect renders, because the recorders
        // write through the pointer and the find call returns that shader.
        s_TintLog = &m_Log;
        m_Log.shader = ScriptRuntime::New<NuvroEngine::Shader>();
        m_Log.shader->m_CachedPtr = &s_NativeShaderStandIn;
        ScriptRuntime::AddInternalCall("NuvroEngine.Shader::Find", &RecordShaderFind);
        ScriptRuntime::AddInternalCall("NuvroEngine.Shader::PropertyToID", &RecordPropertyToId);
        ScriptRuntime::AddInternalCall("NuvroEngine.Material::CreateWithShader", &RecordCreateWithShader);
        ScriptRuntime::AddInternalCall("NuvroEngine.Material::SetColorImpl_Injected(System.Int32,NuvroEngine.Color&)", &RecordSetColor);
        ScriptRuntime::AddInternalCall("NuvroEngine.Graphics::Blit2", &RecordBlit);
        ScriptRuntime::AddInternalCall("NuvroEngine.Graphics::Internal_BlitMaterial", &RecordBlitMaterial);
        m_Effect = &ScriptOf<ScreenTintEffect>(AddScript<ScreenTintEffect>("camera"));
        m_Source = ScriptRuntime::New<NuvroEngine::RenderTexture>();
        m_Destination = ScriptRuntime::New<NuvroEngine::RenderTexture>();
    }
    // The native pointers set by the fixture are addresses of plain ints, not engine objects, so
    // they are nulled on the current material, on the recorded ones and on the shader before the
    // references are dropped and the base fixture tears down.
    void TearDown() override
    {
        if (m_Effect->TintMaterial != nullptr)
            m_Effect->TintMaterial->m_CachedPtr = nullptr;
        for (const Ref<ScriptRuntime::Object>& material : m_Log.materials)
            if (material.Get() != nullptr)
                static_cast<NuvroEngine::Material*>(material.Get())->m_CachedPtr = nullptr;
        m_Log.shader->m_CachedPtr = nullptr;
        // Emptied only after the loop above, since the log holds the references through which
        // replaced materials are reached.
        m_Log = TintCallLog{};
        s_TintLog = nullptr;
        m_Source = m_Destination = nullptr;
        ScriptLoopTest::TearDown();
    }
    void Render() { m_Effect->OnRenderImage(m_Source, m_Destination); }

    TintCallLog m_Log;
    ScreenTintEffect* m_Effect = nullptr;
    Ref<NuvroEngine::RenderTexture> m_Source, m_Destination;
};

TEST_F(ScreenTintEffectTest, OffTheImageIsCopiedUnchangedAndNothingIsMade)
{
    Render();
    EXPECT_EQ((std::vector<std::string>{"copy"}), m_Log.calls);
    EXPECT_EQ(m_Source.Get(), m_Log.sources[0]);
    EXPECT_EQ(m_Destination.Get(), m_Log.destinations[0]);
    // Still -1 and null: the switched-off path returns before the property lookup and before the
    // material is asked for.
    EXPECT_EQ(-1, m_Effect->ColorPropertyId);
    EXPECT_EQ(nullptr, m_Effect->TintMaterial.Get());
}

TEST_F(ScreenTintEffectTest, OnTheImageGoesThroughTheTintMaterialMadeOnceWithTheColour)
{
    m_Effect->TintEnabled = true;
    EXPECT_EQ(0.25f, m_Effect->TintColor.a) << "the colour a new effect starts with";
    Render();
    // Changed between two renders to show that the kept material receives the new colour.
    m_Effect->TintColor = NuvroEngine::Color{1.0f, 0.0f, 0.5f, 0.75f};
    Render();
    const std::string find = std::string("find ") + ScreenTintEffect::kShaderName;
    const std::string property = std::string("property ") + ScreenTintEffect::kColorPropertyName;
    // The first render gives the first five entries: the property comes before the shader because
    // the id is resolved before Material is called. The second adds only a colour and a copy, so
    // nothing is looked up or made twice. Pass -1 is what the copy without an explicit pass hands
    // on.
    EXPECT_EQ((std::vector<std::string>{property, find, "material from the shader", "colour", "copy through material, pass -1", "colour",
                                        "copy through material, pass -1"}),
              m_Log.calls);
    EXPECT_EQ(kRecordedPropertyId, m_Log.colorId);
    // The log keeps the last colour set, so 0.5 and 0.75 come from the second render.
    EXPECT_EQ(0.5f, m_Log.color.b);
    EXPECT_EQ(0.75f, m_Log.color.a);
    ASSERT_EQ(2u, m_Log.materials.size());
    EXPECT_EQ(m_Effect->TintMaterial.Get(), m_Log.materials[0].Get());
    EXPECT_EQ(m_Log.materials[0].Get(), m_Log.materials[1].Get());
    EXPECT_EQ(m_Destination.Get(), m_Log.destinations[1]);

    // Only the calls are cleared; the lookups and the material stay in the effect, yet the next
    // render must not use them.
    m_Log.calls.clear();
    m_Effect->TintEnabled = false;
    Render();
    EXPECT_EQ((std::vector<std::string>{"copy"}), m_Log.calls) << "switched off again: a plain copy";
}

TEST_F(ScreenTintEffectTest, ADestroyedMaterialIsMadeAgainFromTheShaderFoundBefore)
{
    m_Effect->TintEnabled = true;
    Render();
    // This reference keeps the old object in existence, so the final inequality compares two
    // distinct live addresses.
    Ref<NuvroEngine::Material> first = m_Effect->TintMaterial;
    // A null native pointer is how a destroyed engine object looks to a script: the reference
    // remains, but op_Implicit gives false.
    first->m_CachedPtr = nullptr;
    m_Log.calls.clear();
    Render();
    // Neither a find nor a property entry: the shader and the id outlive the material.
    EXPECT_EQ((std::vector<std::string>{"material from the shader", "colour", "copy through material, pass -1"}), m_Log.calls);
    EXPECT_NE(first.Get(), m_Effect->TintMaterial.Get());
}
} // namespace
