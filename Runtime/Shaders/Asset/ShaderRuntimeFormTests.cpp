/*
 * Checks which runtime form a shader stands on through its life: before loading, after a good or
 * failed load, after recorded program errors and after the class clean-up. Tests fill a parsed
 * description, call OnLoaded, then look at the form, often by pass name. The default form comes
 * from the built-in error shader, so tests that expect it load that shader first. The error queue,
 * the callback and the lifecycle step are shared state, which the tests using them put back or
 * drain.
 */
#include "Runtime/Shaders/Asset/Shader.h"

#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Shaders/Asset/RuntimeShaderTestSupport.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
class ShaderRuntimeFormTest : public runtime_shader_test::RuntimeShaderTest
{
protected:
    // A built-in error shader with one plain pass, registered and loaded.
    Shader* LoadErrorShader()
    {
        Shader* error = AddBuiltinShader("Internal-ErrorShader.shader", "Hidden/InternalErrorShader");
        // The pass name is a marker: a shader whose pass 0 is called "ERROR" is standing on this
        // shader's form.
        AddPass(error->GetParsedForm()->m_SubShaders.emplace_back(), "ERROR");
        EXPECT_EQ(error, Shader::GetErrorShader());
        return error;
    }
};

TEST_F(ShaderRuntimeFormTest, ErrorAndClearShadersComeFromTheBuiltinResources)
{
    // GetLoadedErrorShader only reports and must not load, so it is null until LoadErrorShader has
    // run.
    EXPECT_EQ(nullptr, Shader::GetLoadedErrorShader());
    Shader* clear = AddBuiltinShader("Internal-Clear.shader", "Hidden/Internal-Clear");
    EXPECT_EQ(clear, Shader::GetClearShader());
    Shader* error = LoadErrorShader();
    // Asserted first, because two null pointers would make the comparison below pass.
    ASSERT_NE(nullptr, Shader::GetDefaultRuntimeShader());
    EXPECT_EQ(error->GetRuntimeShader(), Shader::GetDefaultRuntimeShader());
    EXPECT_EQ(error, Shader::GetLoadedErrorShader());
    // The error shader itself stands on the default form.
    EXPECT_FALSE(error->IsSupported());
}

TEST_F(ShaderRuntimeFormTest, UnsupportedShaderEndsOnTheDefaultRuntimeShader)
{
    LoadErrorShader();
    Shader* shader = NewObject<Shader>();
    m_Shaders.push_back(shader);
    // With the error shader loaded, a new shader has the default form even before its own data is
    // loaded.
    EXPECT_EQ(Shader::GetDefaultRuntimeShader(), shader->GetRuntimeShader());
    shader->SetName("Kept/Name");
    // Only a vertex program: the subshader cannot run.
    AddPass(shader->GetParsedForm()->m_SubShaders.emplace_back(), "MAIN", 0, true, false);
    // The shader already holds a form here, the default one, yet it must still ask for a parse, or
    // OnLoaded would have no reason to look at its own description.
    shader->ApplyQualitySettings();
    EXPECT_TRUE(shader->NeedsParse());
    // Starts just before the load, so the warning found below comes from OnLoaded.
    LogCapture capture;
    shader->OnLoaded(0);
    EXPECT_EQ(Shader::GetDefaultRuntimeShader(), shader->GetRuntimeShader());
    EXPECT_FALSE(shader->IsSupported());
    // Falling back changes the form only; the shader keeps its own name, and the warning quotes
    // it.
    EXPECT_STREQ("Kept/Name", shader->GetName());
    EXPECT_NE(std::string::npos, capture.ConsoleText().find("WARNING: Shader Unsupported: 'Kept/Name' - Setting to default shader.\n"));
}

