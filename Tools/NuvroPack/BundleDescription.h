#pragma once
// What a player bundle holds, read from a text description so that content is added by
// editing the description, not the tool.
//
// One entry per line, "key = value"; blank lines and lines starting with "#" are
// skipped. Keys that may repeat collect their values in order:
//   product-name, company-name, bundle-version       texts of the player settings
//   scene = Assets/Scenes/Main.nuvro                  build order; at least one
//   data-version = 5.0.0f1                            version the data claims to come from
//   boot = key=value                                  a line of "boot.config"
//   tag = Enemy                                       user tags, numbered in order
//   level0-object = Main                              name of the first scene's game object
//   active-color-space (0 gamma, 1 linear), target-pixel-density (30-1000),
//   default-screen-width, default-screen-height (1-16384), run-in-background (bool)
//   show-splash (bool: the start-up splash while the first scene loads; on by default)
//   fixed-timestep (0.0001-10 s), maximum-timestep (from the fixed step to 10 s),
//   time-scale (0-100)
//   camera = Main Camera                              a camera game object in the first scene,
//                                                     clearing to a solid colour; then
//   camera-position = x y z, camera-target = x y z    where it stands and what it looks at
//                                                     (each coordinate within +-100000)
//   camera-fov (1-179 degrees), camera-near (0.01 to 1000), camera-far (above near, to
//   1000000), camera-background = r g b a (0-1 each)
//   graphics-api = gles3                              the renderers the player tries, in
//                                                     order (gles3, gles2, metal; at most 3)
//   cube = Cube                                       a textured cube in the first scene; then
//   cube-position = x y z, cube-rotation = x y z      (degrees about x, y, z)
//   cube-size (0.001-1000), cube-mesh (bool: false leaves the cube without its mesh)
//   cube-checker = r g b a r g b a                    the 4 x 4 texture's two colours (0-255)
//   cube-color = r g b a                              the material's _Color (0-1 each)
//   cube-shader = Name, cube-shader-source = FILE     the shader and its program text (a
//                                                     file beside the description, at most
//                                                     1 MiB, with VERTEX and FRAGMENT blocks)
//   cube-shader-platform = gles3                      where the program runs (gles3, gles2 or
//                                                     metal)
//   script-assembly = Game.Samples.dll                a script assembly the player opens after
//                                                     the engine's own, in order
//   behaviour = PlayProbe                             a game object of the first scene with a
//                                                     script behaviour; then
//   behaviour-class = Game.Samples.PlayProbe          its script class (the namespace is what
//                                                     stands before the last point), in
//   behaviour-assembly = Game.Samples.dll             one of the script assemblies
//   particle-system = Sparks                          a game object of the first scene with
//                                                     a particle system of the defaults and
//                                                     its renderer
// Values outside a record's limits are refused, never clamped, so a bundle holds what
// its description says.

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// A textured cube of the first scene: a mesh of 24 vertices (positions and UVs) and 36
// 16-bit indices, a 4 x 4 checker texture (RGBA32, point filter, no mips), a material
// with _MainTex and _Color, and a shader of one pass whose program comes from a file.
struct SceneCubeDescription
{
    std::string name;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float rotation[3] = {0.0f, 0.0f, 0.0f};
    float size = 1.0f;
    bool hasMesh = true;
    float checker[2][4] = {{255.0f, 255.0f, 255.0f, 255.0f}, {0.0f, 0.0f, 0.0f, 255.0f}};
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::string shaderName = "Nuvro/Unlit Texture";
    // The program text, read from the file the description names.
    std::string shaderSource;
    // A renderer id of the device layer.
    int shaderRenderer = kGfxRendererOpenGLES3x;
};

// The longest program text the tool packs.
inline constexpr size_t kLargestShaderSource = 1u << 20;

// A camera of the first scene: it stands at position, looks at target (up is +y) and
// clears to the background colour before drawing.
struct SceneCameraDescription
{
    std::string name;
    float position[3] = {0.0f, 0.0f, -10.0f};
    float target[3] = {0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float background[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

// A game object of the first scene with a Transform and a script behaviour whose script
// asset names the class.
struct SceneBehaviourDescription
{
    std::string name;
    std::string className;
    std::string nameSpace;
    std::string assemblyName;
};

struct BundleDescription
{
    std::string productName = "Nuvro";
    std::string companyName = "Nuvro";
    std::string bundleVersion = "1.0";
    std::vector<std::string> scenes;
    std::string dataVersion = "5.0.0f1";
    std::vector<std::string> bootLines;
    std::vector<std::string> tags;
    std::string level0ObjectName = "Main";

    int activeColorSpace = 0;
    int targetPixelDensity = 30;
    int defaultScreenWidth = 1024;
    int defaultScreenHeight = 768;
    bool runInBackground = false;
    bool showSplash = true;

    float fixedTimestep = 0.02f;
    float maximumTimestep = 1.0f / 3.0f;
    float timeScale = 1.0f;

    // Renderer ids of the device layer, in the order the player tries them.
    std::vector<int> graphicsAPIs;
    // Empty names mean no camera and no cube.
    SceneCameraDescription camera;
    SceneCubeDescription cube;
    // The script assemblies beside the engine's; an empty behaviour name means none.
    std::vector<std::string> scriptAssemblies;
    SceneBehaviourDescription behaviour;
    // Empty means none.
    std::string particleSystemName;
};

// Parses and checks the whole text; files it names are read from folder (the current
// folder when empty). False with a one-line message naming the line ("line 3: ...") or
// the missing entry.
bool ParseBundleDescription(const std::string& text, BundleDescription& description, std::string& error, const std::string& folder = std::string());
// Reads the file, then parses it; the message names the file.
bool ReadBundleDescription(const std::string& path, BundleDescription& description, std::string& error);
