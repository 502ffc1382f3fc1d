#include "Tools/NuvroPack/BundleDescription.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Platform/TestSupport/TestEnvironment.h"

namespace
{
const char kScene[] = "scene = Assets/Scenes/Main.nuvro\n";

// Covers the plain entries in one accepted text: single values land in their own field, and scene,
// boot, tag and layer append to a list in the order read. Several numbers sit exactly on a limit,
// which shows that the limits themselves are allowed.
TEST(BundleDescription, EntriesFillTheRecordsAndRepeatedKeysCollect)
{
    // The comment line and the empty line are skipped. Blanks around a key and around its value
    // are dropped while blanks inside the value stay, so "  product-name =  Figure Battle " gives
    // "Figure Battle".
    const std::string text = std::string("# a comment\n\n") + kScene +
                             "  product-name =  Figure Battle \n"
                             "scene = Assets/Scenes/Arena.nuvro\n"
                             "boot = wait-for-native-debugger=0\n"
                             "boot = gfx-mode=a=b\n"
                             "tag = Enemy\n"
                             "tag = Ally\n"
                             "layer = CutIn\n"
                             "layer = Enemy\n"
                             "active-color-space = 1\n"
                             "target-pixel-density = 1000\n"
                             "run-in-background = true\n"
                             "default-orientation = 0\n"
                             "show-splash = false\n"
                             "fixed-timestep = 0.0001\n"
                             "maximum-timestep = 10\n"
                             "time-scale = 0\n"
                             "data-version = 5.0.0a1\n";
    BundleDescription description;
    std::string error;
    // ASSERT ends the test here when the parse fails, since the checks below would then compare a
    // description that was not filled. The streamed error shows which line was refused.
    ASSERT_TRUE(ParseBundleDescription(text, description, error)) << error;
    EXPECT_EQ(description.productName, "Figure Battle");
    EXPECT_EQ(description.scenes, (std::vector<std::string>{"Assets/Scenes/Main.nuvro", "Assets/Scenes/Arena.nuvro"}));
    // Only the first equals sign of a line parts key from value. "boot = gfx-mode=a=b" therefore
    // keeps "gfx-mode=a=b" whole, with the two further equals signs belonging to the boot entry.
    EXPECT_EQ(description.bootLines, (std::vector<std::string>{"wait-for-native-debugger=0", "gfx-mode=a=b"}));
    EXPECT_EQ(description.tags, (std::vector<std::string>{"Enemy", "Ally"}));
    // A layer may share a tag's name: the two are looked up apart.
    EXPECT_EQ(description.layers, (std::vector<std::string>{"CutIn", "Enemy"}));
    // Both 1 here and 1000 below are the top of their ranges (0 to 1 and 30 to 1000). The table of
    // refused values further down holds the neighbours 2 and 1001.
    EXPECT_EQ(description.activeColorSpace, 1);
    EXPECT_EQ(description.targetPixelDensity, 1000);
    EXPECT_TRUE(description.runInBackground);
    EXPECT_EQ(description.defaultOrientation, 0);
    EXPECT_FALSE(description.showSplash);
    // The smallest step allowed, followed by 10 for the maximum step. As the maximum is not below
    // the fixed step, the check that compares the two also passes.
    EXPECT_FLOAT_EQ(description.fixedTimestep, 0.0001f);
    EXPECT_FLOAT_EQ(description.maximumTimestep, 10.0f);
    EXPECT_FLOAT_EQ(description.timeScale, 0.0f);
    EXPECT_EQ(description.dataVersion, "5.0.0a1");
    // The text has no camera entry, and an empty name is how the record shows that.
    EXPECT_TRUE(description.camera.name.empty());
}

// Covers the cube's program file: how its path is found, which contents are accepted, and which
// size or missing stage block gets it refused. The same test also reads the cube's colours and the
// graphics API list.
TEST(BundleDescription, TheCubeReadsItsProgramTextBesideTheDescription)
{
    const std::string folder = TestEnvironment::MakeTempFolder("description");
    const std::string program = "#ifdef VERTEX\nv\n#endif\n#ifdef FRAGMENT\nf\n#endif\n";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file. With a named stream still open, the parse below could read a file whose text is not
    // yet on disk.
    std::ofstream(folder + "/Cube.glsl") << program;
    // Opening the stream is enough to create the file, and nothing is written, so it holds 0
    // bytes.
    std::ofstream(folder + "/Empty.glsl");
    std::ofstream(folder + "/NoStages.glsl") << "void main() {}\n";
    // The program with both stage blocks comes first, so only the size can get this file refused.
    // The padding alone is as long as the limit, which puts the total over it by the length of the
    // program.
    std::ofstream(folder + "/Large.glsl") << program << std::string(kLargestShaderSource, ' ');
    const std::string cube = std::string(kScene) + "cube = Box\n";

    BundleDescription description;
    std::string error;
    // "Cube.glsl" is a relative name and is looked up in the folder given as the last argument,
    // not in the working directory of the test.
    ASSERT_TRUE(ParseBundleDescription(cube + "cube-position = 0 1 2\ncube-checker = 0 0 0 255 255 128 0 255\ncube-color = 1 1 0.8 1\n"
                                              "cube-shader-source = Cube.glsl\ncube-shader-platform = metal\ngraphics-api = metal\ngraphics-api = gles3\n",
                                       description, error, folder))
        << error;
    EXPECT_EQ(description.cube.name, "Box");
    EXPECT_EQ(description.cube.shaderSource, program);
    // The names gles3 and metal turn into numbers, and both keys use the same ones: metal gives 16
    // here and as the first entry of graphicsAPIs below, where gles3 gives 11. The list keeps the
    // order of the entries.
    EXPECT_EQ(description.cube.shaderRenderer, 16);
    EXPECT_EQ(description.graphicsAPIs, (std::vector<int>{16, 11}));
    // The eight numbers fill two colours of four channels each. The second is 255 128 0 255, so
    // checker[1][1] is the sixth number, 128. Checker channels stay on the scale of 0 to 255,
    // while cube-color uses 0 to 1.
    EXPECT_FLOAT_EQ(description.cube.checker[1][1], 128.0f);
    EXPECT_FLOAT_EQ(description.cube.color[2], 0.8f);
    // No entry above mentions a mesh, so this is the value a cube has by default.
    EXPECT_TRUE(description.cube.hasMesh);

    // The errors are std::string because they contain the temporary folder, whose path is known
    // only at run time. The sizes are reported in bytes, and the large file's size is computed
    // from the same two parts that were written to it.
    const struct
    {
        const char* file;
        std::string error;
    } refused[] = {
        {"Empty.glsl", "line 3: the shader source " + folder + "/Empty.glsl holds 0 bytes, not 1 to 1048576"},
        {"Large.glsl", "line 3: the shader source " + folder + "/Large.glsl holds " + std::to_string(program.size() + kLargestShaderSource) + " bytes, not 1 to 1048576"},
        {"NoStages.glsl", "line 3: the shader source " + folder + "/NoStages.glsl lacks an #ifdef VERTEX or #ifdef FRAGMENT block"},
    };
    for (const auto& c : refused)
    {
        EXPECT_FALSE(ParseBundleDescription(cube + "cube-shader-source = " + c.file + "\n", description, error, folder)) << c.file;
        EXPECT_EQ(error, c.error);
    }
    // The cube is complete line by line and lacks only its program, which can be known only after
    // the last line, so the error names no line. The source read by the first parse must not count
    // for this one.
    EXPECT_FALSE(ParseBundleDescription(cube, description, error, folder));
    EXPECT_EQ(error, "the cube needs a cube-shader-source");
}

// Checks how a full class name is divided into namespace and class, and that the behaviour's
// assembly is found among several script assemblies.
TEST(BundleDescription, TheBehaviourNamesItsClassInOneOfTheScriptAssemblies)
{
    // The last dot divides the name: "Game.Samples.PlayProbe" gives the class PlayProbe in the
    // namespace Game.Samples. A name without a dot is all class and leaves the namespace empty.
    const struct
    {
        const char* className;
        const char* expectedClass;
        const char* expectedNamespace;
    } cases[] = {
        {"Game.Samples.PlayProbe", "PlayProbe", "Game.Samples"},
        {"Game.Probe", "Probe", "Game"},
        {"Probe", "Probe", ""},
    };
    for (const auto& c : cases)
    {
        BundleDescription description;
        std::string error;
        // The behaviour's assembly is the second one listed, so a search that looked only at the
        // first script-assembly would refuse this text.
        const std::string text = std::string(kScene) + "script-assembly = Other.dll\nscript-assembly = Game.Samples.dll\nbehaviour = Probe\nbehaviour-class = " +
                                 c.className + "\nbehaviour-assembly = Game.Samples.dll\n";
        ASSERT_TRUE(ParseBundleDescription(text, description, error)) << error;
        EXPECT_EQ(description.scriptAssemblies, (std::vector<std::string>{"Other.dll", "Game.Samples.dll"}));
        EXPECT_EQ(description.behaviour.name, "Probe");
        EXPECT_EQ(description.behaviour.className, c.expectedClass);
        EXPECT_EQ(description.behaviour.nameSpace, c.expectedNamespace);
        EXPECT_EQ(description.behaviour.assemblyName, "Game.Samples.dll");
    }
}

// Checks that each run-on-load entry is divided into assembly, namespace, class and method and
// that the entries keep their order, then goes through the malformed forms.
TEST(BundleDescription, RunOnLoadMethodsNameTheirAssemblyClassAndMethodInOrder)
{
    BundleDescription description;
    std::string error;
    // The three blanks after the second Boot.dll count as one separator. Boot.dll is also named by
    // two entries, which is allowed here, unlike listing the same script-assembly twice.
    ASSERT_TRUE(ParseBundleDescription(std::string(kScene) + "script-assembly = Game.Toolkits.dll\nscript-assembly = Boot.dll\n"
                                           "run-on-load = Game.Toolkits.dll GameToolkits.ToolkitStartup.StartToolkits\n"
                                           "run-on-load = Boot.dll   Game.Deep.Boot.Start\n"
                                           "run-on-load = Boot.dll Loose.Run\n",
                                       description, error))
        << error;
    // The name is divided from its end: the last part is the method, the one before it the class,
    // and what is left the namespace. "Game.Deep.Boot.Start" gives Game.Deep, Boot and Start, and
    // "Loose.Run" leaves the namespace empty.
    const std::vector<std::vector<std::string>> expected = {{"Game.Toolkits.dll", "GameToolkits", "ToolkitStartup", "StartToolkits"},
                                                            {"Boot.dll", "Game.Deep", "Boot", "Start"},
                                                            {"Boot.dll", "", "Loose", "Run"}};
    // The records are turned into lists of strings so that one comparison covers number, order and
    // content. The fields must be pushed in the order used in the expected lists: assembly,
    // namespace, class, method.
    std::vector<std::vector<std::string>> read;
    for (const RunOnLoadMethodDescription& method : description.runOnLoadMethods)
        read.push_back({method.assemblyName, method.nameSpace, method.className, method.methodName});
    EXPECT_EQ(read, expected);

    // A method needs at least a class before it, no empty part between dots, and nothing after it.
    // In "Boot Boot.Run" the shape is right but the assembly lacks .dll, so only that word is
    // quoted. The last case is well formed, and its assembly is compared with the script
    // assemblies for the whole description, hence no line number.
    const struct
    {
        const char* value;
        const char* error;
    } refused[] = {
        {"Boot.dll", "line 3: 'Boot.dll' is not an assembly and a method (Name.dll Namespace.Class.Method)"},
        {"Boot.dll Run", "line 3: 'Boot.dll Run' is not an assembly and a method (Name.dll Namespace.Class.Method)"},
        {"Boot.dll Game.Boot.", "line 3: 'Boot.dll Game.Boot.' is not an assembly and a method (Name.dll Namespace.Class.Method)"},
        {"Boot.dll .Boot.Run", "line 3: 'Boot.dll .Boot.Run' is not an assembly and a method (Name.dll Namespace.Class.Method)"},
        {"Boot.dll Game..Run", "line 3: 'Boot.dll Game..Run' is not an assembly and a method (Name.dll Namespace.Class.Method)"},
        {"Boot.dll Boot.Run now", "line 3: 'Boot.dll Boot.Run now' is not an assembly and a method (Name.dll Namespace.Class.Method)"},
        {"Boot Boot.Run", "line 3: 'Boot' is not an assembly file name (Name.dll)"},
        {"Other.dll Boot.Run", "the run-on-load method's assembly Other.dll is no script-assembly"},
    };
    for (const auto& c : refused)
    {
        EXPECT_FALSE(ParseBundleDescription(std::string(kScene) + "script-assembly = Boot.dll\nrun-on-load = " + c.value + "\n", description, error)) << c.value;
        EXPECT_EQ(error, c.error) << c.value;
    }
}

// Checks that game-content loads the manifest's text and path into the description, and that a
// missing, malformed or repeated manifest is refused.
TEST(BundleDescription, TheGameContentReadsItsManifestBesideTheDescription)
{
    const std::string folder = TestEnvironment::MakeTempFolder("content");
    std::ofstream(folder + "/Manifest.txt") << "core.title-marker = Gold\n";
    // The first line is valid and the second is not, so the error has to count lines within the
    // manifest as well as within the description.
    std::ofstream(folder + "/Broken.txt") << "core.title-marker = Gold\nno equals sign\n";
    BundleDescription description;
    std::string error;
    ASSERT_TRUE(ParseBundleDescription(std::string(kScene) + "game-content = Manifest.txt\n", description, error, folder)) << error;
    EXPECT_TRUE(description.gameContent);
    // The path is stored joined with the folder, and the text below is stored as it stands in the
    // file, closing newline included.
    EXPECT_EQ(description.contentManifestPath, folder + "/Manifest.txt");
    EXPECT_EQ(description.contentManifestText, "core.title-marker = Gold\n");

    const struct
    {
        std::string lines;
        std::string error;
    } refused[] = {
        {"game-content =", "line 2: game-content needs a content manifest file"},
        {"game-content = Missing.txt", "line 2: cannot read the content manifest " + folder + "/Missing.txt"},
        {"game-content = /tmp", "line 2: cannot read the content manifest /tmp"},
        {"game-content = Broken.txt", "line 2: the content manifest " + folder + "/Broken.txt: line 2: expected key = value"},
        {"game-content = Manifest.txt\ngame-content = Manifest.txt", "line 3: the description names one content manifest"},
    };
    for (const auto& c : refused)
    {
        EXPECT_FALSE(ParseBundleDescription(std::string(kScene) + c.lines + "\n", description, error, folder)) << c.lines;
        EXPECT_EQ(error, c.error) << c.lines;
    }
}

// Checks the camera's own entries, which are accepted only after the camera entry that names it.
// Number lists may be divided by blanks or tabs, as in the position below.
TEST(BundleDescription, TheCameraEntriesFollowTheCamera)
{
    BundleDescription description;
    std::string error;
    ASSERT_TRUE(ParseBundleDescription(std::string(kScene) +
                                           "camera = Main Camera\n"
                                           "camera-position =  1 -2.5\t3 \n"
                                           "camera-target = 0 0 100000\n"
                                           "camera-fov = 179\n"
                                           "camera-near = 0.01\n"
                                           "camera-far = 1000000\n"
                                           "camera-background = 0 0.5 1 1\n"
                                           "camera-tone = 440 0.25 1\n",
                                       description, error))
        << error;
    const SceneCameraDescription& camera = description.camera;
    // 440, 0.25 and 1 have exact float values, so they can be compared without a tolerance. In
    // camera-tone the numbers stand in the order frequency, seconds, level.
    EXPECT_EQ(camera.tone.frequency, 440.0f);
    EXPECT_EQ(camera.tone.seconds, 0.25f);
    EXPECT_EQ(camera.tone.level, 1.0f);
    EXPECT_EQ(camera.name, "Main Camera");
    // Comparing the bare arrays would compare their addresses, so the three floats are copied into
    // a vector, which compares by content.
    EXPECT_EQ(std::vector<float>(camera.position, camera.position + 3), (std::vector<float>{1.0f, -2.5f, 3.0f}));
    EXPECT_EQ(std::vector<float>(camera.target, camera.target + 3), (std::vector<float>{0.0f, 0.0f, 100000.0f}));
    EXPECT_FLOAT_EQ(camera.fieldOfView, 179.0f);
    EXPECT_FLOAT_EQ(camera.nearClip, 0.01f);
    EXPECT_FLOAT_EQ(camera.farClip, 1000000.0f);
    EXPECT_EQ(std::vector<float>(camera.background, camera.background + 4), (std::vector<float>{0.0f, 0.5f, 1.0f, 1.0f}));
}

// The built-in lit shader needs no program file; any other shader name does.
TEST(BundleDescription, TheSceneLightsTheGroundAndTheCubeDrawsWithTheBuiltinLitShader)
{
    BundleDescription description;
    std::string error;
    // No folder is passed and no cube-shader-source is given, which is accepted because the cube's
    // shader is named Standard.
    ASSERT_TRUE(ParseBundleDescription(std::string(kScene) +
                                           "cube = Box\ncube-shader = Standard\ncube-texture-filter = bilinear\ncube-texture-mips = true\n"
                                           "ground = Floor\nground-position = 0 -1 0\nground-size = 20\n"
                                           "directional-light = Sun\ndirectional-light-rotation = 10 20 30\ndirectional-light-shadows = hard\n"
                                           "point-light = Lamp\npoint-light-position = 1 2 3\npoint-light-color = 0 0.5 1\npoint-light-intensity = 8\n"
                                           "point-light-range = 4\n",
                                       description, error))
        << error;
    EXPECT_TRUE(description.cube.UsesStandardShader());
    EXPECT_TRUE(description.cube.bilinear);
    EXPECT_TRUE(description.cube.mipMaps);
    EXPECT_EQ(description.ground.name, "Floor");
    EXPECT_FLOAT_EQ(description.ground.size, 20.0f);
    EXPECT_FLOAT_EQ(description.ground.position[1], -1.0f);
    const SceneLightDescription& sun = description.directionalLight;
    EXPECT_EQ(sun.name, "Sun");
    EXPECT_EQ(std::vector<float>(sun.rotation, sun.rotation + 3), (std::vector<float>{10.0f, 20.0f, 30.0f}));
    EXPECT_EQ(sun.shadows, kSceneLightHardShadows);
    const SceneLightDescription& lamp = description.pointLight;
    EXPECT_EQ(std::vector<float>(lamp.position, lamp.position + 3), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(std::vector<float>(lamp.color, lamp.color + 3), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_FLOAT_EQ(lamp.intensity, 8.0f);
    EXPECT_FLOAT_EQ(lamp.range, 4.0f);
    // The text sets no shadows for the lamp, and point-light-shadows is not a known key, so a
    // point light keeps this default.
    EXPECT_EQ(lamp.shadows, kSceneLightNoShadows);

    // The figure gets a description of its own, parsed without the cube, the ground and the
    // lights, so it is shown to need none of them.
    BundleDescription withFigure;
    ASSERT_TRUE(ParseBundleDescription(std::string(kScene) + "figure = Bar\nfigure-position = 1 -1 2\nfigure-height = 3\nfigure-width = 0.5\n"
                                                             "figure-color = 0 1 0 1\nfigure-bend = -45\n",
                                       withFigure, error))
        << error;
    const SceneFigureDescription& figure = withFigure.figure;
    EXPECT_EQ(figure.name, "Bar");
    EXPECT_EQ(std::vector<float>(figure.position, figure.position + 3), (std::vector<float>{1.0f, -1.0f, 2.0f}));
    EXPECT_FLOAT_EQ(figure.height, 3.0f);
    EXPECT_FLOAT_EQ(figure.width, 0.5f);
    EXPECT_EQ(std::vector<float>(figure.color, figure.color + 4), (std::vector<float>{0.0f, 1.0f, 0.0f, 1.0f}));
    EXPECT_FLOAT_EQ(figure.bend, -45.0f);

    // A shader name other than Standard brings back the need for a program file, with the same
    // error as a cube that names no shader at all.
    EXPECT_FALSE(ParseBundleDescription(std::string(kScene) + "cube = Box\ncube-shader = Nuvro/Lit\n", description, error));
    EXPECT_EQ(error, "the cube needs a cube-shader-source");
}

// Goes through refused texts one by one and compares the full error, so a change to the parser's
// wording or to a limit has to be made here too.
TEST(BundleDescription, ValuesOutsideTheRecordsLimitsAreRefusedWithTheirLine)
{
    // Form is checked before range: "nan" is not a number, and 99999999999, too large for an int,
    // is not a whole number. For camera-tone, each number is first held to 0 to 20000 and then the
    // three are judged together, so 20001 fails the first check while 19 passes it and fails the
    // second. In cube-checker, 256 fails the range, while 0.5 passes it and is refused for not
    // being whole.
    const struct
    {
        const char* line;
        const char* error;
    } cases[] = {
        {"active-color-space = 2", "line 2: 2 is outside 0 to 1"},
        {"active-color-space = -1", "line 2: -1 is outside 0 to 1"},
        {"target-pixel-density = 29", "line 2: 29 is outside 30 to 1000"},
        {"target-pixel-density = 1001", "line 2: 1001 is outside 30 to 1000"},
        {"target-pixel-density = 3x", "line 2: '3x' is not a whole number"},
        {"default-screen-width = 0", "line 2: 0 is outside 1 to 16384"},
        {"default-screen-height = 99999999999", "line 2: '99999999999' is not a whole number"},
        {"fixed-timestep = 0", "line 2: 0 is outside 0.0001 to 10"},
        {"fixed-timestep = nan", "line 2: 'nan' is not a number"},
        {"time-scale = -1", "line 2: -1 is outside 0 to 100"},
        {"time-scale = inf", "line 2: 'inf' is not a number"},
        {"run-in-background = yes please", "line 2: 'yes please' is not true or false"},
        {"default-orientation = 5", "line 2: 5 is outside 0 to 4"},
        {"show-splash = maybe", "line 2: 'maybe' is not true or false"},
        {"data-version = 4.9.9f1", "line 2: 4.9.9f1 is older than the oldest data version the player reads"},
        {"boot = =1", "line 2: a boot entry is key=value"},
        {"boot = novalue", "line 2: a boot entry is key=value"},
        {"scene =", "line 2: a scene needs a path"},
        {"tag = Main\ntag = Main", "line 3: the tag 'Main' is listed twice"},
        {"layer =", "line 2: a layer needs a name"},
        {"layer = CutIn\nlayer = CutIn", "line 3: the layer 'CutIn' is listed twice"},
        {"layer = Default", "line 2: the layer 'Default' is a built-in layer"},
        {"layer = Ignore Raycast", "line 2: the layer 'Ignore Raycast' is a built-in layer"},
        {"layer = UI", "line 2: the layer 'UI' is a built-in layer"},
        // Letter case counts in layer names, as in the tag manager's lookup.
        {"layer = ui\nlayer = ui", "line 3: the layer 'ui' is listed twice"},
        {"colour = red", "line 2: unknown key 'colour'"},
        {"just words", "line 2: expected key = value"},
        {"camera-fov = 60", "line 2: camera-fov needs a camera entry before it"},
        {"camera =", "line 2: a camera needs a name"},
        {"camera = A\ncamera = B", "line 3: the first scene holds one camera"},
        {"camera = A\ncamera-fov = 0.5", "line 3: 0.5 is outside 1 to 179"},
        {"camera = A\ncamera-fov = 180", "line 3: 180 is outside 1 to 179"},
        {"camera = A\ncamera-near = 0", "line 3: 0 is outside 0.01 to 1000"},
        {"camera = A\ncamera-position = 1 2", "line 3: '1 2' needs 3 numbers"},
        {"camera = A\ncamera-position = 1 2 3 4", "line 3: '1 2 3 4' holds more than 3 numbers"},
        {"camera = A\ncamera-target = 1 2 100001", "line 3: 100001 is outside -100000 to 100000"},
        {"camera = A\ncamera-target = 1 nan 0", "line 3: 'nan' is not a number"},
        {"camera = A\ncamera-background = 0 0 1.5 1", "line 3: 1.5 is outside 0 to 1"},
        {"camera = A\ncamera-background = 0 0 -0.1 1", "line 3: -0.1 is outside 0 to 1"},
        {"camera = A\ncamera-zoom = 2", "line 3: unknown key 'camera-zoom'"},
        {"camera-tone = 440 0.5 0.5", "line 2: camera-tone needs a camera entry before it"},
        {"shader =", "line 2: a shader needs a name"},
        {"shader-source = Cube.glsl", "line 2: shader-source needs a shader entry before it"},
        {"shader = A\nshader = B", "line 3: the bundle holds one shader of its own"},
        {"shader = A\nshader-source =", "line 3: shader-source needs a file"},
        {"shader = A", "the shader needs a shader-source"},
        {"camera = A\ncamera-tone = 440 0.5", "line 3: '440 0.5' needs 3 numbers"},
        {"camera = A\ncamera-tone = 19 0.5 0.5", "line 3: '19 0.5 0.5' is not a frequency of 20 to 20000 Hz, a length of 0.01 to 10 s and a level above 0 to 1"},
        {"camera = A\ncamera-tone = 20001 0.5 0.5", "line 3: 20001 is outside 0 to 20000"},
        {"camera = A\ncamera-tone = 440 0.001 0.5", "line 3: '440 0.001 0.5' is not a frequency of 20 to 20000 Hz, a length of 0.01 to 10 s and a level above 0 to 1"},
        {"camera = A\ncamera-tone = 440 11 0.5", "line 3: '440 11 0.5' is not a frequency of 20 to 20000 Hz, a length of 0.01 to 10 s and a level above 0 to 1"},
        {"camera = A\ncamera-tone = 440 0.5 0", "line 3: '440 0.5 0' is not a frequency of 20 to 20000 Hz, a length of 0.01 to 10 s and a level above 0 to 1"},
        {"camera = A\ncamera-tone = 440 0.5 1.5", "line 3: '440 0.5 1.5' is not a frequency of 20 to 20000 Hz, a length of 0.01 to 10 s and a level above 0 to 1"},
        {"cube-size = 1", "line 2: cube-size needs a cube entry before it"},
        {"cube = A\ncube = B", "line 3: the first scene holds one cube"},
        {"cube = A\ncube-size = 0", "line 3: 0 is outside 0.001 to 1000"},
        {"cube = A\ncube-size = 1001", "line 3: 1001 is outside 0.001 to 1000"},
        {"cube = A\ncube-rotation = 0 400 0", "line 3: 400 is outside -360 to 360"},
        {"cube = A\ncube-checker = 255 255 255 255 0 0 0 256", "line 3: 256 is outside 0 to 255"},
        {"cube = A\ncube-checker = 255 255 255 255 0 0 0.5 255", "line 3: '255 255 255 255 0 0 0.5 255' holds a channel that is not a whole number"},
        {"cube = A\ncube-checker = 1 2 3 4", "line 3: '1 2 3 4' needs 8 numbers"},
        {"cube = A\ncube-color = 1 1 1 2", "line 3: 2 is outside 0 to 1"},
        {"cube = A\ncube-shader =", "line 3: a shader needs a name"},
        {"cube = A\ncube-shader-platform = vulkan", "line 3: 'vulkan' is not gles3, gles2 or metal"},
        {"cube = A\ncube-shader-source = /nonexistent/cube.glsl", "line 3: cannot read the shader source /nonexistent/cube.glsl"},
        // A device or a folder is no program file: neither is read.
        {"cube = A\ncube-shader-source = /dev/zero", "line 3: cannot read the shader source /dev/zero"},
        {"cube = A\ncube-shader-source = /tmp", "line 3: cannot read the shader source /tmp"},
        {"graphics-api = d3d11", "line 2: 'd3d11' is not gles3, gles2 or metal"},
        {"graphics-api = gles3\ngraphics-api = gles2\ngraphics-api = metal\ngraphics-api = gles3", "line 5: the player reads at most 3 graphics APIs"},
        {"script-assembly = Game", "line 2: 'Game' is not an assembly file name (Name.dll)"},
        {"script-assembly = .dll", "line 2: '.dll' is not an assembly file name (Name.dll)"},
        {"script-assembly = ../Game.dll", "line 2: '../Game.dll' is not an assembly file name (Name.dll)"},
        {"script-assembly = Game.dll\nscript-assembly = Game.dll", "line 3: the assembly 'Game.dll' is listed twice"},
        {"behaviour-class = Probe", "line 2: behaviour-class needs a behaviour entry before it"},
        {"behaviour =", "line 2: a behaviour needs a game object name"},
        {"behaviour = A\nbehaviour = B", "line 3: the first scene holds one behaviour"},
        {"behaviour = A\nbehaviour-class = Game.", "line 3: 'Game.' is not a class name (Namespace.Class)"},
        {"behaviour = A\nbehaviour-class = .Probe", "line 3: '.Probe' is not a class name (Namespace.Class)"},
        {"behaviour = A\nbehaviour-class = Game..Probe", "line 3: 'Game..Probe' is not a class name (Namespace.Class)"},
        {"behaviour = A\nbehaviour-assembly = Game.exe", "line 3: 'Game.exe' is not an assembly file name (Name.dll)"},
        {"behaviour = A\nbehaviour-speed = 2", "line 3: unknown key 'behaviour-speed'"},
        {"particle-system =", "line 2: a particle system needs a game object name"},
        {"particle-system = A\nparticle-system = B", "line 3: the first scene holds one particle system"},
        {"cube = A\ncube-texture-filter = trilinear", "line 3: 'trilinear' is not point or bilinear"},
        {"cube = A\ncube-texture-mips = some", "line 3: 'some' is not true or false"},
        {"ground-size = 3", "line 2: ground-size needs a ground entry before it"},
        {"ground =", "line 2: a ground needs a name"},
        {"ground = A\nground = B", "line 3: the first scene holds one ground"},
        {"ground = A\nground-size = 0", "line 3: 0 is outside 0.001 to 100000"},
        {"ground = A\nground-checker = 0 0 0 255 0 0 0 300", "line 3: 300 is outside 0 to 255"},
        {"ground = A\nground-rotation = 0 0 0", "line 3: unknown key 'ground-rotation'"},
        {"directional-light-intensity = 1", "line 2: directional-light-intensity needs a directional-light entry before it"},
        {"point-light-range = 1", "line 2: point-light-range needs a point-light entry before it"},
        {"directional-light =", "line 2: a light needs a name"},
        {"point-light = A\npoint-light = B", "line 3: the first scene holds one point light"},
        {"directional-light = A\ndirectional-light-shadows = blurry", "line 3: 'blurry' is not none, hard or soft"},
        {"directional-light = A\ndirectional-light-intensity = 9", "line 3: 9 is outside 0 to 8"},
        {"directional-light = A\ndirectional-light-color = 1 1 1 1", "line 3: '1 1 1 1' holds more than 3 numbers"},
        {"directional-light = A\ndirectional-light-shadow-strength = 1.5", "line 3: 1.5 is outside 0 to 1"},
        // A directional light has no position or range, a point light no rotation or shadows.
        {"directional-light = A\ndirectional-light-range = 3", "line 3: unknown key 'directional-light-range'"},
        {"point-light = A\npoint-light-shadows = soft", "line 3: unknown key 'point-light-shadows'"},
        {"point-light = A\npoint-light-range = 0", "line 3: 0 is outside 0.001 to 100000"},
        {"shadow-distance = 0", "line 2: 0 is outside 0.01 to 100000"},
        {"sprite-size = 1", "line 2: sprite-size needs a sprite entry before it"},
        {"sprite =", "line 2: a sprite needs a name"},
        {"sprite = A\nsprite = B", "line 3: the first scene holds one sprite"},
        {"sprite = A\nsprite-size = 0", "line 3: 0 is outside 0.001 to 1000"},
        {"sprite = A\nsprite-color = 1 0 0", "line 3: '1 0 0' needs 4 numbers"},
        {"box-collider-size = 1 1", "line 2: box-collider-size needs a box-collider entry before it"},
        {"box-collider = A\nbox-collider-size = 1", "line 3: '1' needs 2 numbers"},
        {"box-collider = A\nbox-collider-size = 1 0", "line 3: 0 is outside 0.001 to 1000"},
        {"box-collider = A\nbox-collider = B", "line 3: the first scene holds one box collider"},
        {"figure-height = 1", "line 2: figure-height needs a figure entry before it"},
        {"figure =", "line 2: a figure needs a name"},
        {"figure = A\nfigure = B", "line 3: the first scene holds one figure"},
        {"figure = A\nfigure-height = 0", "line 3: 0 is outside 0.01 to 1000"},
        {"figure = A\nfigure-width = 0", "line 3: 0 is outside 0.001 to 1000"},
        {"figure = A\nfigure-bend = 181", "line 3: 181 is outside -180 to 180"},
        {"figure = A\nfigure-color = 1 0 0", "line 3: '1 0 0' needs 4 numbers"},
        {"figure = A\nfigure-bones = 3", "line 3: unknown key 'figure-bones'"},
        {"particle-system-seed = 1", "line 2: particle-system-seed needs a particle-system entry before it"},
        {"particle-system = A\nparticle-system-seed = 0", "line 3: 0 is outside 1 to 2147483647"},
        {"particle-system = A\nparticle-system-burst = 2.5", "line 3: '2.5' is not a whole number"},
        {"particle-system = A\nparticle-system-rate = -1", "line 3: -1 is outside 0 to 10000"},
        {"particle-system = A\nparticle-system-lifetime = 0", "line 3: 0 is outside 0.01 to 1000"},
    };
    for (const auto& c : cases)
    {
        // Declared inside the loop, so each case starts with an empty description and an empty
        // error and cannot pass on what the case before it left.
        BundleDescription description;
        std::string error;
        EXPECT_FALSE(ParseBundleDescription(std::string(kScene) + c.line + "\n", description, error)) << c.line;
        EXPECT_EQ(error, c.error) << c.line;
    }
}

// The tag manager has 24 user layers (8 to 31): the description may fill them all, and
// a layer beyond them is refused rather than dropped.
TEST(BundleDescription, LayersFillTheUserLayersAndNoMore)
{
    std::string text = kScene;
    for (int layer = 8; layer < 32; ++layer)
        text += "layer = Layer" + std::to_string(layer) + "\n";
    BundleDescription description;
    std::string error;
    ASSERT_TRUE(ParseBundleDescription(text, description, error)) << error;
    // ASSERT rather than EXPECT, because back() on an empty list would be undefined.
    ASSERT_EQ(description.layers.size(), 24u);
    EXPECT_EQ(description.layers.back(), "Layer31");

    text += "layer = Layer32\n";
    BundleDescription overfull;
    EXPECT_FALSE(ParseBundleDescription(text, overfull, error));
    EXPECT_EQ(error, "line 26: more layers than the tag manager's 24 user layers");
}

// The key list is what help prints: every key it names is read, its examples in order
// make one description, and help gives each key's meaning, range and default.
TEST(BundleDescription, EveryListedKeyIsReadAndHelpDescribesIt)
{
    // The examples in the key list are really parsed, so the files they name have to exist in this
    // folder first. Empty VERTEX and FRAGMENT blocks are enough, since the reader asks only that
    // both are there.
    const std::string folder = TestEnvironment::MakeTempFolder("keys");
    std::ofstream(folder + "/CubeShader.glsl") << "#ifdef VERTEX\n#endif\n#ifdef FRAGMENT\n#endif\n";
    std::ofstream(folder + "/ContentManifest.txt") << "core.example = 1\n";
    std::string text;
    // The text does not start with kScene, so the list itself must contain a scene. Its order
    // matters too: a key such as camera-fov is refused unless camera stands before it, so a new
    // key belongs after the entry it depends on.
    for (const BundleDescriptionKey& key : GetBundleDescriptionKeys())
        text += std::string(key.key) + " = " + key.example + "\n";
    BundleDescription description;
    std::string error;
    ASSERT_TRUE(ParseBundleDescription(text, description, error, folder)) << error;
    EXPECT_EQ(description.cube.shaderSourcePath, folder + "/CubeShader.glsl");

    const std::string help = BundleDescriptionKeysHelp();
    for (const BundleDescriptionKey& key : GetBundleDescriptionKeys())
    {
        // Repeats the layout of the help text, with the key indented by two blanks and its details
        // by six. A change to that layout has to be made in both places.
        const std::string entry = std::string("  ") + key.key + "\n      " + key.meaning + "\n      range: " + key.range + "; default: " + key.defaultValue + "\n";
        EXPECT_NE(help.find(entry), std::string::npos) << key.key;
        // A key the reader does not know is refused, so the list cannot name one.
        BundleDescription alone;
        // Only the error text is examined below, so a message left by the key before this one must
        // not remain in it.
        error.clear();
        // The result is left unused on purpose, because a key parsed alone may rightly fail:
        // camera-fov without a camera is refused, but not as an unknown key.
        ParseBundleDescription(std::string(kScene) + key.key + " = " + key.example + "\n", alone, error, folder);
        EXPECT_EQ(error.find("unknown key"), std::string::npos) << error;
    }
}

// Checks the rules that involve more than one entry. The entries here are valid one by one, so
// these errors carry no line number.
TEST(BundleDescription, WholeDescriptionChecks)
{
    BundleDescription description;
    std::string error;
    // The one text here without kScene, so that the scene is what it lacks.
    EXPECT_FALSE(ParseBundleDescription("product-name = Nameless\n", description, error));
    EXPECT_EQ(error, "the description lists no scene");
    // Both steps lie within their own limits, and only the comparison of the two refuses them.
    EXPECT_FALSE(ParseBundleDescription(std::string(kScene) + "fixed-timestep = 0.5\nmaximum-timestep = 0.25\n", description, error));
    EXPECT_EQ(error, "maximum-timestep must not be below fixed-timestep");
    // Equal distances are refused as well, since they would leave no depth between the two planes.
    EXPECT_FALSE(ParseBundleDescription(std::string(kScene) + "camera = A\ncamera-near = 10\ncamera-far = 10\n", description, error));
    EXPECT_EQ(error, "camera-far must lie beyond camera-near");
    // A target at the camera's own position gives no direction to look in.
    EXPECT_FALSE(ParseBundleDescription(std::string(kScene) + "camera = A\ncamera-position = 1 1 1\ncamera-target = 1 1 1\n", description, error));
    EXPECT_EQ(error, "camera-target must lie away from camera-position");
    // The class is given and only the assembly is absent. The message names both keys whichever of
    // them is lacking.
    EXPECT_FALSE(ParseBundleDescription(std::string(kScene) + "behaviour = Probe\nbehaviour-class = Probe\n", description, error));
    EXPECT_EQ(error, "the behaviour needs a behaviour-class and a behaviour-assembly");
    // Here both keys are present, so the next rule applies: the assembly must also be listed as a
    // script-assembly, and this text lists none.
    EXPECT_FALSE(ParseBundleDescription(std::string(kScene) + "behaviour = Probe\nbehaviour-class = Probe\nbehaviour-assembly = Game.dll\n", description, error));
    EXPECT_EQ(error, "the behaviour's assembly Game.dll is no script-assembly");
    // Takes a path instead of text. A file that cannot be read is reported through the same result
    // and error string as a refused text.
    EXPECT_FALSE(ReadBundleDescription("/nonexistent/description.txt", description, error));
    EXPECT_EQ(error, "cannot read the description /nonexistent/description.txt");
}
} // namespace
