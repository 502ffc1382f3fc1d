/*
 * Drives pass selection and state application against a recording device and checks which programs
 * and states reach it. The device keeps the last state objects bound and the tag byte of each
 * program made, and refuses programs by their first code byte, so a test can steer selection
 * through the bytes it writes. Tests describe a shader in serialized form, build its runtime form,
 * then select variants or apply a pass and compare the outcome with the log. Where calls are
 * counted, the log is cleared just before the step under test, because building and setup may have
 * added calls of their own.
 */
#include "Runtime/Shaders/Asset/RuntimeShader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Shaders/Asset/RuntimeShaderTestSupport.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Programs whose code starts with this byte are refused by the device.
constexpr uint8_t kRejectedCode = 0xEE;

// Relies on a two-byte code layout: byte 0 decides whether the program is supported and byte 1 is
// the tag logged in created. AddTaggedVariant writes both bytes, so the two must change together.
class SelectionTestDevice : public RecordingGfxDevice
{
public:
    GpuProgram* CreateGpuProgram(int programType, const uint8_t* data, size_t size, GpuProgramCreateInfo& params) override
    {
        // The base class is called so that the creation lands in the call log. Its program is
        // deleted at once, since the test returns a plain GpuProgram whose support flag it sets
        // itself.
        delete RecordingGfxDevice::CreateGpuProgram(programType, data, size, params);
        GpuProgram* program = new GpuProgram();
        program->m_NotSupported = size > 0 && data[0] == kRejectedCode;
        // Empty code is logged as -1. Any other code must hold at least two bytes, because data[1]
        // is read as soon as size is above zero.
        created.push_back(size > 0 ? int(data[1]) : -1);
        return program;
    }
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override
    {
        // Forwarding first keeps the call in the log that CountCalls and Calls read. The pointer
        // is kept as well, so that tests can look at the state's contents and not just at the fact
        // that it was bound.
        RecordingGfxDevice::SetStencilState(state, stencilRef);
        lastStencil = state;
        lastStencilRef = stencilRef;
    }
    void SetBlendState(const DeviceBlendState* state) override
    {
        RecordingGfxDevice::SetBlendState(state);
        lastBlend = state;
    }
    void SetDepthState(const DeviceDepthState* state) override
    {
        RecordingGfxDevice::SetDepthState(state);
        lastDepth = state;
    }
    void SetRasterState(const DeviceRasterState* state) override
    {
        RecordingGfxDevice::SetRasterState(state);
        lastRaster = state;
    }

    // The second code byte of every program made, in order.
    std::vector<int> created;
    // These pointers are borrowed and stay null until the first matching call. A test may read
    // through them only after an ApplyPass that binds that state.
    const DeviceBlendState* lastBlend = nullptr;
    const DeviceDepthState* lastDepth = nullptr;
    const DeviceRasterState* lastRaster = nullptr;
    const DeviceStencilState* lastStencil = nullptr;
    int lastStencilRef = -1;
};

class RuntimePassApplicationTest : public runtime_shader_test::RuntimeShaderTest
{
protected:
    // The base fixture is set up first and its device is then replaced by m_Selection, both as the
    // current and as the real device. Programs made by a test therefore go through the override
    // above.
    void SetUp() override
    {
        RuntimeShaderTest::SetUp();
        m_Selection.SetRenderer(kGfxRendererMetal);
        SetGfxDevice(&m_Selection);
        SetRealGfxDevice(&m_Selection);
        // Stencil state is bound only while the context has this flag. The render state test
        // clears it later to reach the other branch.
        m_Context.stencilEnabled = 1;
    }
    // A variant with the keywords; its code carries the tag (and the refusal mark).
    static void AddTaggedVariant(SerializedPass& pass, int stage, const char* keywords, int tag, bool rejected = false)
    {
        // The mark must go in before the tag, as the device reads them by position. The tag is
        // narrowed to one byte, so values above 255 would wrap and no longer match the numbers
        // expected in created.
        SerializedSubProgram& variant = AddVariant(pass, stage, keywords);
        variant.m_ProgramCode.push_back(rejected ? kRejectedCode : 1);
        variant.m_ProgramCode.push_back(uint8_t(tag));
    }
    // One subshader with one pass whose vertex stage has the given variants.
    RuntimeShader* BuildVariants(const std::vector<std::pair<const char*, bool>>& variants)
    {
        // Vertex tags are the positions in the list, starting at 0, and the single keyword-free
        // fragment variant gets 100. A log of {1, 100} thus reads as the second vertex variant
        // followed by the fragment. The caller owns the shader returned.
        SerializedShader description;
        description.m_Name = "Variants";
        SerializedPass& pass = description.m_SubShaders.emplace_back().m_Passes.emplace_back();
        pass.m_State.m_Name = "MAIN";
        int tag = 0;
        for (const auto& variant : variants)
            AddTaggedVariant(pass, 1, variant.first, tag++, variant.second);
        AddTaggedVariant(pass, 2, "", 100);
        return Build(description);
    }
    // Selects from the first pass of the first subshader, the only one BuildVariants makes. The
    // return value is the selection status, and out receives one subprogram for each stage.
    int Select(RuntimeShader& shader, const char* enabled, RuntimeSubProgram* out[kRuntimeStageCount])
    {
        ShaderKeywordSet keywords;
        ShaderKeywordSet::FromString(enabled, keywords);
        return shader.GetSubShader(0).GetPass(0).m_State.SelectSubPrograms(nullptr, keywords, out);
    }
    static std::string KeywordsOf(const RuntimeSubProgram* subProgram)
    {
        core::string text;
        if (subProgram != nullptr)
            ShaderKeywordSet::ToString(subProgram->keywords, text);
        return subProgram != nullptr ? std::string(text.c_str()) : std::string("<none>");
    }

