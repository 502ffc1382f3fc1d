/*
 * Builds small descriptions through the fixture and compares the resulting runtime shader, its
 * dependency list and the console text with what the rules call for. Many tests run a table of
 * cases in a loop, with a new description and a new build for each. Built shaders are held in
 * unique_ptr because Build hands over ownership. Some tests go on to PostLoad or to
 * Shader::OnLoaded, which decide the active subshader, the render queue and the shadow caster. The
 * queue parser is tested without the fixture, as it needs only a string.
 */
#include "Runtime/Shaders/Asset/RuntimeShader.h"

#include <memory>

#include "Runtime/Shaders/Asset/RuntimeShaderTestSupport.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// TEST_F takes the class name as the suite name, so the alias gives these tests a suite of their
// own on the shared fixture.
typedef runtime_shader_test::RuntimeShaderTest RuntimeShaderBuildTest;

// The description has neither subshaders nor a fallback, so the count is 0 and the checked build
// returns null both times. Only the message depends on the flag.
TEST_F(RuntimeShaderBuildTest, NoSuitableSubShaderPrintsTheErrorUnlessSilenced)
{
    SerializedShader description;
    description.m_Name = "Empty";
    {
        // The inner scope ends this capture before the second begins, so the silent build is
        // checked against its own text.
        LogCapture capture;
        EXPECT_EQ(nullptr, Build(description));
        EXPECT_EQ("ERROR: Shader Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)\n", capture.ConsoleText());
    }
    description.m_DisableNoSubshadersMessage = true;
    LogCapture capture;
    EXPECT_EQ(nullptr, Build(description));
    EXPECT_TRUE(capture.ConsoleText().empty());
}

TEST_F(RuntimeShaderBuildTest, NamesDependenciesAndAFallbackToItselfDropped)
{
    SerializedShader description;
    description.m_Name = "Custom/Lit";
    description.m_CustomEditorName = "LitEditor";
    description.m_FallbackName = "Custom/Lit";
    // No shader of this name is registered in the test, yet FindDependency still returns it: the
    // pair of names is kept whether or not the target is found.
    description.m_Dependencies.push_back({"BaseMapShader", "Custom/Lit"});
    AddPass(description.m_SubShaders.emplace_back(), "MAIN");
    std::unique_ptr<RuntimeShader> shader(Build(description));
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ("Custom/Lit", shader->m_Name);
    EXPECT_EQ("LitEditor", shader->m_CustomEditorName);
    EXPECT_TRUE(shader->m_FallbackName.empty());
    EXPECT_STREQ("Custom/Lit", shader->FindDependency("BaseMapShader"));
    EXPECT_EQ(nullptr, shader->FindDependency("Other"));
}

// Each row gives the serialized type and flags, then the kind of sheet entry and the gamma bit
// expected. A color is gamma by default, a vector or float only with 0x20, and a color with 0x30
// shows that 0x20 outweighs 0x10.
TEST_F(RuntimeShaderBuildTest, DefaultPropertiesKeepTheirGammaFlags)
{
    SerializedShader description;
    // One usable pass is needed, since a description without a subshader builds to null and would
    // leave no sheet to look at.
    AddPass(description.m_SubShaders.emplace_back(), "MAIN");
    const struct
    {
        const char* name;
        int type;
        uint32_t flags;
        int sheetType;
        bool gamma;
    } cases[] = {
        {"_Color", 0, 0x00, kShaderPropVector, true},   {"_Linear", 0, 0x10, kShaderPropVector, false}, {"_Both", 0, 0x30, kShaderPropVector, true},
        {"_Vec", 1, 0x00, kShaderPropVector, false},    {"_VecG", 1, 0x20, kShaderPropVector, true},    {"_F", 2, 0x20, kShaderPropFloat, true},
        {"_Range", 3, 0x00, kShaderPropFloat, false},   {"_Tex", 4, 0x00, kShaderPropTexture, false},
    };
    for (const auto& c : cases)
    {
        SerializedProperty& property = description.m_PropInfo.m_Props.emplace_back();
        property.m_Name = c.name;
        property.m_Type = c.type;
        property.m_Flags = c.flags;
        property.m_DefValue[0] = 0.5f;
    }
    SerializedProperty& unknown = description.m_PropInfo.m_Props.emplace_back();
    unknown.m_Name = "_Unknown";
    // A type no case handles, so the property must be missing from the sheet while the build still
    // succeeds.
    unknown.m_Type = 9;

    std::unique_ptr<RuntimeShader> shader(Build(description));
    ASSERT_NE(nullptr, shader);
    const ShaderPropertySheet& sheet = shader->GetDefaultProperties();
    EXPECT_EQ(1, sheet.GetFlag());
    for (const auto& c : cases)
    {
        // Looked up by name and kind together, so a range stored as anything but a float would not
        // be found.
        const int index = sheet.FindPropertyIndex(GetPropertyNameID(c.name), c.sheetType);
        ASSERT_GE(index, 0) << c.name;
        EXPECT_EQ(c.gamma, (sheet.GetDescriptor(index) & ShaderPropertyDescriptor::kGammaBit) != 0) << c.name;
    }
    EXPECT_FALSE(sheet.HasProperty(GetPropertyNameID("_Unknown")));
}