// Subshader 0 has a caster pass but a tag that forbids casting; subshader 1 may cast but has no
// caster pass of its own. The first must get nothing, the second must borrow the pass of the
// first.
TEST_F(ShaderRuntimeFormTest, ShadowCasterPassPerSubShader)
{
    Shader* shader = AddShader("Custom/Shadows");
    SerializedShader& description = *shader->GetParsedForm();
    SerializedSubShader& noCasting = description.m_SubShaders.emplace_back();
    noCasting.m_Tags.m_Tags[ShaderTagID{kShaderTagForceNoShadowCasting}] = ShaderTagID{kShaderTagTrue};
    AddPass(noCasting, "CASTER", kShaderTagShadowCaster);
    AddPass(noCasting, "FORWARD", LightMode("FORWARDBASE"));
    SerializedSubShader& without = description.m_SubShaders.emplace_back();
    AddPass(without, "FORWARD", LightMode("FORWARDBASE"));
    AddPass(without, "ALWAYS", LightMode("ALWAYS"));
    shader->OnLoaded(0);
    ASSERT_TRUE(shader->IsSupported());

    // Starts at -1 so that the 0 expected after the first call must have been written by it, even
    // though that call returns null.
    int index = -1;
    EXPECT_EQ(nullptr, shader->GetShadowCasterPassForSubShader(0, index));
    EXPECT_EQ(0, index);
    RuntimePass* shared = shader->GetShadowCasterPassForSubShader(1, index);
    ASSERT_NE(nullptr, shared);
    // The name proves the pass came from subshader 0, as subshader 1 holds only "FORWARD" and
    // "ALWAYS".
    EXPECT_EQ("CASTER", shared->m_Name);
    EXPECT_EQ(0, index);
    // Both the tag and its value must match: no subshader sets the queue tag, which gives -1,
    // while the no-casting tag is found on subshader 0.
    EXPECT_EQ(-1, shader->FindSubShaderWithTagValue(ShaderTagID{kShaderTagQueue}, ShaderTagID{kShaderTagTrue}));
    EXPECT_EQ(0, shader->FindSubShaderWithTagValue(ShaderTagID{kShaderTagForceNoShadowCasting}, ShaderTagID{kShaderTagTrue}));
}

// Puts a live shader, a destroyed one and a null into the queue together. Handling them must move
// the live one to the default form without touching the destroyed one.
TEST_F(ShaderRuntimeFormTest, HandleErrorsSwitchesFailedShadersAndSkipsDestroyedOnes)
{
    LoadErrorShader();
    Shader* failing = AddShader("Custom/Failing");
    AddPass(failing->GetParsedForm()->m_SubShaders.emplace_back(), "MAIN");
    EXPECT_EQ(Shader::GetDefaultRuntimeShader(), failing->GetRuntimeShader());
    failing->ApplyQualitySettings();
    failing->OnLoaded(0);
    // The shader has to be supported first, or the switch to unsupported below would prove
    // nothing.
    ASSERT_TRUE(failing->IsSupported());
    Shader* gone = AddShader("Custom/Gone");
    // Recorded both ways before it is destroyed, so each kind of entry outlives its shader.
    Shader::RecordProgramError(gone);
    Shader::RecordProgramRecheck(gone);
    // Takes the shader out of the fixture's list before it is destroyed here; it has to be the
    // last one added, so add no shader in between.
    m_Shaders.pop_back();
    Object::DestroyPersistentAware(gone);
    Shader::RecordProgramError(failing);
    Shader::RecordProgramError(nullptr);
    Shader::HandleErrors();
    EXPECT_FALSE(failing->IsSupported());
    EXPECT_EQ(Shader::GetDefaultRuntimeShader(), failing->GetRuntimeShader());
    // Nothing queued: nothing changes.
    Shader::HandleErrors();
    EXPECT_FALSE(failing->IsSupported());
}

// Counted outside the test because the callback captures nothing; set to 0 before each case, so no
// count carries over.
int s_ShaderGoneCalls = 0;

