#include "Tools/NuvroPack/ProgramCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/EGL/EGLContext.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "Tools/NuvroPack/BuiltinShaderSources.h"
#include "Tools/NuvroPack/BundleDescription.h"

namespace
{
class ProgramCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HasGLDevice())
            GTEST_SKIP() << "No EGL device with an OpenGL ES 3 context on this machine";
    }
    void TearDown() override { ClearCurrentContext(); }
};

const char kShared[] = "#version 300 es\n";
const char kVertex[] = "#ifdef VERTEX\nin highp vec4 in_POSITION0;\nout highp vec2 uv;\nvoid main() { uv = in_POSITION0.xy; gl_Position = in_POSITION0; }\n#endif\n";
const char kFragment[] = "#ifdef FRAGMENT\nin highp vec2 uv;\nlayout(location = 0) out mediump vec4 colour;\nvoid main() { colour = vec4(uv, 0.0, 1.0); }\n#endif\n";

// Programs split into their stages as the device splits them; a failure names the
// origin, the stage and the compiler's line.
TEST_F(ProgramCheckTest, AProgramCompilesOrIsRefusedWithTheCompilersLine)
{
    const struct
    {
        const char* name;
        std::string text;
        ProgramCheckResult result;
        const char* message; // the start of the message
        const char* mentions;
    } cases[] = {
        {"both stages", std::string(kShared) + kVertex + kFragment, kProgramsCompile, "", ""},
        {"an OpenGL ES 2 program", "#ifdef VERTEX\nattribute vec4 p;\nvoid main() { gl_Position = p; }\n#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n",
         kProgramsCompile, "", ""},
        {"an undeclared name", std::string(kShared) + kVertex + "#ifdef FRAGMENT\nlayout(location = 0) out mediump vec4 colour;\nvoid main() { colour = tint; }\n#endif\n",
         kProgramFails, "Test.glsl: the FRAGMENT stage does not compile: ", "tint"},
        {"a syntax error in the vertex stage", std::string(kShared) + "#ifdef VERTEX\nvoid main() { gl_Position = vec4(1.0) }\n#endif\n" + kFragment,
         kProgramFails, "Test.glsl: the VERTEX stage does not compile: ", "error"},
        {"stages that do not match", std::string(kShared) + "#ifdef VERTEX\nvoid main() { gl_Position = vec4(1.0); }\n#endif\n" + kFragment, kProgramFails,
         "Test.glsl: the program does not link: ", "uv"},
        {"an empty stage", std::string(kShared) + kVertex + "#ifdef FRAGMENT\n#endif\n", kProgramFails, "Test.glsl: the FRAGMENT stage is empty", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(CheckGlslProgram(c.text, "Test.glsl", error), c.result) << error;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// The compiler's line names the line of the file, in OpenGL ES 3 and 2 programs, with and
// without a #version line, in either stage.
TEST_F(ProgramCheckTest, TheCompilersLineCountsTheFilesLines)
{
    const struct
    {
        const char* name;
        std::string text;
        const char* line;
    } cases[] = {
        {"OpenGL ES 3, fragment on line 9", std::string(kShared) + kVertex + "#ifdef FRAGMENT\nlayout(location = 0) out mediump vec4 colour;\nvoid main() { colour = tint; }\n#endif\n", "0:9("},
        {"OpenGL ES 3, vertex on line 4", std::string(kShared) + "// shared\n#ifdef VERTEX\nvoid main() { gl_Position = vec4(1.0) }\n#endif\n" + kFragment, "0:4("},
        {"OpenGL ES 2 without #version, line 6",
         "#ifdef VERTEX\nattribute vec4 p;\nvoid main() { gl_Position = p; }\n#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = tint; }\n#endif\n", "0:6("},
        {"OpenGL ES 2 with #version 100, line 7",
         "#version 100\n#ifdef VERTEX\nattribute vec4 p;\nvoid main() { gl_Position = p; }\n#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = tint; }\n#endif\n", "0:7("},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(CheckGlslProgram(c.text, "Test.glsl", error), kProgramFails);
        EXPECT_NE(error.find(std::string("compile: ") + c.line), std::string::npos) << error;
    }
}

// The default bundle's programs and the engine's own compile; a bundle's program file (the
// cube's or the shader's) is named as the description resolved it.
TEST_F(ProgramCheckTest, TheBundlesProgramsAreCheckedUnderTheirFileNames)
{
    const std::string folder = TestEnvironment::MakeTempFolder("programs");
    std::ofstream(folder + "/Good.glsl") << kShared << kVertex << kFragment;
    std::ofstream(folder + "/Bad.glsl") << kShared << kVertex << "#ifdef FRAGMENT\nvoid main() { discard }\n#endif\n";
    std::ofstream(folder + "/Metal.glsl") << "#ifdef VERTEX\nnot glsl\n#endif\n#ifdef FRAGMENT\nnot glsl\n#endif\n";
    const struct
    {
        const char* lines;
        ProgramCheckResult result;
        std::string message;
    } cases[] = {
        {"", kProgramsCompile, ""},
        {"cube = Box\ncube-shader-source = Good.glsl\n", kProgramsCompile, ""},
        {"cube = Box\ncube-shader-source = Bad.glsl\n", kProgramFails, folder + "/Bad.glsl: the FRAGMENT stage does not compile: "},
        // The bundle's own shader, found by scripts, is compiled as the cube's is.
        {"shader = Samples/Tint\nshader-source = Good.glsl\n", kProgramsCompile, ""},
        {"shader = Samples/Tint\nshader-source = Bad.glsl\n", kProgramFails, folder + "/Bad.glsl: the FRAGMENT stage does not compile: "},
        // Metal programs are compiled by no one here.
        {"cube = Box\ncube-shader-source = Metal.glsl\ncube-shader-platform = metal\n", kProgramsCompile, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lines);
        BundleDescription description;
        std::string error;
        ASSERT_TRUE(ParseBundleDescription(std::string("scene = Assets/Main.nuvro\n") + c.lines, description, error, folder)) << error;
        EXPECT_EQ(CheckBundlePrograms(description, error), c.result) << error;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

// A shadowed spot light drawn deferred turns on its depth-map shadows, soft or hard, in LDR
// and HDR: the deferred light shader has a program for exactly that keyword set, which
// samples the light's map and compiles.
TEST_F(ProgramCheckTest, TheDeferredLightShaderHasCompilingVariantsForShadowedSpotLights)
{
    const std::vector<BuiltinProgramVariant> programs = GetDeferredLightPrograms();
    const std::vector<std::vector<std::string>> cases = {
        {"SPOT", "SHADOWS_DEPTH"},
        {"SPOT", "SHADOWS_DEPTH", "SHADOWS_SOFT"},
        {"SPOT", "SHADOWS_DEPTH", "NUVRO_HDR_ON"},
        {"SPOT", "SHADOWS_DEPTH", "SHADOWS_SOFT", "NUVRO_HDR_ON"},
    };
    for (const std::vector<std::string>& keywords : cases)
    {
        std::string name;
        for (const std::string& keyword : keywords)
            name += keyword + " ";
        SCOPED_TRACE(name);
        const auto found = std::find_if(programs.begin(), programs.end(), [&](const BuiltinProgramVariant& program) {
            return std::is_permutation(program.keywords.begin(), program.keywords.end(), keywords.begin(), keywords.end());
        });
        ASSERT_NE(found, programs.end());
        std::string error;
        EXPECT_EQ(CheckGlslProgram(found->text, "DeferredLight.glsl", error), kProgramsCompile) << error;
    }
}
// Each shadowed light keyword set the loops turn on has a program of exactly that set in
// the shader that draws it, which compiles: a point light's distance cube, hard or soft,
// drawn deferred (LDR and HDR), by the light pre-pass (both passes) and by the lit
// shader's pass for further lights, with the caster's variant that writes the distances;
// the pre-pass's sun and spot lights with their shadows too.
TEST_F(ProgramCheckTest, EveryShadowedLightKeywordSetHasACompilingProgram)
{
    using Sets = std::vector<std::vector<std::string>>;
    const Sets deferred = {{"POINT", "SHADOWS_CUBE"}, {"POINT", "SHADOWS_CUBE", "SHADOWS_SOFT"}, {"POINT", "SHADOWS_CUBE", "NUVRO_HDR_ON"},
                           {"POINT", "SHADOWS_CUBE", "SHADOWS_SOFT", "NUVRO_HDR_ON"}};
    const Sets prePass = {{"POINT", "SHADOWS_CUBE"}, {"POINT", "SHADOWS_CUBE", "SHADOWS_SOFT"}, {"SPOT", "SHADOWS_DEPTH"},
                          {"SPOT", "SHADOWS_DEPTH", "SHADOWS_SOFT"}, {"DIRECTIONAL", "SHADOWS_SCREEN"}, {"DIRECTIONAL", "SHADOWS_SCREEN", "SHADOWS_SOFT"}};
    const Sets forwardAdd = {{"SHADOWS_CUBE"}, {"SHADOWS_CUBE", "SHADOWS_SOFT"}, {"SPOT", "SHADOWS_DEPTH"}, {"SPOT", "SHADOWS_DEPTH", "SHADOWS_SOFT"}};
    const Sets caster = {{}, {"SHADOWS_CUBE"}};
    const struct
    {
        const char* shader;
        std::vector<BuiltinProgramVariant> programs;
        Sets sets;
    } cases[] = {
        {"deferred shading", GetDeferredLightPrograms(), deferred},
        {"light pre-pass, LDR pass", GetPrePassLightPrograms(false), prePass},
        {"light pre-pass, HDR pass", GetPrePassLightPrograms(true), prePass},
        {"further lights", GetStandardForwardAddPrograms(), forwardAdd},
        {"shadow caster", GetShadowCasterPrograms(), caster},
    };
    for (const auto& c : cases)
        for (const std::vector<std::string>& keywords : c.sets)
        {
            std::string name = std::string(c.shader) + ":";
            for (const std::string& keyword : keywords)
                name += " " + keyword;
            SCOPED_TRACE(name);
            const auto found = std::find_if(c.programs.begin(), c.programs.end(), [&](const BuiltinProgramVariant& program) {
                return std::is_permutation(program.keywords.begin(), program.keywords.end(), keywords.begin(), keywords.end());
            });
            ASSERT_NE(found, c.programs.end());
            std::string error;
            EXPECT_EQ(CheckGlslProgram(found->text, "ShadowedLight.glsl", error), kProgramsCompile) << error;
        }
}
} // namespace
