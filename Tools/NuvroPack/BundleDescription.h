#pragma once
// What a player bundle holds, read from a text description so that content is added by
// editing the description, not the tool.
//
// One entry per line, "key = value"; blank lines and lines starting with "#" are
// skipped. Keys that may repeat collect their values in order. The keys, with their
// meaning, range and default, are listed by GetBundleDescriptionKeys (and printed by
// "nuvro-pack help").
// Values outside a record's limits are refused, never clamped, so a bundle holds what
// its description says.

#include <span>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The name of the bundle's built-in lit shader: the main directional light with its
// shadow, the ambient colour, and one pass more for each further light.
inline constexpr const char* kStandardShaderName = "Standard";

// A textured cube of the first scene: a mesh of 24 vertices (positions, normals and UVs)
// and 36 16-bit indices, a 4 x 4 checker texture (RGBA32, point-filtered without mips
// unless the description says otherwise), a material with _MainTex and _Color, and a
// shader of one pass whose program comes from a file, or the built-in lit shader.
struct SceneCubeDescription
{
    std::string name;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float rotation[3] = {0.0f, 0.0f, 0.0f};
    float size = 1.0f;
    bool hasMesh = true;
    float checker[2][4] = {{255.0f, 255.0f, 255.0f, 255.0f}, {0.0f, 0.0f, 0.0f, 255.0f}};
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool bilinear = false;
    bool mipMaps = false;
    std::string shaderName = "Nuvro/Unlit Texture";
    // The program text, read from the file the description names, and that file's path.
    std::string shaderSource;
    std::string shaderSourcePath;
    // A renderer id of the device layer.
    int shaderRenderer = kGfxRendererOpenGLES3x;

    // Without a program of its own the cube is drawn with the built-in lit shader.
    bool UsesStandardShader() const { return shaderSource.empty() && shaderName == kStandardShaderName; }
};

// A ground plane of the first scene: a square of size on a side facing up, with a 4 x 4
// checker texture (bilinear, with mips) and a material of the built-in lit shader. It
// receives shadows and casts none.
struct SceneGroundDescription
{
    std::string name;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float size = 10.0f;
    float checker[2][4] = {{255.0f, 255.0f, 255.0f, 255.0f}, {0.0f, 0.0f, 0.0f, 255.0f}};
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// A sprite of the first scene: a square of size world units on a side, of a 4 x 4 texture
// of one colour, with a dynamic 2D rigid body and a box collider of its size, so that it
// falls under the 2D gravity.
struct SceneSpriteDescription
{
    std::string name;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float size = 1.0f;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// A static 2D box collider of the first scene, drawn as a sprite of its size and colour.
struct SceneBoxColliderDescription
{
    std::string name;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float size[2] = {1.0f, 1.0f};
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// A text label of the first scene, drawn through a screen-space canvas: the canvas game
// object takes the name, and its child "Text", a rectangle of size pixels whose top right
// corner lies margin pixels in from the screen's top right corner, has the canvas
// renderer a script fills with the text (the default bundle's PlayProbe does).
inline constexpr const char* kLabelTextName = "Text";
struct SceneLabelDescription
{
    std::string name;
    float size[2] = {320.0f, 48.0f};
    float margin = 8.0f;
};

// A skinned figure of the first scene: a square bar of width on a side and height tall
// standing on its position, skinned to two bones (its lower half's and its upper half's,
// jointed at mid-height) and drawn in its colour with the built-in lit shader. An
// animator plays a controller of two states: "Idle" holds the bar straight; "Bend",
// which the float parameter "Bend" above 0.5 starts, bends the upper bone about z by
// bend degrees over half a second and holds it there.
struct SceneFigureDescription
{
    std::string name;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float height = 2.0f;
    float width = 0.3f;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float bend = 60.0f;
};

// A particle system of the first scene, seeded so that every run emits alike: a burst of
// `burst` particles when it starts and `rate` a second after that, each starting at `size`
// and `speed` in `color` and living `lifetime` seconds, drawn as quads facing the camera.
struct SceneParticlesDescription
{
    std::string name;
    float position[3] = {0.0f, 0.0f, 0.0f};
    int seed = 1;
    float rate = 10.0f;
    int burst = 0;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float size = 1.0f;
    float speed = 5.0f;
    float lifetime = 5.0f;
};

// Shadows a light casts.
enum SceneLightShadows
{
    kSceneLightNoShadows = 0,
    kSceneLightHardShadows = 1,
    kSceneLightSoftShadows = 2,
};

// A light of the first scene: a directional light shines along its rotation's forward
// axis; a point light lights what lies within its range of its position.
struct SceneLightDescription
{
    std::string name;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float rotation[3] = {50.0f, -30.0f, 0.0f};
    float color[3] = {1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    float range = 10.0f;
    int shadows = kSceneLightNoShadows;
    float shadowStrength = 1.0f;
};

// The longest program text the tool packs.
inline constexpr size_t kLargestShaderSource = 1u << 20;

// A sine tone: a mono 16-bit PCM clip at kToneSampleRate of `seconds`, peaking at
// `level` of full scale.
struct SceneToneDescription
{
    float frequency = 0.0f;
    float seconds = 0.0f;
    float level = 0.0f;
};
inline constexpr int kToneSampleRate = 48000;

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
    // An audio listener and an audio source on the camera, the source playing on awake a
    // sine tone the tool writes as a WAV clip; a frequency of 0 means neither.
    SceneToneDescription tone;
    // Whether the camera renders into an intermediate texture, blitted to the screen.
    bool forceIntoTexture = false;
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

// A parameterless static script method the player runs once the first scene is loaded,
// named by its assembly and "Namespace.Class.Method".
struct RunOnLoadMethodDescription
{
    std::string assemblyName;
    std::string nameSpace;
    std::string className;
    std::string methodName;
    // The description's line of the entry.
    int line = 0;
};

// A shader of the bundle that scripts find by name (Shader.Find) to make materials of
// their own: one OpenGL ES 3 pass over positions and UVs whose program comes from a file,
// with a _Color (white) and a _MainTex, as the cube's.
struct BundleShaderDescription
{
    // Empty for none.
    std::string name;
    std::string source;
    std::string sourcePath;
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
    // User layers, in the tag manager's layers from 8 on in order.
    std::vector<std::string> layers;
    std::string level0ObjectName = "Main";