// A fixed bias of 1, 1 on a shadow caster becomes 0, 0. In the second case the units are bound to
// _Bias, so the pair is not reset: the units read 0 and keep the name, and the factor stays 1. The
// third case has another light mode and keeps both values.
TEST_F(RuntimeShaderBuildTest, ShadowCasterBiasOfOneBecomesZeroUnlessBoundToAProperty)
{
    const int32_t bias = GetPropertyNameID("_Bias");
    const struct
    {
        int lightMode;
        int32_t unitsName;
        float expectedUnits;
        int32_t expectedName;
    } cases[] = {
        {kShaderTagShadowCaster, -1, 0.0f, -1},
        {kShaderTagShadowCaster, bias, 0.0f, bias},
        {LightMode("FORWARDBASE"), -1, 1.0f, -1},
    };
    for (const auto& c : cases)
    {
        SerializedShader description;
        SerializedPass& pass = AddPass(description.m_SubShaders.emplace_back(), "CASTER", c.lightMode);
        pass.m_State.offsetFactor = SerializedShaderFloatValue(1.0f);
        pass.m_State.offsetUnits = SerializedShaderFloatValue(1.0f);
        // The name is set after the value, so the second case has a 1 stored next to a property
        // name. That must not count as a fixed 1.
        pass.m_State.offsetUnits.name = c.unitsName;
        std::unique_ptr<RuntimeShader> shader(Build(description));
        ASSERT_NE(nullptr, shader);
        const RuntimePassState& state = shader->GetSubShader(0).GetPass(0).m_State;
        EXPECT_EQ(c.expectedUnits, state.offsetUnits.value) << c.lightMode;
        EXPECT_EQ(c.expectedName, state.offsetUnits.name);
        // The factor follows the units where both are fixed, 0 for the caster and 1 for the
        // forward pass. With the units bound it must keep its 1.
        EXPECT_EQ(c.unitsName == -1 ? c.expectedUnits : 1.0f, state.offsetFactor.value);
    }
}

// The table index is the light mode minus one. Mode 3 is used by passes 0 and 2, so entry 2 holds
// 0, the first of them; mode 1 gives entry 0 the value 1, and the unused mode 2 leaves -1.
TEST_F(RuntimeShaderBuildTest, LightModeTableNamesTheFirstPassOfEachMode)
{
    SerializedShader description;
    SerializedSubShader& subShader = description.m_SubShaders.emplace_back();
    AddPass(subShader, "A", 3);
    AddPass(subShader, "B", 1);
    AddPass(subShader, "C", 3);
    std::unique_ptr<RuntimeShader> shader(Build(description));
    ASSERT_NE(nullptr, shader);
    const dynamic_array<int16_t>& table = shader->GetSubShader(0).m_LightModeTable;
    ASSERT_EQ(3u, table.size());
    EXPECT_EQ(1, table[0]);
    EXPECT_EQ(-1, table[1]);
    EXPECT_EQ(0, table[2]);
}