    SelectionTestDevice m_Selection;
    ShaderPassContext m_Context;
};

// With "A B" enabled, "A" has one match and no extra keyword, while "A C" has one match and one
// extra, so "A" wins. A lone variant "A" is still taken when nothing is enabled, as no exact match
// is required. Equal scores go to the variant listed first, and "A B" beats "A" by having two
// matches.
TEST_F(RuntimePassApplicationTest, BestFitScoresMatchesAgainstExtraKeywords)
{
    const struct
    {
        std::vector<std::pair<const char*, bool>> variants;
        const char* enabled;
        const char* expected;
    } cases[] = {
        {{{"", false}, {"A", false}, {"A C", false}}, "A B", "A"},
        {{{"A", false}, {"", false}}, "", ""},
        {{{"A", false}}, "", "A"},
        {{{"A", false}, {"B", false}}, "A B", "A"},
        {{{"A B", false}, {"A", false}}, "A B", "A B"},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<RuntimeShader> shader(BuildVariants(c.variants));
        ASSERT_NE(nullptr, shader);
        RuntimeSubProgram* out[kRuntimeStageCount];
        EXPECT_EQ(kSelectAccepted, Select(*shader, c.enabled, out)) << c.enabled;
        EXPECT_EQ(c.expected, KeywordsOf(out[kRuntimeStageVertex])) << c.enabled;
        EXPECT_NE(nullptr, out[kRuntimeStageFragment]);
    }
}

TEST_F(RuntimePassApplicationTest, SelectionIsCachedAndProgramsAreMadeOnFirstUse)
{
    std::unique_ptr<RuntimeShader> shader(BuildVariants({{"", false}, {"A", false}}));
    ASSERT_NE(nullptr, shader);
    // Building the shader creates no GPU programs; that waits for the first selection.
    EXPECT_TRUE(m_Selection.created.empty());
    RuntimeSubProgram* out[kRuntimeStageCount];
    Select(*shader, "A", out);
    Select(*shader, "A", out);
    // The second identical selection adds nothing to the log. Tag 1 is vertex variant "A" and 100
    // the fragment, so the order also shows that the vertex program is made first.
    EXPECT_EQ((std::vector<int>{1, 100}), m_Selection.created);
    EXPECT_TRUE(out[kRuntimeStageVertex]->code.empty()); // freed once the program exists
    Select(*shader, "", out);
    // The new keywords need just the vertex variant with tag 0. The fragment program from the
    // first selection is reused, so 100 does not appear again.
    EXPECT_EQ((std::vector<int>{1, 100, 0}), m_Selection.created);
}