// Each pass that finds entries waiting ends by telling the renderers that shaders changed;
// a pass with nothing waiting tells nobody. Steps: 'e' records an error, 'r' a recheck,
// 'h' handles them.
TEST_F(ShaderRuntimeFormTest, EachPassTakesWhatWasRecordedSinceTheLastOne)
{
    struct Case
    {
        const char* steps;
        int expectedCalls;
    };
    // In "ehrheeh" the handling steps find one error, then one recheck, then two errors: three
    // calls, since entries handled together count once. In "hhrhh" only the third 'h' finds
    // something, so one call.
    const Case cases[] = {
        {"h", 0},
        {"eh", 1},
        {"rh", 1},
        {"hhrhh", 1},
        {"erhh", 1},
        {"ehrheeh", 3},
        {"heh", 1},
    };
    Shader::SetShaderGoneCallback([](Shader*) { ++s_ShaderGoneCalls; });
    for (const Case& c : cases)
    {
        s_ShaderGoneCalls = 0;
        for (const char* step = c.steps; *step != 0; ++step)
        {
            // Null shaders are enough here: an entry counts as waiting even when it names no
            // shader.
            if (*step == 'e')
                Shader::RecordProgramError(nullptr);
            else if (*step == 'r')
                Shader::RecordProgramRecheck(nullptr);
            else
                Shader::HandleErrors();
        }
        EXPECT_EQ(c.expectedCalls, s_ShaderGoneCalls) << c.steps;
    }
    // The callback outlives the test, so it is taken out before other tests handle errors.
    Shader::SetShaderGoneCallback(nullptr);
}

TEST_F(ShaderRuntimeFormTest, DataReadAgainIsParsedAgain)
{
    Shader* shader = AddShader("Custom/Reread");
    AddPass(shader->GetParsedForm()->m_SubShaders.emplace_back(), "FIRST");
    shader->OnLoaded(0);
    ASSERT_NE(nullptr, shader->GetRuntimeShader());
    // Loading uses up the description, so a second parse needs a new one, handed over below.
    EXPECT_EQ(nullptr, shader->GetParsedForm());
    // The persistent manager reads the data again into a fresh description.
    auto fresh = std::make_unique<SerializedShader>();
    fresh->m_Name = "Custom/Reread";
    AddPass(fresh->m_SubShaders.emplace_back(), "SECOND");
    shader->SetParsedForm(std::move(fresh));
    shader->ApplyQualitySettings();
    shader->OnLoaded(0);
    ASSERT_TRUE(shader->IsSupported());
    // "SECOND" shows that the form was rebuilt and the first one was not kept.
    EXPECT_EQ("SECOND", shader->GetRuntimeShader()->GetSubShader(0).GetPass(0).m_Name);
}

TEST_F(ShaderRuntimeFormTest, PropertySheetCopiesHoldTheDefaultsUnderTheirOwnLabel)
{
    Shader* shader = AddShader("Custom/Defaults");
    SerializedProperty& property = shader->GetParsedForm()->m_PropInfo.m_Props.emplace_back();
    property.m_Name = "_Glossiness";
    // This stored type is the one looked up as kShaderPropFloat below.
    property.m_Type = 2;
    property.m_DefValue[0] = 0.25f;
    AddPass(shader->GetParsedForm()->m_SubShaders.emplace_back(), "MAIN");
    // Before a runtime form exists the copy is empty.
    ShaderPropertySheet* empty = shader->CreatePropertySheetCopy(kMemTempAlloc);
    EXPECT_TRUE(empty->IsEmpty());
    // The caller owns each copy, even an empty one, and has to release it.
    empty->Release();
    shader->OnLoaded(0);
    ShaderPropertySheet* copy = shader->CreatePropertySheetCopy(kMemTempAlloc);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(kMemTempAlloc, copy->GetMemoryLabel());
    const int index = copy->FindPropertyIndex(GetPropertyNameID("_Glossiness"), kShaderPropFloat);
    ASSERT_GE(index, 0);
    EXPECT_EQ(0.25f, copy->GetFloat(index));
    // Writes to the copy, then reads the shader's defaults: they must still hold 0.25 and not 1.
    copy->SetFloat(GetPropertyNameID("_Glossiness"), 1.0f);
    const ShaderPropertySheet& defaults = shader->GetRuntimeShader()->GetDefaultProperties();
    EXPECT_EQ(0.25f, defaults.GetFloat(defaults.FindPropertyIndex(GetPropertyNameID("_Glossiness"), kShaderPropFloat))) << "a copy, not the defaults";
    copy->Release();
}