// Binds culling and the stencil reference to properties, of which only _Cull is declared. The two
// take different ways: the stencil reference becomes a dependency of the pass, while culling stays
// a named value in its state.
TEST_F(RuntimeShaderBuildTest, StateValuesCarryPropertiesAndStencilReferenceIsADependency)
{
    SerializedShader description;
    SerializedPass& pass = AddPass(description.m_SubShaders.emplace_back(), "MAIN");
    pass.m_State.zTest = SerializedShaderFloatValue(3.0f);
    pass.m_State.culling.name = GetPropertyNameID("_Cull");
    pass.m_State.stencilRef.name = GetPropertyNameID("_Ref");
    // Set without rtSeparateBlend, so the 5 must not reach the runtime state.
    pass.m_State.rtBlend[1].srcBlend = SerializedShaderFloatValue(5.0f);
    SerializedProperty& cull = description.m_PropInfo.m_Props.emplace_back();
    cull.m_Name = "_Cull";
    // Type 2 is a float, which puts _Cull into the default properties.
    cull.m_Type = 2;
    std::unique_ptr<RuntimeShader> shader(Build(description));
    ASSERT_NE(nullptr, shader);
    const RuntimePass& runtimePass = shader->GetSubShader(0).GetPass(0);
    const RuntimePassState& state = runtimePass.m_State;
    EXPECT_EQ(3.0f, state.zTest.value);
    EXPECT_EQ(GetPropertyNameID("_Cull"), state.culling.name);
    EXPECT_EQ(0.0f, state.culling.value);
    // Without separate blending only the first target is taken.
    EXPECT_EQ(0.0f, state.rtBlend[1].srcBlend.value);
    // One entry, although two state values are bound: culling does not count among the pass's
    // dependencies.
    ASSERT_EQ(1u, runtimePass.m_PropertyDependencies.size());
    EXPECT_EQ(GetPropertyNameID("_Ref"), runtimePass.m_PropertyDependencies[0]);
    // The culling property is declared, so the state is not dynamic.
    ASSERT_EQ(1u, state.dependentNames.size());
    EXPECT_FALSE(state.dynamic);
    ASSERT_EQ(1u, shader->m_StatePropertyNames.size());
}

// Each case has a subshader with a single use pass, followed by one with a normal pass. If the use
// pass fails, its whole subshader goes and SECOND moves to index 0.
TEST_F(RuntimeShaderBuildTest, UsePassesCopyNamedPassesOrDiscardTheirSubShader)
{
    // Base/Lit is built on demand when the first use pass names it, so its passes have to be
    // described before the loop.
    Shader* base = AddShader("Base/Lit");
    SerializedSubShader& baseSub = base->GetParsedForm()->m_SubShaders.emplace_back();
    AddPass(baseSub, "FORWARD");
    // Differs from the first name only in case. Names are matched without regard to case, so
    // forward copies both passes.
    AddPass(baseSub, "Forward");
    AddPass(baseSub, "SHADOW");

    const struct
    {
        const char* useName;
        // The failing rows stop at different points: MISSING finds the shader but copies nothing,
        // NoSlash cannot be split, Other/Shader is not registered, and /FORWARD has no shader
        // name.
        int expectedPasses; // -1: the subshader is discarded
    } cases[] = {
        {"Base/Lit/forward", 2}, {"Base/Lit/SHADOW", 1}, {"Base/Lit/MISSING", -1}, {"NoSlash", -1}, {"Other/Shader/FORWARD", -1}, {"/FORWARD", -1},
    };
    for (const auto& c : cases)
    {
        SerializedShader description;
        description.m_Name = "User";
        SerializedSubShader& first = description.m_SubShaders.emplace_back();
        SerializedPass& use = first.m_Passes.emplace_back();
        use.m_Type = kSerializedPassUse;
        use.m_UseName = c.useName;
        AddPass(description.m_SubShaders.emplace_back(), "SECOND");
        // Freed at the end of each round, which gives up the shared passes. A shader kept from an
        // earlier round could raise the reference count of 2 expected below.
        std::unique_ptr<RuntimeShader> shader(Build(description));
        ASSERT_NE(nullptr, shader);
        if (c.expectedPasses < 0)
        {
            ASSERT_EQ(1, shader->GetSubShaderCount()) << c.useName;
            EXPECT_EQ("SECOND", shader->GetSubShader(0).GetPass(0).m_Name);
            continue;
        }
        ASSERT_EQ(2, shader->GetSubShaderCount()) << c.useName;
        EXPECT_EQ(c.expectedPasses, shader->GetSubShader(0).GetPassCount()) << c.useName;
        // The copies share the base shader's passes, which joins the dependencies.
        EXPECT_EQ(2, shader->GetSubShader(0).GetPass(0).GetRefCount());
        // Still one entry in later rounds, as each build starts by clearing the list.
        ASSERT_EQ(1u, m_Dependencies.size());
        EXPECT_EQ(base->GetInstanceID(), m_Dependencies[0].GetInstanceID());
    }
}