// For "A" the exact variant is tried first and refused. Of the rest, "" has no match and no extra,
// and "A B" has one match but one extra; the expected answer is "". The caller sees an accepted
// result from that same call and need not select again.
TEST_F(RuntimePassApplicationTest, RejectedVariantIsExcludedAndTheNextBestTakenAtOnce)
{
    std::unique_ptr<RuntimeShader> shader(BuildVariants({{"", false}, {"A", true}, {"A B", false}}));
    ASSERT_NE(nullptr, shader);
    RuntimeSubProgram* out[kRuntimeStageCount];
    EXPECT_EQ(kSelectAccepted, Select(*shader, "A", out));
    EXPECT_EQ("", KeywordsOf(out[kRuntimeStageVertex]));
    const RuntimeProgram& vertex = *shader->GetSubShader(0).GetPass(0).m_State.programs[kRuntimeStageVertex];
    // Three variants went in and the refused one has left the program, so two remain.
    EXPECT_EQ(2, vertex.GetSubProgramCount());
    // Never again, for any keywords.
    EXPECT_EQ(kSelectAccepted, Select(*shader, "A B", out));
    EXPECT_EQ("A B", KeywordsOf(out[kRuntimeStageVertex]));
    // Tag 1 belongs to the refused "A". Finding it once in the log shows that the second selection
    // did not try to create it again.
    int rejectedPrograms = 0;
    for (int tag : m_Selection.created)
        rejectedPrograms += tag == 1;
    EXPECT_EQ(1, rejectedPrograms);
}

// Render jobs select the programs of one pass at once: the selection cache, the programs
// made on first use and the exclusion of a refused variant hold with several threads.
TEST_F(RuntimePassApplicationTest, SeveralThreadsSelectFromOnePassAtOnce)
{
    std::unique_ptr<RuntimeShader> shader(BuildVariants({{"", false}, {"A", false}, {"B", false}, {"A B", false}, {"C", true}}));
    ASSERT_NE(nullptr, shader);
    // The refused "C" leaves the keyword-free variant; "A C" ties "A" with "C", the first wins.
    const char* const enabled[] = {"", "A", "B", "A B", "C", "A C"};
    const char* const expected[] = {"", "A", "B", "A B", "", "A"};
    constexpr int kCases = 6;
    ShaderKeywordSet enabledSets[kCases];
    ShaderKeywordSet expectedSets[kCases];
    // The keyword sets are parsed before the threads start, so the threads merely read them and
    // the test exercises selection rather than keyword parsing.
    for (int k = 0; k < kCases; ++k)
    {
        ShaderKeywordSet::FromString(enabled[k], enabledSets[k]);
        ShaderKeywordSet::FromString(expected[k], expectedSets[k]);
    }
    RuntimePassState& state = shader->GetSubShader(0).GetPass(0).m_State;
    // Threads count mismatches here, and the single check follows after the join. A failure in a
    // tight loop thus gives one number instead of up to 1200 messages.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i)
            {
                // Adding t makes the threads start on different cases: thread 0 begins with "",
                // thread 1 with "A". They cycle through all six, so first use, cached answers and
                // the refusal of "C" can overlap.
                const int k = (t + i) % kCases;
                RuntimeSubProgram* out[kRuntimeStageCount];
                const int result = state.SelectSubPrograms(nullptr, enabledSets[k], out);
                const RuntimeSubProgram* vertex = out[kRuntimeStageVertex];
                if (result != kSelectAccepted || vertex == nullptr || !(vertex->keywords == expectedSets[k]) || out[kRuntimeStageFragment] == nullptr)
                    wrong.fetch_add(1);
            }
        });
    // Joining comes before the checks below, since the variant count and the creation log are
    // final only when no thread is selecting any more.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, wrong.load());
    EXPECT_EQ(4, state.programs[kRuntimeStageVertex]->GetSubProgramCount()) << "the refused variant is gone";
    // Every variant's program was made once: four accepted, the refused one, the fragment.
    EXPECT_EQ(6u, m_Selection.created.size());
}

// Works on the program directly, one level below SelectSubPrograms, where a refusal is visible to
// the caller. The first call returns null with status 2 and reports the refused keywords. Asking
// again with the same keywords must choose afresh and give the keyword-free variant with status 0.
TEST_F(RuntimePassApplicationTest, RejectedAnswerIsNotCached)
{
    std::unique_ptr<RuntimeShader> shader(BuildVariants({{"", false}, {"A", true}}));
    ASSERT_NE(nullptr, shader);
    RuntimeProgram& program = *shader->GetSubShader(0).GetPass(0).m_State.programs[kRuntimeStageVertex];
    ShaderKeywordSet enabled;
    ShaderKeywordSet::FromString("A", enabled);
    // Starts at a value neither call is expected to give, so the check for 2 proves that the
    // status was written.
    int status = -1;
    ShaderKeywordSet rejected;
    EXPECT_EQ(nullptr, program.SelectSubProgram(enabled, &rejected, status));
    EXPECT_EQ(2, status);
    EXPECT_EQ(enabled, rejected);
    RuntimeSubProgram* again = program.SelectSubProgram(enabled, nullptr, status);
    EXPECT_EQ(0, status);
    EXPECT_EQ("", KeywordsOf(again));
}