TEST_F(ShaderRuntimeFormTest, CompilerPlatformsOfTheRenderersThisSystemCreates)
{
    // The OpenGL ES devices, Metal, the null device, then ids outside the table.
    struct Case { int renderer; uint32_t platform; };
    // Renderer 4 lies inside the table but maps to 21, no platform. Ids -1 and 24 reach 21 through
    // the range check, 24 being the first id past the 24 rows. These values mirror
    // kPlatformForRenderer and must change with it.
    const Case cases[] = {{8, 5}, {11, 9}, {17, 15}, {16, 14}, {4, 21}, {-1, 21}, {24, 21}};
    for (const Case& c : cases)
        EXPECT_EQ(c.platform, Shader::GetCompilerPlatformForRenderer(c.renderer)) << c.renderer;
}

TEST_F(ShaderRuntimeFormTest, TheClassCleanUpUnloadsTheDefaultShaders)
{
    Shader* error = LoadErrorShader();
    ASSERT_NE(nullptr, Shader::GetDefaultRuntimeShader());
    // Runs the clean-up through the type registry, which shows that the class has registered it
    // there.
    GetTypeRegistry()->CallCleanupCallbacks();
    EXPECT_EQ(nullptr, Shader::GetDefaultRuntimeShader());
    // The error shader object is still alive; only its form is gone, so no pointer to the freed
    // default remains in it.
    EXPECT_EQ(nullptr, error->GetRuntimeShader()) << "the error shader let go of the default form";
}
// The error shader is loaded when the engine's graphics start, before the scenes' shaders
// are parsed, so a shader whose programs the device cannot run draws with it at once.
TEST_F(ShaderRuntimeFormTest, TheGraphicsStartLoadsTheErrorShaderForTheShadersParsedAfterIt)
{
    Shader* error = AddBuiltinShader("Internal-ErrorShader.shader", "Hidden/InternalErrorShader");
    AddPass(error->GetParsedForm()->m_SubShaders.emplace_back(), "ERROR");
    // Emptying the slot first means that a step found later was put there by InitializeClass. The
    // former step is kept and restored at the end.
    const EngineLifecycleStepFunction before = SetEngineLifecycleStep(kEngineGraphicsLoadErrorShader, nullptr);
    // The class starts twice (a restarted engine): the step is its own either way.
    Shader::InitializeClass();
    Shader::InitializeClass();
    const EngineLifecycleStepFunction loadErrorShader = GetEngineLifecycleStep(kEngineGraphicsLoadErrorShader);
    ASSERT_NE(nullptr, loadErrorShader);
    // Starting the class may only register the step; the load itself waits until the step is
    // called.
    EXPECT_EQ(nullptr, Shader::GetLoadedErrorShader()) << "loaded before the graphics start";
    loadErrorShader();
    ASSERT_EQ(error, Shader::GetLoadedErrorShader());
    ASSERT_NE(nullptr, Shader::GetDefaultRuntimeShader());

    // Only a vertex program: the shader stands on the error shader's form, whose pass draws.
    Shader* shader = AddShader("Custom/NoFragment");
    AddPass(shader->GetParsedForm()->m_SubShaders.emplace_back(), "MAIN", 0, true, false);
    LogCapture capture;
    shader->OnLoaded(0);
    EXPECT_EQ(Shader::GetDefaultRuntimeShader(), shader->GetRuntimeShader());
    ASSERT_EQ(1, shader->GetRuntimeShader()->GetSubShaderCount());
    EXPECT_EQ("ERROR", shader->GetRuntimeShader()->GetSubShader(0).GetPass(0).m_Name);

    // Clean-up has to empty the slot as well, or the engine could call into a class that is shut
    // down.
    Shader::CleanupClass();
    EXPECT_EQ(nullptr, GetEngineLifecycleStep(kEngineGraphicsLoadErrorShader));
    SetEngineLifecycleStep(kEngineGraphicsLoadErrorShader, before);
    EXPECT_EQ(nullptr, Shader::GetDefaultRuntimeShader());
    // Shaders that outlive the default form let go of it with the error shader.
    EXPECT_EQ(nullptr, shader->GetRuntimeShader());
    EXPECT_EQ(nullptr, error->GetRuntimeShader());
}
} // namespace