// Top falls back to Middle and Middle to Last, so the result has the subshaders T, M and L in that
// order, with those after the first marked as coming from a fallback.
TEST_F(RuntimeShaderBuildTest, FallbackChainsFlattenAndMissingFallbacksAreReported)
{
    Shader* last = AddShader("Last");
    AddPass(last->GetParsedForm()->m_SubShaders.emplace_back(), "L");
    Shader* middle = AddShader("Middle");
    AddPass(middle->GetParsedForm()->m_SubShaders.emplace_back(), "M");
    // Set before Middle is first built, which happens when Top looks it up.
    middle->GetParsedForm()->m_FallbackName = "Last";

    SerializedShader description;
    description.m_Name = "Top";
    description.m_FallbackName = "Middle";
    AddPass(description.m_SubShaders.emplace_back(), "T");
    std::unique_ptr<RuntimeShader> shader(Build(description));
    ASSERT_NE(nullptr, shader);
    ASSERT_EQ(3, shader->GetSubShaderCount());
    EXPECT_FALSE(shader->GetSubShader(0).m_FromFallback);
    EXPECT_TRUE(shader->GetSubShader(1).m_FromFallback);
    EXPECT_EQ("M", shader->GetSubShader(1).GetPass(0).m_Name);
    EXPECT_EQ("L", shader->GetSubShader(2).GetPass(0).m_Name);
    EXPECT_EQ(-1, shader->GetSubShader(1).m_Queue);

    // The same description is built again with names no shader has. Neither failure stops the
    // build: Top keeps its own subshader and each missing name gets its own console line.
    description.m_FallbackName = "Nowhere";
    description.m_Dependencies.push_back({"Helper", "Gone"});
    LogCapture capture;
    std::unique_ptr<RuntimeShader> alone(Build(description));
    ASSERT_NE(nullptr, alone);
    EXPECT_EQ(1, alone->GetSubShaderCount());
    EXPECT_NE(std::string::npos, capture.ConsoleText().find("Shader 'Top': fallback shader 'Nowhere' not found\n"));
    EXPECT_NE(std::string::npos, capture.ConsoleText().find("Shader 'Top': dependency 'Helper' shader 'Gone' not found\n"));
}

// Of the three subshaders only the last survives, and of its passes only ALWAYS, which therefore
// ends up as pass 0 of subshader 0.
TEST_F(RuntimeShaderBuildTest, UnsupportedPassesAndSubShadersAreRemoved)
{
    const int forwardBase = LightMode("FORWARDBASE");
    const int forwardAdd = LightMode("FORWARDADD");
    // Subshader 0: a lone grab pass. 1: a pass without a light mode and no fragment
    // program. 2: a forward-add pass without a vertex program takes the forward-base pass
    // with it, the always pass stays.
    SerializedShader description;
    description.m_Name = "Mixed";
    description.m_SubShaders.emplace_back().m_Passes.emplace_back().m_Type = kSerializedPassGrab;
    // No light mode and only a vertex variant, so the pass is refused and its subshader is left
    // empty.
    AddPass(description.m_SubShaders.emplace_back(), "NOFRAG", 0, true, false);
    SerializedSubShader& forward = description.m_SubShaders.emplace_back();
    AddPass(forward, "BASE", forwardBase);
    // Has a fragment variant only. BASE is complete but is removed together with it, so the check
    // must look at the passes of a subshader together and not one by one.
    AddPass(forward, "ADD", forwardAdd, false, true);
    AddPass(forward, "ALWAYS", LightMode("ALWAYS"));

    LogCapture capture;
    std::unique_ptr<RuntimeShader> shader(Build(description));
    ASSERT_NE(nullptr, shader);
    ASSERT_EQ(1, shader->GetSubShaderCount());
    const RuntimeSubShader& kept = shader->GetSubShader(0);
    ASSERT_EQ(1, kept.GetPassCount());
    EXPECT_EQ("ALWAYS", kept.GetPass(0).m_Name);
    const std::string& text = capture.ConsoleText();
    EXPECT_NE(std::string::npos, text.find("WARNING: Shader Unsupported: 'Mixed' - All passes removed\n"));
    EXPECT_NE(std::string::npos, text.find("Unsupported: 'Mixed' - Pass 'NOFRAG' has no fragment shader\n"));
    EXPECT_NE(std::string::npos, text.find("Unsupported: 'Mixed' - Pass 'ADD' has no vertex shader\n"));
}