// Follows a shader that loses its whole vertex stage during a draw. The draw itself must go on
// with the error shader's programs, while the shader keeps counting as supported until
// HandleErrors runs and swaps its runtime form for the default one.
TEST_F(RuntimePassApplicationTest, AllVariantsRejectedDrawsWithTheErrorShaderAndSwitchesAtTheEndOfTheFrame)
{
    Shader* error = AddBuiltinShader("Internal-ErrorShader.shader", "Hidden/InternalErrorShader");
    SerializedPass& errorPass = error->GetParsedForm()->m_SubShaders.emplace_back().m_Passes.emplace_back();
    AddTaggedVariant(errorPass, 1, "", 50);
    AddTaggedVariant(errorPass, 2, "", 51);
    // The rest of the test compares against this shader's programs, so it stops here unless the
    // lookup finds the one just added.
    ASSERT_EQ(error, Shader::GetErrorShader());

    Shader* shader = AddShader("Custom/Broken");
    SerializedPass& pass = shader->GetParsedForm()->m_SubShaders.emplace_back().m_Passes.emplace_back();
    AddTaggedVariant(pass, 1, "", 1, true);
    AddTaggedVariant(pass, 1, "A", 2, true);
    AddTaggedVariant(pass, 2, "", 3);
    // Read after the default form exists, as the persistent manager loads it.
    shader->ApplyQualitySettings();
    shader->OnLoaded(0);
    // The shader still counts as supported although both vertex variants will be refused, because
    // no program has been created yet and the device has had no say.
    ASSERT_TRUE(shader->IsSupported());

    RuntimePass& runtimePass = shader->GetRuntimeShader()->GetSubShader(0).GetPass(0);
    RuntimeSubProgram* out[kRuntimeStageCount];
    m_Selection.ClearCalls();
    runtimePass.ApplyPass(0, nullptr, m_Context, shader, out);
    // Both variants were refused: the program lost them all and the draw goes on with the
    // error shader's programs.
    EXPECT_TRUE(runtimePass.m_State.broken);
    EXPECT_EQ(0, runtimePass.m_State.programs[kRuntimeStageVertex]->GetSubProgramCount());
    const RuntimePassState& errorState = error->GetRuntimeShader()->GetSubShader(0).GetPass(0).m_State;
    // Addresses are compared, not keywords: the output must point at the error shader's own
    // subprograms. A keyword comparison could not tell them from the broken shader's keyword-free
    // variants.
    EXPECT_EQ(&errorState.programs[kRuntimeStageVertex]->GetSubProgram(0), out[kRuntimeStageVertex]);
    EXPECT_EQ(&errorState.programs[kRuntimeStageFragment]->GetSubProgram(0), out[kRuntimeStageFragment]);
    EXPECT_EQ(1, m_Selection.CountCalls("SetShadersMainThread"));
    EXPECT_TRUE(shader->IsSupported());
    Shader::HandleErrors();
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(Shader::GetDefaultRuntimeShader(), shader->GetRuntimeShader());
}