    int activeColorSpace = 0;
    int targetPixelDensity = 30;
    int defaultScreenWidth = 1024;
    int defaultScreenHeight = 768;
    bool runInBackground = false;
    // 0 portrait, 1 portrait upside down, 2 landscape right, 3 landscape left, 4 auto-rotation.
    int defaultOrientation = 4;
    bool showSplash = true;

    float fixedTimestep = 0.02f;
    float maximumTimestep = 1.0f / 3.0f;
    float timeScale = 1.0f;

    // Renderer ids of the device layer, in the order the player tries them.
    std::vector<int> graphicsAPIs;
    // Empty names mean no camera and no cube.
    SceneCameraDescription camera;
    SceneCubeDescription cube;
    // Empty names mean none.
    SceneGroundDescription ground;
    SceneLightDescription directionalLight;
    SceneLightDescription pointLight;
    // Empty names mean none.
    SceneSpriteDescription sprite;
    SceneBoxColliderDescription boxCollider;
    // An empty name means none.
    SceneFigureDescription figure;
    SceneLabelDescription label;
    // How far from the camera shadows are drawn, in every quality level (with shadows).
    float shadowDistance = 20.0f;
    // The script assemblies beside the engine's; an empty behaviour name means none.
    std::vector<std::string> scriptAssemblies;
    // The description's line of each of them.
    std::vector<int> scriptAssemblyLines;
    SceneBehaviourDescription behaviour;
    // In call order.
    std::vector<RunOnLoadMethodDescription> runOnLoadMethods;
    // An empty name means none.
    SceneParticlesDescription particles;
    BundleShaderDescription shader;
    // The game's content (Tools/NuvroPack/GameContent) goes into the resources when set,
    // with the literals of the content manifest: its text and the file it came from.
    bool gameContent = false;
    std::string contentManifestText;
    std::string contentManifestPath;
};

// The longest content manifest the tool reads.
inline constexpr size_t kLargestContentManifest = 1u << 20;

// Parses and checks the whole text; files it names are read from folder (the current
// folder when empty). False with a one-line message naming the line ("line 3: ...") or
// the missing entry.
bool ParseBundleDescription(const std::string& text, BundleDescription& description, std::string& error, const std::string& folder = std::string());
// Reads the file, then parses it; the message names the file.
bool ReadBundleDescription(const std::string& path, BundleDescription& description, std::string& error);

struct BundleDescriptionKey
{
    const char* key;
    const char* meaning;
    const char* range;
    const char* defaultValue;
    // A value the key accepts; all examples in order make one valid description (with a
    // cube-shader-source file beside it).
    const char* example;
};
// Every key the description reads.
std::span<const BundleDescriptionKey> GetBundleDescriptionKeys();
// The keys as "nuvro-pack help" lists them.
std::string BundleDescriptionKeysHelp();