// A row is the color and alpha operation, three device abilities and the expected result. Alpha
// counts on its own: 0 with 4 is refused without min/max support. Operation 7 needs logic
// operations, so min/max support does not help it. Operation 22 needs advanced blending and must
// be set for both, so 22 with 0 is refused either way round.
TEST_F(RuntimeShaderBuildTest, BlendOperationsNeedTheirDeviceSupport)
{
    const struct
    {
        int op, opA;
        bool logicOps, advanced, minMax;
        bool supported;
    } cases[] = {
        {0, 0, false, false, false, true},  {3, 0, false, false, true, true},  {0, 4, false, false, false, false}, {7, 7, false, false, true, false},
        {7, 0, true, false, true, true},    {22, 22, false, true, true, true}, {22, 0, false, true, true, false},  {0, 22, false, true, true, false},
    };
    for (const auto& c : cases)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        // All three abilities are written in each round, so nothing carries over from the row
        // before.
        caps.hasBlendLogicOps = c.logicOps;
        caps.hasAdvancedBlend = c.advanced;
        caps.hasBlendMinMax = c.minMax;
        SerializedShader description;
        SerializedSubShader& subShader = description.m_SubShaders.emplace_back();
        SerializedPass& pass = AddPass(subShader, "BLEND", LightMode("FORWARDBASE"));
        pass.m_State.rtBlend[0].blendOp = SerializedShaderFloatValue(float(c.op));
        pass.m_State.rtBlend[0].blendOpAlpha = SerializedShaderFloatValue(float(c.opA));
        // Complete and without special blending, so it stays in each case. The subshader survives
        // and the count of 2 or 1 shows whether BLEND was kept.
        AddPass(subShader, "OTHER");
        std::unique_ptr<RuntimeShader> shader(Build(description));
        ASSERT_NE(nullptr, shader);
        EXPECT_EQ(c.supported ? 2 : 1, shader->GetSubShader(0).GetPassCount()) << c.op << " " << c.opA;
    }
}

// With 1 target CreateNormalPass returns null for DEFERRED and only FORWARD remains. The second
// value is exactly the limit of 4, which already suffices.
TEST_F(RuntimeShaderBuildTest, DeferredPassesNeedFourRenderTargets)
{
    for (int targets : {1, 4})
    {
        GetGraphicsCaps().maxMRTs = targets;
        SerializedShader description;
        SerializedSubShader& subShader = description.m_SubShaders.emplace_back();
        AddPass(subShader, "DEFERRED", LightMode("DEFERRED"));
        AddPass(subShader, "FORWARD", LightMode("FORWARDBASE"));
        std::unique_ptr<RuntimeShader> shader(Build(description));
        ASSERT_NE(nullptr, shader);
        EXPECT_EQ(targets == 4 ? 2 : 1, shader->GetSubShader(0).GetPassCount());
    }
}

// The offset is added to the queue of the name: Transparent is 3000, so Transparent-1 gives 2999,
// and alphatest+5 gives 2450 + 5 = 2455. Case does not matter and a space works like a plus, so
// geometry 10 gives 2010. Geometry-2000 gives 0, a valid queue, so success is told by the return
// value and not by the number. A partial name or an offset that is no number fails.
TEST(RuntimeShaderQueueRule, NamesWithOffsets)
{
    const struct
    {
        const char* value;
        bool parsed;
        int queue;
    } cases[] = {
        {"Transparent-1", true, 2999}, {"alphatest+5", true, 2455}, {"Overlay", true, 4000}, {"Geometry-2000", true, 0}, {"Geometry+x", false, 0},
        {"Background", true, 1000},    {"geometry 10", true, 2010}, {"Geo", false, 0},       {"Unknown", false, 0},        {"", false, 0},
    };
    for (const auto& c : cases)
    {
        int queue = 0;
        EXPECT_EQ(c.parsed, ParseRenderQueue(c.value, queue)) << c.value;
        // The queue is compared only after a successful parse, so the table makes no demand on its
        // value after a failure.
        if (c.parsed)
        {
            EXPECT_EQ(c.queue, queue) << c.value;
        }
    }
}