// Feeds values outside the valid ranges and checks what the device receives. Blend operation 40
// becomes 35, source blend -3 and depth test -1 become 0, stencil fail operation 9 becomes 7, and
// read mask 511 becomes 255. Offset units -1.7 lose their fraction towards zero and give -1.
TEST_F(RuntimePassApplicationTest, RenderStateIsClampedTruncatedAndBoundInOrder)
{
    SerializedShader description;
    SerializedPass& pass = AddPass(description.m_SubShaders.emplace_back(), "MAIN");
    SerializedShaderState& state = pass.m_State;
    state.rtBlend[0].blendOp = SerializedShaderFloatValue(40.0f);
    state.rtBlend[0].srcBlend = SerializedShaderFloatValue(-3.0f);
    state.zTest = SerializedShaderFloatValue(-1.0f);
    state.zWrite = SerializedShaderFloatValue(1.0f);
    state.offsetUnits = SerializedShaderFloatValue(-1.7f);
    state.offsetFactor = SerializedShaderFloatValue(0.5f);
    state.culling = SerializedShaderFloatValue(2.0f);
    state.stencilOp.comp = SerializedShaderFloatValue(3.0f);
    state.stencilOp.pass = SerializedShaderFloatValue(2.0f);
    state.stencilOpBack.comp = SerializedShaderFloatValue(6.0f);
    state.stencilOpBack.fail = SerializedShaderFloatValue(9.0f);
    state.stencilReadMask = SerializedShaderFloatValue(511.0f);
    state.stencilWriteMask = SerializedShaderFloatValue(255.0f);
    // Naming a property binds the reference to the material instead of a fixed number. The sheet
    // below supplies 7.9, which reaches the device as 7.
    state.stencilRef.name = GetPropertyNameID("_Ref");
    std::unique_ptr<RuntimeShader> shader(Build(description));
    ASSERT_NE(nullptr, shader);
    RuntimePass& runtimePass = shader->GetSubShader(0).GetPass(0);
    EXPECT_EQ(1, runtimePass.m_State.GetStateRecordCount());

    ShaderPropertySheet material(kMemShader);
    material.SetFloat(GetPropertyNameID("_Ref"), 7.9f);
    m_Selection.ClearCalls();
    runtimePass.ApplyPass(0, &material, m_Context, nullptr);
    std::vector<std::string> calls;
    for (const char* call : m_Selection.Calls())
        calls.emplace_back(call);
    const std::vector<std::string> expectedOrder = {"CountSetPassCall", "CreateGpuProgram", "CreateGpuProgram", "SetShadersMainThread", "SetBlendState",
                                                    "SetDepthState",    "SetRasterState",   "SetStencilState"};
    std::vector<std::string> order;
    for (const std::string& call : calls)
    {
        // Calls missing from the expected list are dropped, so the device may log others in
        // between. The listed ones must still come in exactly this order and number, with programs
        // bound before any state.
        if (std::find(expectedOrder.begin(), expectedOrder.end(), call) != expectedOrder.end())
            order.push_back(call);
    }
    EXPECT_EQ(expectedOrder, order);

    const GfxBlendState& blend = m_Selection.lastBlend->sourceState;
    EXPECT_EQ(35, blend.renderTarget[0].blendOp);
    EXPECT_EQ(0, blend.renderTarget[0].srcBlend);
    EXPECT_EQ(0, m_Selection.lastDepth->sourceState.depthFunc);
    EXPECT_TRUE(m_Selection.lastDepth->sourceState.depthWrite);
    EXPECT_EQ(-1, m_Selection.lastRaster->sourceState.depthBias);
    EXPECT_EQ(0.5f, m_Selection.lastRaster->sourceState.slopeScaledDepthBias);
    const GfxStencilState& stencil = m_Selection.lastStencil->sourceState;
    EXPECT_TRUE(stencil.stencilEnable);
    EXPECT_EQ(255, stencil.readMask);
    EXPECT_EQ(3, stencil.stencilFuncFront); // culling back faces: the front uses the two-sided block
    EXPECT_EQ(2, stencil.stencilPassOpFront);
    EXPECT_EQ(6, stencil.stencilFuncBack);
    EXPECT_EQ(7, stencil.stencilFailOpBack);
    EXPECT_EQ(7, m_Selection.lastStencilRef);

    // Without the context's stencil flag only the reference reaches the device.
    m_Context.stencilEnabled = 0;
    m_Selection.ClearCalls();
    // The same key and material are applied again, so the context flag is the one input that
    // changed.
    runtimePass.ApplyPass(0, &material, m_Context, nullptr);
    EXPECT_EQ(0, m_Selection.CountCalls("SetStencilState"));
    EXPECT_EQ(1, m_Selection.CountCalls("SetStencilRefBits"));
}

TEST_F(RuntimePassApplicationTest, StateKeysSelectTheirRecordsAndUnknownKeysTheFirst)
{
    SerializedShader description;
    SerializedProperty& cull = description.m_PropInfo.m_Props.emplace_back();
    cull.m_Name = "_Cull";
    cull.m_Type = 2;
    cull.m_DefValue[0] = 2.0f;
    SerializedPass& pass = AddPass(description.m_SubShaders.emplace_back(), "MAIN");
    pass.m_State.culling.name = GetPropertyNameID("_Cull");
    std::unique_ptr<RuntimeShader> shader(Build(description));
    ASSERT_NE(nullptr, shader);
    RuntimePass& runtimePass = shader->GetSubShader(0).GetPass(0);
    // The shader declares _Cull itself, so the pass depends on a known property. A pass becomes
    // dynamic when a state property is absent from the shader's defaults.
    EXPECT_FALSE(runtimePass.m_State.dynamic);

    ShaderPropertySheet front(kMemShader);
    front.SetFloat(GetPropertyNameID("_Cull"), 1.0f);
    ShaderPropertySheet back(kMemShader);
    back.SetFloat(GetPropertyNameID("_Cull"), 2.0f);
    const int frontKey = shader->ComputeStateKey(&front, nullptr);
    const int backKey = shader->ComputeStateKey(&back, nullptr);
    EXPECT_NE(frontKey, backKey);
    EXPECT_NE(0, frontKey);
    shader->CreateStateRecords(frontKey, &front, nullptr);
    shader->CreateStateRecords(backKey, &back, nullptr);
    // A record for this key exists already, so the call reports false and adds nothing. That
    // leaves three: the one present from the start plus one for each key.
    EXPECT_FALSE(runtimePass.m_State.CreateStateRecord(backKey, &back, nullptr));
    EXPECT_EQ(3, runtimePass.m_State.GetStateRecordCount());

    runtimePass.ApplyPass(frontKey, &front, m_Context, nullptr);
    EXPECT_EQ(1, m_Selection.lastRaster->sourceState.cullMode);
    // The key names the record for culling 2 while the sheet says 1. Getting 2 shows that the
    // state comes from the stored record and is not resolved again from the sheet.
    runtimePass.ApplyPass(backKey, &front, m_Context, nullptr);
    EXPECT_EQ(2, m_Selection.lastRaster->sourceState.cullMode);
    // Never created: the first record, resolved without material values (no sheet had
    // the property, so culling was 0).
    runtimePass.ApplyPass(12345, &front, m_Context, nullptr);
    EXPECT_EQ(0, m_Selection.lastRaster->sourceState.cullMode);
}

TEST_F(RuntimePassApplicationTest, GrabAndUsePassesBindNothingAndClearTheOutput)
{
    SerializedShader description;
    SerializedSubShader& subShader = description.m_SubShaders.emplace_back();
    subShader.m_Passes.emplace_back().m_Type = kSerializedPassGrab;
    AddPass(subShader, "MAIN");
    std::unique_ptr<RuntimeShader> shader(Build(description));
    ASSERT_NE(nullptr, shader);
    RuntimeSubProgram* out[kRuntimeStageCount];
    // Each entry is filled with a non-null dummy, so the null checks below prove that ApplyPass
    // cleared the array. The dummies are compared and never dereferenced here.
    for (RuntimeSubProgram*& entry : out)
        entry = reinterpret_cast<RuntimeSubProgram*>(uintptr_t(1));
    m_Selection.ClearCalls();
    EXPECT_EQ(0xFFFFFFFFu, shader->GetSubShader(0).GetPass(0).ApplyPass(0, nullptr, m_Context, nullptr, out));
    for (RuntimeSubProgram* entry : out)
        EXPECT_EQ(nullptr, entry);
    // The pass counts as a set-pass call even though it binds no state.
    EXPECT_EQ(1, m_Selection.CountCalls("CountSetPassCall"));
    EXPECT_EQ(0, m_Selection.CountCalls("SetBlendState"));
}

// The grab function the module installs, seen from here: what each grab pass asked for.
struct GrabRequest
{
    int32_t name;
    ShaderPassContext* context;
    GrabPassMap* grabs;
};
// Lives at namespace scope because the installed lambda has no captures and needs somewhere to
// store its arguments. It outlasts a single test, hence the clear before use.
std::vector<GrabRequest> s_GrabRequests;