// PostLoad is run on the built shader with no Shader object. It is run again after the global
// pipeline name changes, to show that the active subshader is chosen anew each time.
TEST_F(RuntimeShaderBuildTest, PostLoadPicksRenderPathsQueueAndActiveSubShader)
{
    // A: vertex-lit only, B: forward. Path 0 takes A, so path 2 may not take the later B.
    SerializedShader description;
    description.m_Name = "Paths";
    SerializedSubShader& a = description.m_SubShaders.emplace_back();
    AddPass(a, "VERTEX", LightMode("Vertex"));
    a.m_Tags.m_Tags[ShaderTagID{kShaderTagQueue}] = ShaderTag::GetTagID("Transparent-1");
    SerializedSubShader& b = description.m_SubShaders.emplace_back();
    AddPass(b, "FORWARD", LightMode("FORWARDBASE"));
    // The offset cannot be parsed, so B gets no queue of its own and keeps -1.
    b.m_Tags.m_Tags[ShaderTagID{kShaderTagQueue}] = ShaderTag::GetTagID("Geometry+x");

    LogCapture capture;
    std::unique_ptr<RuntimeShader> shader(Build(description));
    ASSERT_NE(nullptr, shader);
    shader->PostLoad(nullptr);
    EXPECT_EQ(0, shader->m_ActiveSubShader);
    EXPECT_EQ(0, shader->m_RenderPathSubShaders[0]);
    EXPECT_EQ(-1, shader->m_RenderPathSubShaders[2]);
    EXPECT_EQ(2999, shader->m_RenderQueue);
    EXPECT_EQ(-1, shader->GetSubShader(1).m_Queue);
    // B has no queue, so asking for it gives the shader's 2999, which came from A.
    EXPECT_EQ(2999, shader->GetSubShaderQueue(1));
    EXPECT_TRUE(shader->m_UsesLegacyLightingPaths);
    // The description is named Paths, but the message says Unknown, since PostLoad was given no
    // Shader to take a name from.
    EXPECT_TRUE(capture.Contains("Shader Unknown uses undefined Queue: 'Geometry+x'"));

    // Under another pipeline a subshader tagged for one pipeline never becomes active.
    description.m_SubShaders[0].m_Tags.m_Tags[ShaderTagID{kShaderTagRenderPipeline}] = ShaderTag::GetTagID("NuvroPipeline");
    // Built anew because the tag was added to the description only now, after the first shader had
    // been made from it.
    std::unique_ptr<RuntimeShader> tagged(Build(description));
    SetGlobalRenderPipelineName("OtherPipeline");
    tagged->PostLoad(nullptr);
    // A is tagged for another pipeline and is passed over, so B becomes active. Its queue could
    // not be parsed, which leaves the shader with the default queue.
    EXPECT_EQ(1, tagged->m_ActiveSubShader);
    EXPECT_EQ(kDefaultRenderQueue, tagged->m_RenderQueue);
    SetGlobalRenderPipelineName("NuvroPipeline");
    tagged->PostLoad(nullptr);
    // The pipeline now matches A's tag, so A is chosen again, being the first subshader that fits.
    EXPECT_EQ(0, tagged->m_ActiveSubShader);
}

// Goes through Shader::OnLoaded instead of Build. The first subshader forbids shadow casting, so
// the caster has to come from the second.
TEST_F(RuntimeShaderBuildTest, ShaderParsesOnLoadAndFindsItsShadowCaster)
{
    Shader* shader = AddShader("Custom/Caster");
    SerializedShader& description = *shader->GetParsedForm();
    SerializedSubShader& first = description.m_SubShaders.emplace_back();
    first.m_Tags.m_Tags[ShaderTagID{kShaderTagForceNoShadowCasting}] = ShaderTagID{kShaderTagTrue};
    AddPass(first, "FORWARD", LightMode("FORWARDBASE"));
    SerializedSubShader& second = description.m_SubShaders.emplace_back();
    AddPass(second, "FORWARD", LightMode("FORWARDBASE"));
    AddPass(second, "CASTER", kShaderTagShadowCaster);
    // Loading uses up the parsed description, and GetParsedForm is null afterwards. The references
    // taken above must not be used from here on.
    shader->OnLoaded(0);
    ASSERT_NE(nullptr, shader->GetRuntimeShader());
    EXPECT_EQ(nullptr, shader->GetParsedForm());
    EXPECT_STREQ("Custom/Caster", shader->GetName());
    ASSERT_NE(nullptr, shader->GetShadowCasterPass());
    EXPECT_EQ("CASTER", shader->GetShadowCasterPass()->m_Name);
    // The index counts passes within the second subshader, where FORWARD is 0 and CASTER is 1.
    EXPECT_EQ(1, shader->GetShadowCasterPassIndex());
    EXPECT_FALSE(shader->GetRuntimeShader()->GetSubShader(0).m_CastsShadows);
    EXPECT_EQ(1, shader->GetRuntimeShader()->GetSubShader(1).m_FirstShadowCasterPass);
}
} // namespace