TEST_F(RuntimePassApplicationTest, GrabPassesHandTheirTextureNameContextAndMapToTheGrabFunction)
{
    SerializedShader description;
    SerializedSubShader& subShader = description.m_SubShaders.emplace_back();
    subShader.m_Passes.emplace_back().m_Type = kSerializedPassGrab;
    SerializedPass& named = subShader.m_Passes.emplace_back();
    named.m_Type = kSerializedPassGrab;
    named.m_TextureName = "_Behind";
    AddPass(subShader, "MAIN");
    std::unique_ptr<RuntimeShader> shader(Build(description));
    ASSERT_NE(nullptr, shader);
    ASSERT_EQ(3, shader->GetSubShader(0).GetPassCount());

    // Without a grab function the passes bind nothing, as before.
    EXPECT_EQ(0xFFFFFFFFu, shader->GetSubShader(0).GetPass(0).ApplyPass(0, nullptr, m_Context, nullptr));
    s_GrabRequests.clear();
    SetGrabPassApplyFunction([](int32_t name, ShaderPassContext& context, GrabPassMap* grabs) { s_GrabRequests.push_back({name, &context, grabs}); });
    // An invented address that serves as an identity: the test checks that the same pointer
    // arrives and does not read through it.
    GrabPassMap* const map = reinterpret_cast<GrabPassMap*>(uintptr_t(16));
    EXPECT_EQ(0xFFFFFFFFu, shader->GetSubShader(0).GetPass(0).ApplyPass(0, nullptr, m_Context, nullptr));
    EXPECT_EQ(0xFFFFFFFFu, shader->GetSubShader(0).GetPass(1).ApplyPass(0, nullptr, m_Context, nullptr, nullptr, nullptr, map));
    EXPECT_NE(0xFFFFFFFFu, shader->GetSubShader(0).GetPass(2).ApplyPass(0, nullptr, m_Context, nullptr));
    // Uninstalled before the ASSERT below, which leaves the test on failure and would otherwise
    // leave the function in place for later tests.
    SetGrabPassApplyFunction(nullptr);
    ASSERT_EQ(2u, s_GrabRequests.size()) << "a normal pass grabs nothing";
    // A grab pass without a texture name is reported as -1, whereas a named one carries the
    // property ID of its name.
    EXPECT_EQ(-1, s_GrabRequests[0].name) << "the default grab texture";
    EXPECT_EQ(&m_Context, s_GrabRequests[0].context);
    EXPECT_EQ(nullptr, s_GrabRequests[0].grabs);
    EXPECT_EQ(GetPropertyNameID("_Behind"), s_GrabRequests[1].name);
    EXPECT_EQ(map, s_GrabRequests[1].grabs);
}

// Two passes are built alike except for their names, and the sheet holds one value that a variant
// reads and one that none does. Each check changes a single input, so a wrong hash points to the
// input that caused it.
TEST_F(RuntimePassApplicationTest, ParameterHashFollowsThePassKeywordsAndTheValuesItsVariantsRead)
{
    SerializedShader description;
    SerializedSubShader& subShader = description.m_SubShaders.emplace_back();
    for (const char* name : {"FIRST", "SECOND"})
    {
        VectorParameter& color = AddPass(subShader, name).m_Programs[kRuntimeStageFragment].m_SubPrograms[0].m_VectorParams.emplace_back();
        color.m_Name = "_Color";
        color.m_Dim = 4;
    }
    std::unique_ptr<RuntimeShader> shader(Build(description));
    ASSERT_NE(nullptr, shader);
    const RuntimePass& first = shader->GetSubShader(0).GetPass(0);
    const RuntimePass& second = shader->GetSubShader(0).GetPass(1);
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.SetVector(GetPropertyNameID("_Color"), Vector4f(1, 0, 0, 1));
    sheet.SetFloat(GetPropertyNameID("_Unread"), 1.0f);
    ShaderKeywordSet none, some;
    ShaderKeywordSet::FromString("SOME_KEYWORD", some);

    const uint32_t hash = first.ComputeParameterHash(none, sheet);
    EXPECT_EQ(hash, first.ComputeParameterHash(none, sheet));
    EXPECT_NE(hash, second.ComputeParameterHash(none, sheet)) << "another pass";
    EXPECT_NE(hash, first.ComputeParameterHash(some, sheet)) << "other keywords";
    // Changing a value outside the variants' parameters must keep the hash, or draws that could
    // share parameters would look different.
    sheet.SetFloat(GetPropertyNameID("_Unread"), 2.0f);
    EXPECT_EQ(hash, first.ComputeParameterHash(none, sheet)) << "a value no variant reads";
    sheet.SetVector(GetPropertyNameID("_Color"), Vector4f(0, 1, 0, 1));
    EXPECT_NE(hash, first.ComputeParameterHash(none, sheet)) << "a value the variant reads";
}
} // namespace
