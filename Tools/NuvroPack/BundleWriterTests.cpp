/*
 * Writes player bundles from small descriptions into a temporary folder and loads them back
 * through the engine's own persistent manager, comparing the objects with the description's
 * entries. The fixture starts the file system, script runtime, engine and a recording graphics
 * device for a test and takes them down again. A typical test parses a description, writes the
 * bundle, starts the persistent manager, makes the data folder current so that references between
 * files resolve, and then loads objects by file and local identifier. A few tests read raw bytes
 * instead, so that an error shared by writer and reader still shows.
 */
#include "Tools/NuvroPack/BundleWriter.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioListener.h"
#include "Modules/Audio/AudioSource.h"
#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/TextGenerationCache.h"
#include "Runtime/Animation/Animator/AnimatorComponent.h"
#include "Runtime/Animation/Assets/AnimatorController.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "Platform/Foundation/PropertyList.h"
#include "Runtime/Archive/PlayerDataArchive.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager/TagManager.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/2D/Sprite/Sprite.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/Lighting/Light/Light.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderTargetClear.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/BuiltinResourceRegistry.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/ParticleSystem/InitialModule.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Nova/NovaScript.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Serialization/PathNamePersistentManager.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Tools/NuvroPack/BundleDescription.h"
#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"
#include "Game/Battle/AccessoryVisual.h"
#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/Drops/DropCapsule.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"
#include "Game/Map/Navigation/ViewObstructionFader.h"
#include "Game/Story/Guide/ConversationManager.h"
#include "Game/Story/Tutorial/TutorialCallout.h"
#include "Game/Story/Tutorial/TutorialHubProcedures.h"
#include "Game/Story/Tutorial/TutorialOverlay.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// Holds the one description that ExpectBundleLoads is written against: a value changed here must
// be changed there too, and in the tests of boot.config, of Info.plist and of the serialized
// layout, which use it as well. A parse error is reported without stopping, so the caller goes on
// with whatever was parsed. Entries left out, such as the splash, show the defaults.
BundleDescription TestDescription()
{
    BundleDescription description;
    std::string error;
    EXPECT_TRUE(ParseBundleDescription("product-name = Figure Battle\n"
                                       "company-name = Nuvro Games\n"
                                       "bundle-version = 2.3\n"
                                       "scene = Assets/Scenes/Intro.nuvro\n"
                                       "scene = Assets/Arena.nuvro\n"
                                       "data-version = 5.2.1f3\n"
                                       "boot = wait-for-native-debugger=0\n"
                                       "tag = Enemy\n"
                                       "tag = Ally\n"
                                       "layer = CutIn\n"
                                       "layer = TutorialOverlay\n"
                                       "level0-object = Stage\n"
                                       "active-color-space = 1\n"
                                       "target-pixel-density = 440\n"
                                       "default-screen-width = 1334\n"
                                       "default-screen-height = 750\n"
                                       "run-in-background = true\n"
                                       "default-orientation = 3\n"
                                       "fixed-timestep = 0.0125\n"
                                       "maximum-timestep = 0.25\n"
                                       "time-scale = 1.5\n"
                                       "camera = Eye\n"
                                       "camera-position = 0 3 -4\n"
                                       "camera-target = 0 0 0\n"
                                       "camera-fov = 50\n"
                                       "camera-near = 0.5\n"
                                       "camera-far = 80\n"
                                       "camera-background = 0.2 0.4 0.6 1\n",
                                       description, error))
        << error;
    return description;
}

// Reads four bytes with the highest first, as the serialized file header stores its numbers: 00 00
// 00 11 gives 17. The bytes are widened to uint32_t before the shift, because a byte of 0x80 or
// more shifted by 24 would not fit a signed int. There is no bounds check; the caller makes sure
// that at + 3 lies inside the vector.
uint32_t BigEndian32(const Bytes& bytes, size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | uint32_t(bytes[at + 3]);
}

// The counterpart for the data part of a file, lowest byte first: 2 becomes 02 00 00 00, and 25
// becomes 19 00 00 00. The casts to uint8_t keep the low eight bits of each shifted value.
Bytes Little32(uint32_t value)
{
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

// Reads the whole file unchanged; binary mode and the stream buffer iterators keep line ends and
// white space as they are. A file that cannot be opened gives an empty vector rather than an
// error, so a missing file shows up as a failed comparison in the caller.
Bytes ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class BundleWriterTest : public ::testing::Test
{
protected:
    // The order matters: the file system comes first, and the runtime hooks are installed before
    // the script runtime starts and the engine after it. The persistent manager is not started
    // here. Tests that load something call InitPersistentManager themselves once their bundle is
    // on disk.
    void SetUp() override
    {
        CreateGlobalFileSystem();
        // The script manager opens its (empty) assembly list in the script runtime; the
        // hosts of the game content's script objects hold them as the tool's do.
        const char* arguments[] = {"nuvro-pack-tests"};
        Scripting::InstallRuntimeHooks();
        InitializeScriptingRuntime("Data/Managed", "Data/Managed", 1, arguments);
        InitializeEngine();
        // Loaded meshes and textures upload to the device; shaders ask it what runs.
        SetGfxDevice(&m_Device);
        // Both the current and the real device point at the fixture's recorder, so uploads made
        // while loading need no GPU. The fixture owns the device and TearDown clears both pointers
        // before the member goes away.
        SetRealGfxDevice(&m_Device);
        m_Folder = TestEnvironment::MakeTempFolder("bundle");
    }
    // Undoes SetUp roughly backwards. The engine is cleaned up while the device is still set,
    // since engine objects such as meshes and textures may have uploaded to it. The mounted
    // archive is released before the persistent manager, and the file system goes last because the
    // steps before it may still hold open files.
    void TearDown() override
    {
        CleanupEngine();
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        ReleasePlayerDataArchive();
        CleanupPersistentManager();
        CleanupScriptingRuntime();
        Scripting::RemoveRuntimeHooks();
        DestroyGlobalFileSystem();
    }

    // The folder that loads and comparisons start from: DataPath("Game") is the temporary folder
    // followed by "/Game/Data". The argument is the name given to WriteBundle below m_Folder.
    std::string DataPath(const std::string& bundle) const { return m_Folder + "/" + bundle + "/Data"; }

    // Loads one object in two steps: the file path and local identifier become an instance
    // identifier, and dereferencing that brings the object in. The type is checked with Is<T>()
    // before the static_cast, and a derived class passes, which is why Load<Object> accepts the
    // managers. Failures are recorded without ending the test and give null, so callers assert on
    // the result before they use it.
    template<typename T>
    T* Load(const std::string& file, int64_t localIdentifier)
    {
        Object* object = PPtr<Object>::Dereference(GetPathNamePersistentManager()->GetInstanceIDFromPathAndPathID(file.c_str(), localIdentifier));
        EXPECT_NE(object, nullptr) << file << " #" << localIdentifier;
        if (object == nullptr || !object->Is<T>())
        {
            ADD_FAILURE() << file << " #" << localIdentifier << " is not a " << T::GetTypeStatic()->className;
            return nullptr;
        }
        return static_cast<T*>(object);
    }

    // Loads every object the bundle holds through the persistent manager and compares it
    // with what the description asked for.
    void ExpectBundleLoads(const std::string& data)
    {
        const std::string managers = data + "/globalgamemanagers";
        int loadedManagers = 0;
        // Goes by the types the engine registered rather than a fixed list, so a newly registered
        // manager is covered without a change here. Slots without a type or without a factory are
        // passed over, as no object could be made for them. Slot 0 is looked up at identifier 1,
        // slot 1 at identifier 2, and so on.
        for (int slot = 0; slot < kGlobalManagerCount; ++slot)
        {
            const TypeRecord* type = GetManagerContext().expectedTypes[slot];
            if (type == nullptr || type->factory == nullptr)
                continue;
            Object* manager = Load<Object>(managers, slot + 1);
            ASSERT_NE(manager, nullptr);
            EXPECT_TRUE(manager->IsDerivedFrom(type)) << slot;
            ++loadedManagers;
        }
        // Keeps the loop from passing with nothing checked: were the manager types not registered,
        // every slot would be skipped and no expectation would have run.
        EXPECT_GE(loadedManagers, 6);

        const PlayerSettings* player = Load<PlayerSettings>(managers, kPlayerSettings + 1);
        ASSERT_NE(player, nullptr);
        EXPECT_STREQ(player->m_ProductName.c_str(), "Figure Battle");
        EXPECT_STREQ(player->m_CompanyName.c_str(), "Nuvro Games");
        EXPECT_STREQ(player->m_BundleVersion.c_str(), "2.3");
        EXPECT_EQ(player->m_ActiveColorSpace, 1);
        EXPECT_EQ(player->m_TargetPixelDensity, 440);
        EXPECT_EQ(player->m_DefaultScreenWidth, 1334);
        EXPECT_EQ(player->m_DefaultScreenHeight, 750);
        EXPECT_TRUE(player->m_RunInBackground);
        EXPECT_EQ(player->m_DefaultScreenOrientation, 3);
        // The description has no show-splash entry, so this fixes the default: the splash is
        // shown.
        EXPECT_TRUE(player->GetSplashScreen().GetShow());

        BuildSettings* build = Load<BuildSettings>(managers, kBuildSettings + 1);
        ASSERT_NE(build, nullptr);
        // The count is asserted before the scenes are indexed. Their order is that of the
        // description's scene entries, which decides the level numbers.
        ASSERT_EQ(build->GetSceneCount(), 2);
        EXPECT_STREQ(build->GetScenes()[0].c_str(), "Assets/Scenes/Intro.nuvro");
        EXPECT_STREQ(build->GetScenes()[1].c_str(), "Assets/Arena.nuvro");
        EXPECT_STREQ(build->GetVersion().c_str(), "5.2.1f3");
        // Level names come from the index and not from the scene's path: scene 1 is "level1"
        // although its path is Assets/Arena.nuvro. The build settings list both scenes, while the
        // files built from this description hold a level0 and no level1.
        EXPECT_STREQ(build->GetLevelName(1).c_str(), "level1");

        const TagManager* tags = Load<TagManager>(managers, kTagManager + 1);
        ASSERT_NE(tags, nullptr);
        // User tags are numbered from kFirstUserTag in the order of the tag entries, so Enemy gets
        // the first number and Ally the next. Built-in tags keep their own numbers beside them;
        // Player stays at 6.
        EXPECT_EQ(tags->StringToTag("Enemy"), TagManager::kFirstUserTag);
        EXPECT_EQ(tags->StringToTag("Ally"), TagManager::kFirstUserTag + 1);
        EXPECT_EQ(tags->StringToTag("Player"), 6);
        // The user layers follow the built-in ones, which stay where they were.
        EXPECT_EQ(tags->NameToLayer("CutIn"), TagManager::kFirstUserLayer);
        EXPECT_EQ(tags->NameToLayer("TutorialOverlay"), TagManager::kFirstUserLayer + 1);
        EXPECT_STREQ(tags->LayerToName(TagManager::kFirstUserLayer + 1).c_str(), "TutorialOverlay");
        EXPECT_EQ(tags->NameToLayer("UI"), 5);
        // Enemy is a tag of this bundle but no layer. The two name tables are separate, and a
        // layer name that is not found answers -1 instead of falling back to a built-in layer.
        EXPECT_EQ(tags->NameToLayer("Enemy"), -1);

        const TimeManager* time = Load<TimeManager>(managers, kTimeManager + 1);
        ASSERT_NE(time, nullptr);
        EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), 0.0125f);
        EXPECT_FLOAT_EQ(time->GetMaximumDeltaTime(), 0.25f);
        EXPECT_FLOAT_EQ(time->GetTimeScale(), 1.5f);

        // Both files hold their PreloadData at identifier 1, and this description gives it nothing
        // to list: no assets and no dependencies. Other objects in these files take the
        // identifiers after it.
        for (const char* file : {"globalgamemanagers.assets", "sharedassets0.assets"})
        {
            PreloadData* preload = Load<PreloadData>(data + "/" + file, 1);
            ASSERT_NE(preload, nullptr);
            EXPECT_TRUE(preload->GetAssets().empty());
            EXPECT_TRUE(preload->GetDependencies().empty());
        }

        // The scene is read whole and integrated before single objects are looked up. The checks
        // below follow links between its objects, from game object to Transform and back, and
        // those need both ends to be loaded.
        ASSERT_TRUE(GetPathNamePersistentManager()->LoadFileCompletelyAndIntegrate((data + "/level0").c_str()));
        // Identifiers in level0 run on in writing order: the first game object is 1 and its
        // Transform 2, so whatever the description adds next starts at 3. The tests below count
        // their identifiers from there.
        GameObject* root = Load<GameObject>(data + "/level0", 1);
        Transform* transform = Load<Transform>(data + "/level0", 2);
        ASSERT_NE(root, nullptr);
        ASSERT_NE(transform, nullptr);
        EXPECT_STREQ(root->GetName(), "Stage");
        EXPECT_EQ(root->GetTransformComponent(), transform);
        EXPECT_EQ(transform->GetGameObject(), root);
        EXPECT_EQ(transform->GetParent(), nullptr);

        // The camera follows the first object: game object, Transform, Camera.
        GameObject* eye = Load<GameObject>(data + "/level0", 3);
        ASSERT_NE(eye, nullptr);
        EXPECT_STREQ(eye->GetName(), "Eye");
        EXPECT_EQ(eye->GetTag(), 5);
        // The camera's three objects take 3, 4 and 5: game object, Transform, Camera. The
        // Transform at 4 is loaded further down for the position and the direction.
        Camera* camera = Load<Camera>(data + "/level0", 5);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->GetGameObject(), eye);
        EXPECT_EQ(camera->GetClearFlags(), uint32_t(kCameraClearSolidColor));
        EXPECT_EQ(camera->GetBackgroundColor(), ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
        EXPECT_FLOAT_EQ(camera->GetFov(), 50.0f);
        EXPECT_FLOAT_EQ(camera->GetNear(), 0.5f);
        EXPECT_FLOAT_EQ(camera->GetFar(), 80.0f);
        Transform* eyeTransform = Load<Transform>(data + "/level0", 4);
        ASSERT_NE(eyeTransform, nullptr);
        const Vector3f position = eyeTransform->GetPosition();
        EXPECT_NEAR(position.x, 0.0f, 1e-5f);
        EXPECT_NEAR(position.y, 3.0f, 1e-5f);
        EXPECT_NEAR(position.z, -4.0f, 1e-5f);
        // It looks at the target: its forward axis points from the position to the origin.
        const Vector3f forward = eyeTransform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
        EXPECT_NEAR(forward.x, 0.0f, 1e-5f);
        EXPECT_NEAR(forward.y, -0.6f, 1e-5f);
        EXPECT_NEAR(forward.z, 0.8f, 1e-5f);

        // The identifiers are compared as a sequence and not as a set. They do not ascend (10207
        // and 10208 stand before 10206), so a change in the order of the objects in the file fails
        // here just as a missing or an extra object does.
        std::vector<int64_t> builtin;
        GetPathNamePersistentManager()->GetPathIDsOfFile((data + "/nuvro default resources").c_str(), builtin);
        // The error and clear shaders, the primitive meshes (sphere, capsule, cylinder,
        // cube, plane, quad), the deferred lights' volumes (icosahedron, icosphere,
        // pyramid), the default spot cookie and the default font's shader, atlas, material
        // and font, where the engine's resource table looks for them; the multisampled
        // to-depth blit shaders (20000, 20001) beyond the table, named only by the script
        // mapper.
        EXPECT_EQ(builtin,
                  (std::vector<int64_t>{17, 68, 20000, 20001, 10207, 10208, 10206, 10202, 10209, 10210, 10212, 10211, 10213, 10001, 10101, 10103, 10100, 10102}));
        EXPECT_EQ(GetPathNamePersistentManager()->GetLoadResult(GetPathNamePersistentManager()->InsertPathName((data + "/nuvro default resources").c_str(), false)), 0);
    }

    // Writes a bundle of one scene and registers the built-in resources from its
    // "nuvro default resources", where the primitive meshes stand.
    void RegisterTheResourcesOfAWrittenBundle()
    {
        BundleDescription description;
        std::string error;
        ASSERT_TRUE(ParseBundleDescription("scene = Assets/Main.nuvro\n", description, error)) << error;
        ASSERT_TRUE(WriteBundle(description, m_Folder + "/Primitives", false, error)) << error;
        InitPersistentManager();
        GetPathNamePersistentManager()->SetPathRemap(kDefaultResourcesPath, (DataPath("Primitives") + "/nuvro default resources").c_str());
        ResetBuiltinResourceRegistryForTests();
        GetBuiltinResourceRegistry().RegisterResources();
    }
    // Ends what RegisterTheResourcesOfAWrittenBundle began: the resources are destroyed first, and
    // then the registry forgets them. Tests call it as their last step, while the engine and the
    // device are still up, and only after the objects that use the resources are gone.
    static void ReleaseTheBuiltinResources()
    {
        GetBuiltinResourceRegistry().DestroyAllResources();
        ResetBuiltinResourceRegistryForTests();
    }

    // Lives in the fixture, so it outlasts the engine cleanup in TearDown. Tests that need
    // supported shaders set its renderer to OpenGL ES 3 before they load any shader.
    RecordingGfxDevice m_Device;
    // A temporary folder made for the running test. Bundles, shader sources and manifests are
    // written below it, and its path is passed to the parser when a description names files
    // relative to it.
    std::string m_Folder;
};

TEST_F(BundleWriterTest, EveryWrittenObjectLoadsBackWithItsFields)
{
    std::string error;
    ASSERT_TRUE(WriteBundle(TestDescription(), m_Folder + "/Game", false, error)) << error;
    // Compared byte for byte: the entry "boot = wait-for-native-debugger=0" is split at its first
    // equals sign only, so the line keeps its own. The file holds that one line and its line end,
    // and nothing the writer adds by itself.
    EXPECT_EQ(ReadFile(DataPath("Game") + "/boot.config"), (Bytes{'w', 'a', 'i', 't', '-', 'f', 'o', 'r', '-', 'n', 'a', 't', 'i', 'v', 'e', '-', 'd', 'e', 'b', 'u', 'g', 'g', 'e', 'r', '=', '0', '\n'}));
    EXPECT_FALSE(std::filesystem::exists(DataPath("Game") + "/data.nuvro3d"));

    InitPersistentManager();
    // Capturing starts after the bundle is written, so the count at the end is about loading
    // alone. An object could load with the right fields and still log an error, which the field
    // checks would miss.
    LogCapture log;
    ExpectBundleLoads(DataPath("Game"));
    EXPECT_EQ(log.CountOfType(kLogTypeError), 0) << log.ConsoleText();
}

// Packs the same description into the archive and runs the same checks. The folder then holds no
// loose globalgamemanagers, so the loads can succeed only through the mounted archive.
TEST_F(BundleWriterTest, TheArchivedBundleLoadsTheSameOnceMounted)
{
    std::string error;
    ASSERT_TRUE(WriteBundle(TestDescription(), m_Folder + "/Packed", true, error)) << error;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(DataPath("Packed")))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared. The comparison is exact: a serialized file left loose beside the archive would
    // fail it.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"boot.config", "data.nuvro3d"}));

    InitPersistentManager();
    LogCapture log;
    const std::string archive = DataPath("Packed") + "/data.nuvro3d";
    // Mounting takes the data folder as well as the archive's path. Afterwards the files inside
    // answer to the paths they would have as loose files, which lets ExpectBundleLoads be called
    // unchanged.
    ASSERT_TRUE(MountPlayerDataArchive(DataPath("Packed").c_str(), archive.c_str()));
    // The whole console text is compared, so mounting must log this one line and nothing else. The
    // check stands before the loading because later messages would be added to the same text.
    EXPECT_EQ(log.ConsoleText(), "Loading player data from " + archive + "\n");
    ExpectBundleLoads(DataPath("Packed"));
}

// The first bundle is archived and the second loose, so the two hold different files. If the
// second write merged into the old folder instead of replacing it, data.nuvro3d would still be
// there.
TEST_F(BundleWriterTest, RewritingReplacesTheBundleWholeAndLeavesNoTemporaryFolder)
{
    std::string error;
    ASSERT_TRUE(WriteBundle(TestDescription(), m_Folder + "/Game", true, error)) << error;
    ASSERT_TRUE(WriteBundle(TestDescription(), m_Folder + "/Game", false, error)) << error;
    // The archive of the first bundle went with it.
    EXPECT_FALSE(std::filesystem::exists(DataPath("Game") + "/data.nuvro3d"));
    EXPECT_TRUE(std::filesystem::exists(DataPath("Game") + "/globalgamemanagers"));
    std::vector<std::string> entries;
    // Lists the folder beside the bundle, where WriteBundle makes its temporary one. Since the
    // test's folder was empty at the start, "Game" being the only entry shows that both temporary
    // folders were renamed or removed.
    for (const auto& entry : std::filesystem::directory_iterator(m_Folder))
        entries.push_back(entry.path().filename().string());
    EXPECT_EQ(entries, (std::vector<std::string>{"Game"}));

    // A bundle path under a file cannot be made: nothing is left behind.
    std::ofstream(m_Folder + "/plain") << "x";
    EXPECT_FALSE(WriteBundle(TestDescription(), m_Folder + "/plain/Game", false, error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

// The cube of a description: its game object in the first scene, its mesh, texture,
// material and shader in the shared assets, each loaded back through its own class.
TEST_F(BundleWriterTest, TheCubeLoadsWithItsMeshTextureMaterialAndShader)
{
    // One source text holds both stages, parted by the VERTEX and FRAGMENT conditions. The empty
    // main functions are enough here: the recording device draws nothing, and only loading and
    // selecting the program matter.
    const std::string program = "#version 300 es\n#ifdef VERTEX\nvoid main() {}\n#endif\n#ifdef FRAGMENT\nvoid main() {}\n#endif\n";
    std::ofstream(m_Folder + "/Cube.glsl") << program;
    BundleDescription description;
    std::string error;
    // The last argument is the folder from which file names in the description are resolved, so
    // "Cube.glsl" is found in the test's temporary folder.
    ASSERT_TRUE(ParseBundleDescription("scene = Assets/Main.nuvro\n"
                                       "graphics-api = gles3\n"
                                       "graphics-api = gles2\n"
                                       "cube = Box\n"
                                       "cube-position = 1 2 3\n"
                                       "cube-size = 2\n"
                                       "cube-checker = 255 0 0 255 0 0 255 128\n"
                                       "cube-color = 0.5 1 1 1\n"
                                       "cube-shader = Test/Cube\n"
                                       "cube-shader-source = Cube.glsl\n",
                                       description, error, m_Folder))
        << error;
    ASSERT_TRUE(WriteBundle(description, m_Folder + "/Cube", false, error)) << error;
    // Must come before the shaders are loaded. Whether a subshader is supported depends on the
    // renderer of the device and on the program types in the caps, and the default state of the
    // recorder would not select the OpenGL ES 3 programs. The caps are global, so the test resets
    // them at its end.
    m_Device.SetRenderer(kGfxRendererOpenGLES3x);
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.gpuProgramTypes[0] = 4;
    caps.gpuProgramTypeCount = 1;
    InitPersistentManager();
    LogCapture log;
    const std::string data = DataPath("Cube");
    // References between the files name them relative to the data folder, as the player
    // reads them.
    FileSystem::SetCurrentDirectory(data.c_str());
    BuildSettings* build = Load<BuildSettings>(data + "/globalgamemanagers", kBuildSettings + 1);
    ASSERT_NE(build, nullptr);
    // The graphics interfaces keep the order of the description: gles3 is stored as 11 and gles2
    // as 8, with the first entry in front.
    EXPECT_EQ(std::vector<int32_t>(build->GetGraphicsAPIs().begin(), build->GetGraphicsAPIs().end()), (std::vector<int32_t>{11, 8}));

    ASSERT_TRUE(GetPathNamePersistentManager()->LoadFileCompletelyAndIntegrate((data + "/level0").c_str()));
    // The root takes identifiers 1 and 2, so the cube's game object is 3. Its components are then
    // reached through the game object, which also shows that they are attached to it.
    GameObject* box = Load<GameObject>(data + "/level0", 3);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->GetName(), "Box");
    const Vector3f position = box->QueryComponent<Transform>()->GetPosition();
    EXPECT_EQ(position, Vector3f(1, 2, 3));
    MeshFilter* filter = box->QueryComponent<MeshFilter>();
    MeshRenderer* renderer = box->QueryComponent<MeshRenderer>();
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(renderer, nullptr);

    Mesh* mesh = filter->GetSharedMesh().Get();
    ASSERT_NE(mesh, nullptr);
    // A cube has 8 corners but 24 vertices here, 4 for each of its 6 faces, because neighbouring
    // faces need different normals at a shared corner. The 36 indices are 6 faces of 2 triangles
    // with 3 corners each.
    EXPECT_EQ(mesh->GetVertexCount(), 24u);
    // Normals too, for the lit shader.
    EXPECT_EQ(mesh->GetAvailableChannels(), 1u << kShaderChannelVertex | 1u << kShaderChannelNormal | 1u << kShaderChannelTexCoord0);
    ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 36u);
    EXPECT_EQ(mesh->GetIndexFormat(), kMeshIndexFormat16);
    // The extent is half the size: cube-size 2 reaches 1 from the centre along each axis. The size
    // is in the vertices themselves and not in the scale of the Transform.
    EXPECT_EQ(mesh->GetLocalAABB().m_Extent, Vector3f(1, 1, 1));
    // The pointer may be read as 16-bit numbers because of the index format checked above. The
    // largest index has to be 23, the last of the 24 vertices: a larger one would read past the
    // vertex data, and a smaller one would leave vertices unused.
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(mesh->GetSubMeshIndexPointer(0));
    EXPECT_EQ(*std::max_element(indices, indices + 36), 23);

    ASSERT_EQ(renderer->GetMaterialCount(), 1u);
    Material* material = PPtr<Material>(renderer->GetMaterialID(0)).Get();
    ASSERT_NE(material, nullptr);
    const NuvroPropertySheet& saved = material->GetSavedProperties();
    // The count is asserted before at() is called, since at() throws when the key is missing and
    // would end the test without saying which property was absent. The texture property below is
    // guarded in the same way.
    ASSERT_EQ(saved.m_Colors.count(GetPropertyNameID("_Color")), 1u);
    EXPECT_EQ(saved.m_Colors.at(GetPropertyNameID("_Color")), ColorRGBAf(0.5f, 1, 1, 1));
    ASSERT_EQ(saved.m_TexEnvs.count(GetPropertyNameID("_MainTex")), 1u);
    Texture2D* texture = PPtr<Texture2D>(saved.m_TexEnvs.at(GetPropertyNameID("_MainTex")).m_Texture).Get();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 4);
    EXPECT_EQ(texture->GetDataHeight(), 4);
    EXPECT_EQ(texture->GetStoredFormat(), kTexFormatRGBA32);
    // Without image data the count becomes 0 and the expectation fails, instead of a null record
    // being followed. One mip level and the nearest filter are the defaults, as this description
    // has no texture filter or mips entry.
    EXPECT_EQ(texture->GetImageDataRecord() != nullptr ? texture->GetImageDataRecord()->GetMipCount() : 0, 1);
    EXPECT_EQ(texture->GetSettings().m_FilterMode, kTexFilterNearest);
    ColorRGBA32 texels[16];
    ASSERT_TRUE(texture->GetPixels32(0, texels, 16));
    // The 4 x 4 checker alternates by column plus row. Texel 0 has the first colour and texel 1
    // the second; texel 5 lies in row 1, column 1, whose sum 2 is even, so it has the first colour
    // again. The alpha of 128 shows that the fourth component is kept too.
    EXPECT_EQ(texels[0], ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(texels[1], ColorRGBA32(0, 0, 255, 128));
    EXPECT_EQ(texels[5], ColorRGBA32(255, 0, 0, 255));

    // The shader runs on an OpenGL ES 3 device: its subshader is usable only when the
    // program was found in the blob of that device's platform and is of the type it takes.
    Shader* shader = material->GetShader();
    ASSERT_NE(shader, nullptr);
    EXPECT_STREQ(shader->GetName(), "Test/Cube");
    EXPECT_TRUE(shader->IsSupported());

    // The clear shader has a pass per combination of the clear flags, each writing only
    // the colour, depth and stencil its flags clear, whatever is already there.
    Shader* clear = Load<Shader>(data + "/nuvro default resources", 68);
    ASSERT_NE(clear, nullptr);
    ASSERT_TRUE(clear->IsSupported());
    const RuntimeSubShader& clearPasses = clear->GetRuntimeShader()->GetSubShader(clear->GetActiveSubShaderIndex());
    ASSERT_EQ(clearPasses.GetPassCount(), kClearShaderPassCount);
    // The pass index is the combination of flags itself, so the order of the passes in the shader
    // must not change. With kClearDepth alone the colour mask is 0, depth writing is on and the
    // stencil operation is keep; pass 0 writes nothing at all. Depth and stencil tests pass
    // always, as a clear must not depend on what the target held before.
    for (int flags = 0; flags < kClearShaderPassCount; ++flags)
    {
        SCOPED_TRACE(flags);
        RuntimeStateRecord state;
        // The state record is read for a pass that was chosen by its flags. It is asserted because
        // the pointers inside it are followed by every line below.
        ASSERT_TRUE(clearPasses.GetPass(flags).m_State.FindStateRecord(0, state));
        EXPECT_EQ(state.blend->sourceState.renderTarget[0].writeMask, (flags & kClearColor) != 0 ? 15 : 0);
        EXPECT_EQ(state.depth->sourceState.depthWrite, (flags & kClearDepth) != 0);
        EXPECT_EQ(state.depth->sourceState.depthFunc, 8) << "always";
        EXPECT_EQ(state.raster->sourceState.cullMode, 0);
        EXPECT_EQ(state.stencil->sourceState.stencilFuncFront, 8);
        EXPECT_EQ(state.stencil->sourceState.stencilPassOpFront, (flags & kClearStencil) != 0 ? 2 : 0) << "replace or keep";
        EXPECT_EQ(state.stencil->sourceState.stencilPassOpBack, (flags & kClearStencil) != 0 ? 2 : 0);
    }
    EXPECT_EQ(log.ConsoleText().find("Unsupported"), std::string::npos) << log.ConsoleText();
    EXPECT_EQ(log.CountOfType(kLogTypeError), 0) << log.ConsoleText();
    // The current directory and the caps are shared by the whole process, so both are put back for
    // the tests that follow.
    FileSystem::SetCurrentDirectory("");
    ResetGraphicsCaps();
}

// The lit scene: the cube drawn with the built-in lit shader and a bilinear checker with
// its mips, the ground (receiving shadows, casting none), the sun with soft shadows and a
// point light; the shadow collection in the graphics settings, no cascades in any tier,
// and every quality level drawing soft shadows.
TEST_F(BundleWriterTest, TheLitSceneLoadsWithItsGroundLightsAndShaders)
{
    BundleDescription description;
    std::string error;
    ASSERT_TRUE(ParseBundleDescription("scene = Assets/Main.nuvro\n"
                                       "graphics-api = gles3\n"
                                       "cube = Box\n"
                                       "cube-checker = 255 255 255 255 0 0 0 255\n"
                                       "cube-texture-filter = bilinear\n"
                                       "cube-texture-mips = true\n"
                                       "cube-shader = Standard\n"
                                       "ground = Floor\n"
                                       "ground-position = 0 -1 0\n"
                                       "ground-size = 20\n"
                                       "directional-light = Sun\n"
                                       "directional-light-color = 1 0.5 0.25\n"
                                       "directional-light-intensity = 2\n"
                                       "directional-light-shadows = soft\n"
                                       "directional-light-shadow-strength = 0.5\n"
                                       "shadow-distance = 30\n"
                                       "point-light = Lamp\n"
                                       "point-light-position = 1 2 3\n"
                                       "point-light-range = 4\n",
                                       description, error))
        << error;
    // This description names no shader source: the Standard shader is the bundle's own, and the
    // ground draws with it as well. The renderer and caps set next decide whether its programs can
    // be used.
    ASSERT_TRUE(WriteBundle(description, m_Folder + "/Lit", false, error)) << error;
    m_Device.SetRenderer(kGfxRendererOpenGLES3x);
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.gpuProgramTypes[0] = 4;
    caps.gpuProgramTypeCount = 1;
    InitPersistentManager();
    LogCapture log;
    const std::string data = DataPath("Lit");
    FileSystem::SetCurrentDirectory(data.c_str());
    ASSERT_TRUE(GetPathNamePersistentManager()->LoadFileCompletelyAndIntegrate((data + "/level0").c_str()));

    // Root and its Transform, then the cube's four objects, the ground's four, each
    // light's three.
    GameObject* box = Load<GameObject>(data + "/level0", 3);
    ASSERT_NE(box, nullptr);
    Material* boxMaterial = PPtr<Material>(box->QueryComponent<MeshRenderer>()->GetMaterialID(0)).Get();
    ASSERT_NE(boxMaterial, nullptr);
    Shader* standard = boxMaterial->GetShader();
    ASSERT_NE(standard, nullptr);
    EXPECT_STREQ(standard->GetName(), "Standard");
    ASSERT_TRUE(standard->IsSupported());
    const RuntimeSubShader& passes = standard->GetRuntimeShader()->GetSubShader(standard->GetActiveSubShaderIndex());
    // The number of passes is asserted before they are read by index. Their order is checked
    // through the LightMode tag, since a pass is chosen by that tag and a wrong one would drop out
    // of drawing without an error.
    ASSERT_EQ(passes.GetPassCount(), 6);
    const ShaderTagID lightMode = ShaderTag::GetTagID("LightMode");
    EXPECT_EQ(passes.GetPass(0).GetTag(lightMode), ShaderTag::GetTagID("ForwardBase"));
    EXPECT_EQ(passes.GetPass(1).GetTag(lightMode), ShaderTag::GetTagID("ForwardAdd"));
    EXPECT_EQ(passes.GetPass(2).GetTag(lightMode), ShaderTag::GetTagID("ShadowCaster"));
    EXPECT_EQ(passes.GetPass(3).GetTag(lightMode), ShaderTag::GetTagID("Meta"));
    EXPECT_EQ(passes.GetPass(4).GetTag(lightMode), ShaderTag::GetTagID("PrePassBase"));
    EXPECT_EQ(passes.GetPass(5).GetTag(lightMode), ShaderTag::GetTagID("PrePassFinal"));
    Texture2D* checker = PPtr<Texture2D>(boxMaterial->GetSavedProperties().m_TexEnvs.at(GetPropertyNameID("_MainTex")).m_Texture).Get();
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker->GetSettings().m_FilterMode, kTexFilterBilinear);
    ASSERT_NE(checker->GetImageDataRecord(), nullptr);
    // Three levels from a 4 x 4 texture: 4, 2 and 1 texels wide.
    EXPECT_EQ(checker->GetImageDataRecord()->GetMipCount(), 3);
    ColorRGBA32 smaller[4];
    ASSERT_TRUE(checker->GetPixels32(1, smaller, 4));
    // A texel of the second level averages a 2 x 2 block of the checker with two white and two
    // black texels: 510 / 4 = 127.5, rounded up to 128. The alpha is 255 in all four and stays
    // 255.
    EXPECT_EQ(smaller[0], ColorRGBA32(128, 128, 128, 255)) << "the mean of white and black";

    GameObject* floor = Load<GameObject>(data + "/level0", 7);
    ASSERT_NE(floor, nullptr);
    EXPECT_STREQ(floor->GetName(), "Floor");
    EXPECT_EQ(floor->QueryComponent<Transform>()->GetPosition(), Vector3f(0, -1, 0));
    // The ground is not a mesh of its own size but a scaled plane: 20 / 10 = 2 along x and z. The
    // height stays at 1, as the plane is flat.
    EXPECT_EQ(floor->QueryComponent<Transform>()->GetLocalScale(), Vector3f(2, 1, 2)) << "the 10-unit plane made 20 units wide";
    MeshRenderer* floorRenderer = floor->QueryComponent<MeshRenderer>();
    EXPECT_TRUE(floorRenderer->GetReceiveShadows());
    // Compared by pointer: the cube's and the ground's materials must refer to the same shader
    // object and not to two copies of it.
    EXPECT_EQ(PPtr<Material>(floorRenderer->GetMaterialID(0)).Get()->GetShader(), standard);

    // The expected shadow type is 2 for the sun, whose entry asks for soft shadows, and 0 for the
    // lamp, which has no shadow entry. Both lights go through the same checks, and their own
    // values follow after the loop.
    const struct
    {
        int64_t pathID;
        const char* name;
        int type;
        int shadows;
    } lights[] = {{13, "Sun", kLightDirectional, 2}, {16, "Lamp", kLightPoint, 0}};
    for (const auto& expected : lights)
    {
        Light* light = Load<Light>(data + "/level0", expected.pathID);
        ASSERT_NE(light, nullptr) << expected.name;
        EXPECT_STREQ(light->GetGameObject()->GetName(), expected.name);
        const SharedLightData& shared = light->GetSharedData();
        EXPECT_EQ(shared.type, expected.type) << expected.name;
        EXPECT_EQ(shared.shadowType, expected.shadows) << expected.name;
    }
    const SharedLightData& sun = Load<Light>(data + "/level0", 13)->GetSharedData();
    // The description gives three colour components for the sun, and the alpha comes out as 1.
    // Light intensity is kept apart from the colour instead of being multiplied into it: the
    // colour is still 1, 0.5, 0.25 with an intensity of 2.
    EXPECT_EQ(sun.settings.color, ColorRGBAf(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(sun.settings.intensity, 2.0f);
    EXPECT_EQ(sun.settings.shadowStrength, 0.5f);
    const SharedLightData& lamp = Load<Light>(data + "/level0", 16)->GetSharedData();
    EXPECT_EQ(lamp.settings.range, 4.0f);
    EXPECT_EQ(Load<Light>(data + "/level0", 16)->GetGameObject()->QueryComponent<Transform>()->GetPosition(), Vector3f(1, 2, 3));

    GraphicsSettings* graphics = Load<GraphicsSettings>(data + "/globalgamemanagers", kGraphicsSettings + 1);
    ASSERT_NE(graphics, nullptr);
    // The shader is reached through the graphics settings, as the engine would reach it, and not
    // by its name. A setting that referred to nothing would leave the sun's shadows without their
    // collection pass although the shader is in the bundle.
    Shader* collection = PPtr<Shader>(graphics->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows).m_Shader.GetInstanceID()).Get();
    ASSERT_NE(collection, nullptr);
    EXPECT_STREQ(collection->GetName(), "Hidden/Internal-ScreenSpaceShadows");
    ASSERT_TRUE(collection->IsSupported());
    const RuntimeSubShader& collectionPasses = collection->GetRuntimeShader()->GetSubShader(collection->GetActiveSubShaderIndex());
    ASSERT_EQ(collectionPasses.GetPassCount(), 2);
    // The second pass is the soft filter and is marked by a tag. The index is within range because
    // of the pass count asserted just above.
    EXPECT_EQ(collectionPasses.GetPass(1).GetTag(ShaderTag::GetTagID("ShadowmapFilter")), ShaderTag::GetTagID("PCF_SOFT"));
    for (int tier = 0; tier < 3; ++tier)
        EXPECT_FALSE(graphics->GetTierSettings(tier).useCascadedShadowMaps) << tier;
    QualitySettings* quality = Load<QualitySettings>(data + "/globalgamemanagers", kQualitySettings + 1);
    ASSERT_NE(quality, nullptr);
    // The shadow entries are written into all quality levels and not only the default one, so the
    // picture stays the same whichever level the player picks. One cascade goes with the tier
    // settings above, where cascaded shadow maps are off.
    for (const QualitySetting& level : quality->GetLevels())
    {
        EXPECT_EQ(level.shadows, 2) << level.name.c_str();
        EXPECT_EQ(level.shadowDistance, 30.0f) << level.name.c_str();
        EXPECT_EQ(level.shadowCascades, 1) << level.name.c_str();
    }
    EXPECT_EQ(log.CountOfType(kLogTypeError), 0) << log.ConsoleText();
    FileSystem::SetCurrentDirectory("");
    ResetGraphicsCaps();
}

// The sprite falls: its game object has a sprite renderer, a dynamic 2D rigid body and a
// box collider of its size; the box collider's has no body (it stays where it is). Both
// draw a quad sprite of their size with the sprites' shader.
TEST_F(BundleWriterTest, TheSpriteHasADynamicBodyAndTheBoxColliderNone)
{
    BundleDescription description;
    std::string error;
    ASSERT_TRUE(ParseBundleDescription("scene = Assets/Main.nuvro\n"
                                       "graphics-api = gles3\n"
                                       "sprite = Crate\nsprite-position = 1 3 0\nsprite-size = 0.5\nsprite-color = 1 0 0 1\n"
                                       "box-collider = Shelf\nbox-collider-size = 2 0.25\n",
                                       description, error))
        << error;
    ASSERT_TRUE(WriteBundle(description, m_Folder + "/Sprites", false, error)) << error;
    m_Device.SetRenderer(kGfxRendererOpenGLES3x);
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.gpuProgramTypes[0] = 4;
    caps.gpuProgramTypeCount = 1;
    InitPersistentManager();
    LogCapture log;
    const std::string data = DataPath("Sprites");
    FileSystem::SetCurrentDirectory(data.c_str());
    ASSERT_TRUE(GetPathNamePersistentManager()->LoadFileCompletelyAndIntegrate((data + "/level0").c_str()));
    // Root and its Transform; the crate's five objects; the shelf's four.
    GameObject* crate = Load<GameObject>(data + "/level0", 3);
    GameObject* shelf = Load<GameObject>(data + "/level0", 8);
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(shelf, nullptr);
    EXPECT_STREQ(crate->GetName(), "Crate");
    EXPECT_STREQ(shelf->GetName(), "Shelf");
    EXPECT_EQ(crate->QueryComponent<Transform>()->GetPosition(), Vector3f(1, 3, 0));
    // The body is what makes the difference between the two boxes: both have a collider and a
    // sprite, but only an object with a Rigidbody2D is moved by gravity. Giving the shelf one
    // would let it fall together with the crate.
    EXPECT_NE(crate->QueryComponent<Rigidbody2D>(), nullptr);
    EXPECT_EQ(shelf->QueryComponent<Rigidbody2D>(), nullptr);
    // The single number of sprite-size makes a square, 0.5 by 0.5, while box-collider-size gives
    // width and height separately, 2 by 0.25.
    const struct
    {
        GameObject* object;
        Vector2f size;
    } boxes[] = {{crate, Vector2f(0.5f, 0.5f)}, {shelf, Vector2f(2, 0.25f)}};
    for (const auto& box : boxes)
    {
        EXPECT_NE(box.object->QueryComponent<BoxCollider2D>(), nullptr) << box.object->GetName();
        SpriteRenderer* renderer = box.object->QueryComponent<SpriteRenderer>();
        ASSERT_NE(renderer, nullptr);
        Sprite* sprite = PPtr<Sprite>(renderer->GetSpriteID()).Get();
        ASSERT_NE(sprite, nullptr) << box.object->GetName();
        // The quad's top right corner lies half the size from its centre.
        const VertexData& vertices = sprite->GetRenderRecord().GetMesh().m_VertexData;
        // Vertex 2 is read below, so the count has to be certain first. For the crate that vertex
        // lies at (0.25, 0.25, 0), for the shelf at (1, 0.125, 0).
        ASSERT_EQ(vertices.GetVertexCount(), 4u);
        EXPECT_EQ(*vertices.GetChannelIterator(kShaderChannelVertex).As<Vector3f>(2), Vector3f(box.size.x / 2, box.size.y / 2, 0)) << box.object->GetName();
        Material* material = PPtr<Material>(renderer->GetMaterialID(0)).Get();
        ASSERT_NE(material, nullptr);
        EXPECT_STREQ(material->GetShader()->GetName(), "Sprites/Default");
        EXPECT_TRUE(material->GetShader()->IsSupported());
    }
    // The colour is on the renderer, which tints the sprite, rather than in the sprite's texture
    // or its vertices.
    EXPECT_EQ(crate->QueryComponent<SpriteRenderer>()->GetColor(), ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(log.CountOfType(kLogTypeError), 0) << log.ConsoleText();
    FileSystem::SetCurrentDirectory("");
    ResetGraphicsCaps();
}

// The label is an overlay canvas with a child "Text" at its top right corner, the margin
// in from both edges, holding the canvas renderer a script fills; the canvases' default
// material finds its shader by name, and that shader tests the depth as the canvas drawing
// asks through "nuvro_GUIZTestMode".
TEST_F(BundleWriterTest, TheLabelIsAnOverlayCanvasWithARendererAtItsTopRightCorner)
{
    BundleDescription description;
    std::string error;
    ASSERT_TRUE(ParseBundleDescription("scene = Assets/Main.nuvro\ngraphics-api = gles3\nlabel = Score\nlabel-size = 200 30\nlabel-margin = 5\n", description, error))
        << error;
    ASSERT_TRUE(WriteBundle(description, m_Folder + "/Label", false, error)) << error;
    m_Device.SetRenderer(kGfxRendererOpenGLES3x);
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.gpuProgramTypes[0] = 4;
    caps.gpuProgramTypeCount = 1;
    InitPersistentManager();
    LogCapture log;
    const std::string data = DataPath("Label");
    FileSystem::SetCurrentDirectory(data.c_str());
    ASSERT_TRUE(GetPathNamePersistentManager()->LoadFileCompletelyAndIntegrate((data + "/level0").c_str()));
    // Root and its Transform; the canvas's three objects; the text's three.
    GameObject* canvasObject = Load<GameObject>(data + "/level0", 3);
    ASSERT_NE(canvasObject, nullptr);
    EXPECT_STREQ(canvasObject->GetName(), "Score");
    UI::Canvas* canvas = canvasObject->QueryComponent<UI::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->GetRenderMode(), UI::kScreenSpaceOverlay);
    Transform* canvasTransform = canvasObject->QueryComponent<Transform>();
    // Canvas layout needs a RectTransform, and a plain Transform would answer the query above as
    // well, so the class is asked for explicitly. The same check on the child is an ASSERT because
    // the static_cast below relies on it.
    ASSERT_TRUE(canvasTransform->Is<UI::RectTransform>());
    ASSERT_EQ(canvasTransform->GetChildCount(), 1u);
    Transform* textTransform = canvasTransform->GetChild(0);
    ASSERT_TRUE(textTransform->Is<UI::RectTransform>());
    EXPECT_STREQ(textTransform->GetGameObject()->GetName(), kLabelTextName);
    EXPECT_NE(textTransform->GetGameObject()->QueryComponent<UI::CanvasRenderer>(), nullptr);
    UI::RectTransform& text = static_cast<UI::RectTransform&>(*textTransform);
    // Anchors and pivot all at (1, 1) tie the text's top right corner to the canvas's. As the two
    // anchors are the same point, the size delta is the size itself, 200 by 30, whatever the size
    // of the screen. The margin of 5 becomes (-5, -5), leftwards and down from the corner.
    EXPECT_EQ(text.GetAnchorMin(), Vector2f(1, 1));
    EXPECT_EQ(text.GetAnchorMax(), Vector2f(1, 1));
    EXPECT_EQ(text.GetPivot(), Vector2f(1, 1));
    EXPECT_EQ(text.GetSizeDelta(), Vector2f(200, 30));
    EXPECT_EQ(text.GetAnchoredPosition(), Vector2f(-5, -5));

    // The mapper may name shaders that stand in the built-in resources, which are referred to by
    // the engine's fixed path. The remap leads that path to the file of this bundle and has to be
    // in place before the mapper looks anything up.
    GetPathNamePersistentManager()->SetPathRemap(kDefaultResourcesPath, (data + "/nuvro default resources").c_str());
    const ScriptMapper* mapper = Load<ScriptMapper>(data + "/globalgamemanagers", kScriptMapper + 1);
    ASSERT_NE(mapper, nullptr);
    for (const char* name : {"UI/Default", "UI/DefaultETC1"})
    {
        Shader* shader = mapper->FindShader(name);
        ASSERT_NE(shader, nullptr) << name;
        EXPECT_TRUE(shader->IsSupported()) << name;
        const RuntimeShader* runtime = shader->GetRuntimeShader();
        ASSERT_NE(runtime, nullptr) << name;
        ASSERT_EQ(runtime->GetSubShaderCount(), 1) << name;
        ASSERT_EQ(runtime->GetSubShader(0).GetPassCount(), 1) << name;
        // The depth comparison is tied to a property name instead of a fixed value. With a
        // constant in its place, the canvas could no longer choose the comparison for a canvas
        // drawn over everything or one standing in the scene.
        EXPECT_EQ(runtime->GetSubShader(0).GetPass(0).m_State.zTest.name, GetPropertyNameID("nuvro_GUIZTestMode")) << name;
    }
    EXPECT_EQ(log.CountOfType(kLogTypeError), 0) << log.ConsoleText();
    FileSystem::SetCurrentDirectory("");
    ResetGraphicsCaps();
}

TEST_F(BundleWriterTest, ACubeWithoutItsMeshKeepsItsRendererAndNoMesh)
{
    // The source needs its two stage sections, but their content plays no part here, as the test
    // looks at references and object counts and not at whether the shader runs.
    std::ofstream(m_Folder + "/Cube.glsl") << "#ifdef VERTEX\n#endif\n#ifdef FRAGMENT\n#endif\n";
    BundleDescription description;
    std::string error;
    ASSERT_TRUE(ParseBundleDescription("scene = Assets/Main.nuvro\ncube = Box\ncube-mesh = false\ncube-shader-source = Cube.glsl\n", description, error, m_Folder)) << error;
    ASSERT_TRUE(WriteBundle(description, m_Folder + "/NoMesh", false, error)) << error;
    InitPersistentManager();
    const std::string data = DataPath("NoMesh");
    ASSERT_TRUE(GetPathNamePersistentManager()->LoadFileCompletelyAndIntegrate((data + "/level0").c_str()));
    GameObject* box = Load<GameObject>(data + "/level0", 3);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->QueryComponent<MeshRenderer>(), nullptr);
    // The instance identifier 0 is the null reference. Checking it instead of the resolved pointer
    // tells an empty field apart from a reference that is set but leads to no loadable object.
    EXPECT_EQ(box->QueryComponent<MeshFilter>()->GetSharedMesh().GetInstanceID(), 0);
    std::vector<int64_t> shared;
    GetPathNamePersistentManager()->GetPathIDsOfFile((data + "/sharedassets0.assets").c_str(), shared);
    EXPECT_EQ(shared.size(), 4u); // preload data, texture, material, shader
}

TEST_F(BundleWriterTest, TheParticleSystemLoadsWithItsRenderer)
{
    BundleDescription description;
    std::string error;
    ASSERT_TRUE(ParseBundleDescription("scene = Assets/Main.nuvro\nparticle-system = Sparks\n", description, error)) << error;
    {
        LogCapture log;
        ASSERT_TRUE(WriteBundle(description, m_Folder + "/Particles", false, error)) << error;
        EXPECT_EQ(log.CountOfType(kLogTypeError), 0) << log.ConsoleText();
    }
    InitPersistentManager();
    const std::string data = DataPath("Particles");
    ASSERT_TRUE(GetPathNamePersistentManager()->LoadFileCompletelyAndIntegrate((data + "/level0").c_str()));
    // Game object, Transform, system, renderer.
    GameObject* sparks = Load<GameObject>(data + "/level0", 3);
    ASSERT_NE(sparks, nullptr);
    EXPECT_STREQ(sparks->GetName(), "Sparks");
    ParticleSystem* system = Load<ParticleSystem>(data + "/level0", 5);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->GetGameObject(), sparks);
    // With nothing but a name in the description, the duration has its default of 5 seconds.
    EXPECT_EQ(system->GetDuration(), 5.0f);
    ParticleSystemRenderer* renderer = Load<ParticleSystemRenderer>(data + "/level0", 6);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetGameObject(), sparks);
    // Without more entries the system is seeded all the same, and emits at the default rate.
    EXPECT_FALSE(system->GetReadOnlyState().autoRandomSeed);
    // A fixed seed makes the particles the same in every run: the automatic random seed is off,
    // and without a seed entry the value is 1.
    EXPECT_EQ(system->GetReadOnlyState().randomSeed, 1);
    EXPECT_EQ(system->GetModules().emission.GetData().burstCount, 0);
}

// The system's entries as the player reads them: its seed instead of a random one, one burst
// at its start beside the rate over time, and its particles' start values.
TEST_F(BundleWriterTest, TheParticleSystemKeepsItsSeedBurstRateAndStartValues)
{
    BundleDescription description;
    std::string error;
    ASSERT_TRUE(ParseBundleDescription("scene = Assets/Main.nuvro\nparticle-system = Sparks\nparticle-system-position = 1 2 3\n"
                                       "particle-system-seed = 4711\nparticle-system-rate = 25\nparticle-system-burst = 40\n"
                                       "particle-system-color = 1 0.5 0 1\nparticle-system-size = 0.2\nparticle-system-speed = 3\n"
                                       "particle-system-lifetime = 1.5\n",
                                       description, error))
        << error;
    ASSERT_TRUE(WriteBundle(description, m_Folder + "/Seeded", false, error)) << error;
    InitPersistentManager();
    const std::string data = DataPath("Seeded");
    ASSERT_TRUE(GetPathNamePersistentManager()->LoadFileCompletelyAndIntegrate((data + "/level0").c_str()));
    ParticleSystem* system = Load<ParticleSystem>(data + "/level0", 5);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->GetGameObject()->QueryComponent<Transform>()->GetPosition(), Vector3f(1, 2, 3));
    // Both fields matter: a stored seed has no effect as long as the automatic random seed is on,
    // so that flag must be off beside the 4711.
    EXPECT_FALSE(system->GetReadOnlyState().autoRandomSeed);
    EXPECT_EQ(system->GetReadOnlyState().randomSeed, 4711);
    const ParticleSystemEmissionData& emission = system->GetModules().emission.GetData();
    EXPECT_FLOAT_EQ(emission.rateOverTime.GetScalar(), 25.0f);
    // Asserted as exactly one, because the lines below read bursts[0]. The burst fires at time 0
    // with 40 particles and runs one cycle; the rate of 25 a second goes on beside it.
    ASSERT_EQ(emission.burstCount, 1);
    EXPECT_FLOAT_EQ(emission.bursts[0].time, 0.0f);
    EXPECT_FLOAT_EQ(emission.bursts[0].countCurve.GetScalar(), 40.0f);
    EXPECT_EQ(emission.bursts[0].cycleCount, 1);
    const InitialModule& initial = system->GetModules().initial;
    // The start values are read as plain constants, which is how single numbers in the description
    // are stored. The colour is held in maxColor, the field a constant start colour uses.
    EXPECT_FLOAT_EQ(initial.startLifetime.GetScalar(), 1.5f);
    EXPECT_FLOAT_EQ(initial.startSpeed.GetScalar(), 3.0f);
    EXPECT_FLOAT_EQ(initial.startSize.GetScalar(), 0.2f);
    EXPECT_EQ(initial.startColor.maxColor, ColorRGBAf(1, 0.5f, 0, 1));
}

// The figure as the player reads it: a bar skinned to the bones Base and Base/Joint that
// its renderer names, whose weights pass from the lower bone to the upper one around the
// joint at mid-height; an animator whose controller starts in Idle and goes on to Bend once
// the float "Bend" exceeds one half; the Bend clip turns the joint about z by the bend.
TEST_F(BundleWriterTest, TheFigureLoadsWithItsBonesSkinAndTwoStateController)
{
    BundleDescription description;
    std::string error;
    ASSERT_TRUE(ParseBundleDescription("scene = Assets/Main.nuvro\nfigure = Figure\nfigure-position = 1 0 2\nfigure-height = 2\n"
                                       "figure-color = 0 1 0 1\nfigure-bend = 90\n",
                                       description, error))
        << error;
    {
        LogCapture log;
        ASSERT_TRUE(WriteBundle(description, m_Folder + "/Figure", false, error)) << error;
        EXPECT_EQ(log.CountOfType(kLogTypeError), 0) << log.ConsoleText();
    }
    InitPersistentManager();
    LogCapture log;
    const std::string data = DataPath("Figure");
    // The scene names the shared assets by their file name in the data folder.
    FileSystem::SetCurrentDirectory(data.c_str());
    ASSERT_TRUE(GetPathNamePersistentManager()->LoadFileCompletelyAndIntegrate((data + "/level0").c_str()));
    // Root and its Transform; the figure's game object, Transform and Animator; the bar's
    // three objects; then Base and Joint with their Transforms.
    GameObject* figure = Load<GameObject>(data + "/level0", 3);
    ASSERT_NE(figure, nullptr);
    EXPECT_STREQ(figure->GetName(), "Figure");
    Transform* root = figure->QueryComponent<Transform>();
    EXPECT_EQ(root->GetPosition(), Vector3f(1, 0, 2));
    ASSERT_EQ(root->GetChildCount(), 2u);
    Transform* bar = root->GetChild(0);
    Transform* base = root->GetChild(1);
    EXPECT_STREQ(bar->GetGameObject()->GetName(), "Bar");
    EXPECT_STREQ(base->GetGameObject()->GetName(), "Base");
    ASSERT_EQ(base->GetChildCount(), 1u);
    Transform* joint = base->GetChild(0);
    EXPECT_STREQ(joint->GetGameObject()->GetName(), "Joint");
    // Half of the figure's height of 2, measured from Base at the foot. The bind poses and the
    // range of the weights below follow from this position.
    EXPECT_EQ(joint->GetLocalPosition(), Vector3f(0, 1, 0));

    SkinnedMeshRenderer* renderer = bar->GetGameObject()->QueryComponent<SkinnedMeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->GetBones().size(), 2u);
    // The position in this list is the bone index in the vertex weights: 0 is Base and 1 is Joint.
    // Swapping the two would bend the wrong half of the bar while everything still loaded without
    // an error.
    EXPECT_EQ(renderer->GetBones()[0].Get(), base);
    EXPECT_EQ(renderer->GetBones()[1].Get(), joint);
    EXPECT_EQ(renderer->GetRootBone().Get(), base);
    Material* material = PPtr<Material>(renderer->GetMaterialID(0)).Get();
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetShader()->GetName(), "Standard");
    EXPECT_EQ(material->GetColor(GetPropertyNameID("_Color")), ColorRGBAf(0, 1, 0, 1));
    Mesh* mesh = renderer->GetMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetBindPoses().size(), 2u);
    // Translations by the bones' heights: the lower bone at the foot, the upper one at
    // mid-height.
    for (int bone = 0; bone < 2; ++bone)
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(mesh->GetBindPoses()[size_t(bone)].m_Data[i], i == 13 ? -float(bone) : Matrix4x4f::identity.m_Data[i]) << bone << " " << i;
    const dynamic_array<BoneWeights4> weights = mesh->GetBoneWeights();
    // The weights are indexed by vertex number below, so there must be exactly one entry for each
    // vertex.
    ASSERT_EQ(weights.size(), mesh->GetVertexCount());
    const StrideIterator positions = mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelVertex);
    // The upper bone's weight by height: none up to 0.75, all from 1.25.
    const struct
    {
        float y;
        float upper;
    } rows[] = {{0.0f, 0.0f}, {0.75f, 0.0f}, {1.0f, 0.5f}, {1.25f, 1.0f}, {2.0f, 1.0f}};
    for (const auto& row : rows)
    {
        // Counts the vertices found at this height. Without the count a row whose height matches
        // no vertex would pass unnoticed, its checks never having run.
        int seen = 0;
        for (uint32_t v = 0; v < mesh->GetVertexCount(); ++v)
        {
            if (std::abs(positions.As<Vector3f>(v)->y - row.y) > 1e-5f)
                continue;
            ++seen;
            // The two weights sum to 1, so no part of a vertex is left to another bone and the
            // mesh keeps its size where it bends.
            EXPECT_NEAR(weights[v].weight[0] + weights[v].weight[1], 1.0f, 1e-6f) << v;
            EXPECT_NEAR(weights[v].weight[1], row.upper, 1e-6f) << "vertex " << v << " at " << row.y;
            EXPECT_EQ(weights[v].boneIndex[1], 1) << v;
        }
        EXPECT_GE(seen, 8) << "a ring of the bar at " << row.y;
    }

    AnimatorComponent* animator = figure->QueryComponent<AnimatorComponent>();
    ASSERT_NE(animator, nullptr);
    // The animator's reference is held as a more general controller type, so the class is found
    // out at run time; the result is null when another kind of controller is assigned.
    AnimatorController* controller = dynamic_cast<AnimatorController*>(animator->m_Controller.Get());
    ASSERT_NE(controller, nullptr);
    // Clip 0 is Idle and clip 1 is Bend. Idle loops, since the figure may wait in it for any
    // length of time, while Bend plays once in half a second and then keeps its last pose.
    ASSERT_EQ(controller->m_AnimationClips.size(), 2u);
    AnimationClip* idle = controller->m_AnimationClips[0].Get();
    AnimationClip* bend = controller->m_AnimationClips[1].Get();
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(bend, nullptr);
    EXPECT_STREQ(idle->GetName(), "Idle");
    EXPECT_STREQ(bend->GetName(), "Bend");
    EXPECT_TRUE(idle->IsLooping());
    EXPECT_FALSE(bend->IsLooping());
    EXPECT_FLOAT_EQ(bend->GetLength(), 0.5f);
    EXPECT_TRUE(bend->HasRuntimeMuscleClip());
    ASSERT_EQ(bend->m_RotationCurves.size(), 1u);
    // The curve finds its bone by the path of names below the animator's object, so renaming Base
    // or Joint in the scene would leave the clip turning nothing.
    EXPECT_STREQ(bend->m_RotationCurves[0].path.c_str(), "Base/Joint");
    const AnimationCurveQuat& turn = bend->m_RotationCurves[0].curve;
    ASSERT_EQ(turn.GetKeyCount(), 2);
    // The last of the two keys is the full bend. A turn of 90 degrees about z is the quaternion
    // with z = sin 45° and w = cos 45°, both about 0.7071, the square root of one half.
    const Quaternionf bent = turn.GetKey(1).value;
    EXPECT_NEAR(bent.z, std::sqrt(0.5f), 1e-6f) << "a quarter turn about z";
    EXPECT_NEAR(bent.w, std::sqrt(0.5f), 1e-6f);

    // The controller constant is the compact form the animator runs on. States, parameters and
    // conditions carry number identifiers in it, and StringFromID turns those back into the names
    // from the controller's own table.
    const kolvex::animation::ControllerConstant* constant = controller->GetControllerConstant();
    ASSERT_NE(constant, nullptr);
    const kolvex::animation::StateMachineConstant& machine = *constant->m_StateMachineArray[0];
    ASSERT_EQ(machine.m_StateConstantArray.size(), 2u);
    EXPECT_EQ(machine.m_DefaultState, 0u);
    EXPECT_EQ(controller->StringFromID(machine.m_StateConstantArray[0]->m_NameID), "Idle");
    EXPECT_EQ(controller->StringFromID(machine.m_StateConstantArray[1]->m_NameID), "Bend");
    // Idle has the one way out, and Bend has none. The transition has no exit time, so it waits
    // for its condition alone and not for the end of the Idle clip.
    ASSERT_EQ(machine.m_StateConstantArray[0]->m_TransitionConstantArray.size(), 1u);
    EXPECT_EQ(machine.m_StateConstantArray[1]->m_TransitionConstantArray.size(), 0u) << "the bend holds";
    const kolvex::animation::TransitionConstant& toBend = *machine.m_StateConstantArray[0]->m_TransitionConstantArray[0];
    EXPECT_EQ(toBend.m_DestinationState, 1u);
    EXPECT_FALSE(toBend.m_HasExitTime);
    ASSERT_EQ(toBend.m_ConditionConstantArray.size(), 1u);
    const kolvex::animation::ConditionConstant& condition = *toBend.m_ConditionConstantArray[0];
    EXPECT_EQ(condition.m_ConditionMode, uint32_t(kolvex::animation::ConditionMode::Greater));
    EXPECT_EQ(controller->StringFromID(condition.m_EventID), "Bend");
    EXPECT_FLOAT_EQ(condition.m_EventThreshold, 0.5f);
    ASSERT_EQ(constant->m_Values->m_ValueArray.size(), 1u);
    // The condition finds its parameter by identifier, so the controller's only value must carry
    // the same one. It is a float, which the comparison "greater than 0.5" needs.
    EXPECT_EQ(constant->m_Values->m_ValueArray[0].m_ID, condition.m_EventID);
    EXPECT_EQ(constant->m_Values->m_ValueArray[0].m_Type, uint32_t(kolvex::animation::kFloatType));
    EXPECT_EQ(log.CountOfType(kLogTypeError), 0) << log.ConsoleText();
    FileSystem::SetCurrentDirectory("");
}

// The camera's tone: a 16-bit mono WAV in the data folder, read here from its layout, and
// a clip in the shared assets that names it, played on awake by a source beside the
// camera's listener.
TEST_F(BundleWriterTest, TheCameraToneIsAWavFileTheCameraSourcesClipNames)
{
    BundleDescription description;
    std::string error;
    ASSERT_TRUE(ParseBundleDescription("scene = Assets/Main.nuvro\ncamera = Eye\ncamera-tone = 1000 0.01 0.25\n", description, error)) << error;
    ASSERT_TRUE(WriteBundle(description, m_Folder + "/Tone", false, error)) << error;
    const std::string data = DataPath("Tone");
    const Bytes wav = ReadFile(data + "/sharedassets0.resource");
    // 0.01 seconds at 48000 samples a second are 480 samples of 2 bytes each, behind a header of
    // 44 bytes: 1004 in all. The size is asserted because the lines below index into the bytes.
    ASSERT_EQ(wav.size(), 44u + 480u * 2u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    // The fields of the format block, lowest byte first: 1 for PCM, 1 channel, 48000 samples a
    // second (80 BB 00 00), 96000 bytes a second (00 77 01 00), 2 bytes for a sample of all
    // channels, 16 bits.
    EXPECT_EQ(Bytes(wav.begin() + 20, wav.begin() + 36), (Bytes{1, 0, 1, 0, 0x80, 0xBB, 0, 0, 0, 0x77, 1, 0, 2, 0, 16, 0}));
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    // Puts sample i together from its low and high byte behind the header. The value passes
    // through uint16_t to int16_t so that the top bit becomes the sign: the bytes 00 E0 give
    // -8192.
    auto sample = [&](size_t i) { return int16_t(uint16_t(wav[44 + 2 * i] | wav[45 + 2 * i] << 8)); };
    // 1000 Hz at 48 kHz: a quarter period is 12 samples; the peak is a quarter of 32767.
    const struct
    {
        size_t index;
        int16_t value;
    } samples[] = {{0, 0}, {12, 8192}, {24, 0}, {36, -8192}, {479, -1069}};
    for (const auto& c : samples)
        EXPECT_NEAR(sample(c.index), c.value, 1) << c.index;

    InitPersistentManager();
    // References between the files name them relative to the data folder.
    FileSystem::SetCurrentDirectory(data.c_str());
    // Loads the shared assets with the clip first and then the scene whose source refers to it,
    // both of them whole.
    for (const char* file : {"/sharedassets0.assets", "/level0"})
        ASSERT_TRUE(GetPathNamePersistentManager()->LoadFileCompletelyAndIntegrate((data + file).c_str())) << file;
    GameObject* eye = Load<GameObject>(data + "/level0", 3);
    ASSERT_NE(eye, nullptr);
    ASSERT_NE(eye->QueryComponent<AudioListener>(), nullptr);
    AudioSource* source = eye->QueryComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->m_PlayOnAwake);
    AudioClip* clip = source->GetAudioClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip->GetName(), "Tone");
    EXPECT_EQ(clip->m_Resource.m_Source, "sharedassets0.resource");
    EXPECT_EQ(clip->m_Resource.m_Offset, 0u);
    // The clip spans the entire file, header included: offset 0 and 1004 bytes, not just the 960
    // bytes of samples. The reader of the clip therefore gets a complete WAV file to recognise by
    // its header.
    EXPECT_EQ(clip->m_Resource.m_Size, wav.size());
    EXPECT_EQ(clip->m_Frequency, 48000);
    EXPECT_EQ(clip->m_Channels, 1);
    EXPECT_FLOAT_EQ(clip->GetLengthInSeconds(), 0.01f);

    // Without the entry there is neither the file nor a source.
    ASSERT_TRUE(ParseBundleDescription("scene = Assets/Main.nuvro\ncamera = Eye\n", description, error)) << error;
    for (const BundleFile& file : BuildBundleFiles(description))
        EXPECT_NE(file.name, "sharedassets0.resource");
}

// The behaviour's script asset sits beside the managers; the script manager lists it
// and opens the engine's assemblies, then the description's.
// The splash draws with the GUI texture shader, which the shader map names; a bundle
// without the splash holds neither.
class BundleSplashTest : public BundleWriterTest, public ::testing::WithParamInterface<bool>
{
};

// Runs once with the splash and once without it. The flag goes into the description, and the
// player settings, the shader map and the number of objects beside the managers all have to follow
// it.
TEST_P(BundleSplashTest, TheSplashShaderIsFoundByNameWhereTheSplashShows)
{
    const bool show = GetParam();
    BundleDescription description;
    std::string error;
    // The first piece is made a std::string because two plain character pointers cannot be joined
    // with a plus sign.
    ASSERT_TRUE(ParseBundleDescription(std::string("scene = Assets/Main.nuvro\nshow-splash = ") + (show ? "true" : "false") + "\n", description, error)) << error;
    ASSERT_TRUE(WriteBundle(description, m_Folder + "/Splash", false, error)) << error;
    InitPersistentManager();
    const std::string data = DataPath("Splash");
    FileSystem::SetCurrentDirectory(data.c_str());
    const PlayerSettings* player = Load<PlayerSettings>(data + "/globalgamemanagers", kPlayerSettings + 1);
    const ScriptMapper* mapper = Load<ScriptMapper>(data + "/globalgamemanagers", kScriptMapper + 1);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(mapper, nullptr);
    EXPECT_EQ(player->GetSplashScreen().GetShow(), show);
    const Shader* shader = mapper->FindShader("Hidden/Internal-GUITexture");
    // One assertion for both cases: the shader must be found when the splash shows and must be
    // missing when it does not. The block below then runs in the first case only.
    ASSERT_EQ(shader != nullptr, show);
    if (shader != nullptr)
    {
        ASSERT_NE(shader->GetRuntimeShader(), nullptr);
        EXPECT_EQ(shader->GetRuntimeShader()->GetSubShaderCount(), 1);
    }
    std::vector<int64_t> managerAssets;
    GetPathNamePersistentManager()->GetPathIDsOfFile("globalgamemanagers.assets", managerAssets);
    // Preload data, the copy blit's and the blit's five other kinds, the cube copy, blur and
    // blend, the stencil marks, the deferred shading and reflections, the light pre-pass's
    // lights, the depth-normals combine, halo, flare, the two canvas shaders and the video
    // decode shader, and the splash's shader when it is shown.
    EXPECT_EQ(managerAssets.size(), show ? 21u : 20u);
}

// Bool() supplies false and true, so the test above appears twice in the results.
INSTANTIATE_TEST_SUITE_P(ShownAndNot, BundleSplashTest, ::testing::Bool());

TEST_F(BundleWriterTest, TheBehaviourNamesAScriptAssetThatTheScriptManagerLists)
{
    BundleDescription description;
    std::string error;
    ASSERT_TRUE(ParseBundleDescription("scene = Assets/Main.nuvro\nscript-assembly = Tools.dll\nscript-assembly = Game.dll\n"
                                       "behaviour = Probe\nbehaviour-class = Game.Probes.Probe\nbehaviour-assembly = Game.dll\n",
                                       description, error)) << error;
    ASSERT_TRUE(WriteBundle(description, m_Folder + "/Scripts", false, error)) << error;
    InitPersistentManager();
    const std::string data = DataPath("Scripts");
    // References between the bundle's files name them relative to the data folder.
    FileSystem::SetCurrentDirectory(data.c_str());

    // Searches the registered types for the script manager's slot instead of naming it by a
    // constant; the identifier is the slot plus one, as for the other managers. The loop stops at
    // the first match, and when there is none the assertion after it reports that.
    NovaManager* manager = nullptr;
    for (int slot = 0; slot < kGlobalManagerCount && manager == nullptr; ++slot)
        if (GetManagerContext().expectedTypes[slot] == NovaManager::GetTypeStatic())
            manager = Load<NovaManager>(data + "/globalgamemanagers", slot + 1);
    ASSERT_NE(manager, nullptr);
    std::vector<std::string> names;
    for (const core::string& name : manager->GetAssemblyNames())
        names.push_back(name.c_str());
    // The engine's assemblies (its base, the core module flagged as such, and the modules
    // whose script classes the player links), then the description's in its order.
    EXPECT_EQ(names, (std::vector<std::string>{"NuvroEngine.dll", "NuvroEngine.CoreModule.dll", "NuvroEngine.AIModule.dll", "NuvroEngine.AnimationModule.dll", "NuvroEngine.AudioModule.dll",
                                               "NuvroEngine.DirectorModule.dll", "NuvroEngine.GameCenterModule.dll", "NuvroEngine.IMGUIModule.dll",
                                               "NuvroEngine.ImageConversionModule.dll", "NuvroEngine.InputModule.dll", "NuvroEngine.JSONSerializeModule.dll",
                                               "NuvroEngine.NetworkingModule.dll", "NuvroEngine.NuvroAnalyticsModule.dll", "NuvroEngine.NuvroWebRequestModule.dll",
                                               "NuvroEngine.NuvroWebRequestWWWModule.dll", "NuvroEngine.ParticleSystemModule.dll", "NuvroEngine.PhysicsModule.dll",
                                               "NuvroEngine.Physics2DModule.dll", "NuvroEngine.TerrainModule.dll", "NuvroEngine.TextCoreModule.dll",
                                               "NuvroEngine.TextRenderingModule.dll", "NuvroEngine.TilemapModule.dll", "NuvroEngine.UIModule.dll",
                                               "NuvroEngine.UIElementsModule.dll", "NuvroEngine.VFXModule.dll", "NuvroEngine.VRModule.dll",
                                               "NuvroEngine.VideoModule.dll", "NuvroEngine.XRModule.dll", "Tools.dll", "Game.dll"}));
    // One type number stands beside each name. All are 0 except the one at index 1,
    // NuvroEngine.CoreModule.dll, which is 2; both of the description's assemblies are 0 too.
    std::vector<int32_t> expectedTypes(names.size(), 0);
    expectedTypes[1] = 2;
    EXPECT_EQ(std::vector<int32_t>(manager->GetAssemblyTypes().begin(), manager->GetAssemblyTypes().end()), expectedTypes);
    ASSERT_EQ(manager->GetScripts().size(), 1u);
    Object* listed = manager->GetScripts()[0].Get();
    ASSERT_NE(listed, nullptr);
    ASSERT_TRUE(listed->Is<NovaScript>());
    const NovaScript& script = static_cast<const NovaScript&>(*listed);
    // The class entry Game.Probes.Probe is split at its last dot: Probe is the class and
    // Game.Probes the namespace. The runtime looks the two up separately, so a full name stored as
    // the class would not be found.
    EXPECT_STREQ(script.GetScriptClassName().c_str(), "Probe");
    EXPECT_STREQ(script.GetNamespace().c_str(), "Game.Probes");
    EXPECT_STREQ(script.GetAssemblyName().c_str(), "Game.dll");
    EXPECT_EQ(script.GetExecutionOrder(), 0);
    std::vector<int64_t> managerAssets;
    GetPathNamePersistentManager()->GetPathIDsOfFile("globalgamemanagers.assets", managerAssets);
    // Preload data, script, the splash's shader, the copy blit's and the blit's five other
    // kinds, the cube copy, blur and blend, the stencil marks, the deferred shading and
    // reflections, the light pre-pass's lights, the depth-normals combine, halo, flare, the
    // two canvas shaders and the video decode shader.
    EXPECT_EQ(managerAssets, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}));

    // Game object, Transform, behaviour.
    ASSERT_TRUE(GetPathNamePersistentManager()->LoadFileCompletelyAndIntegrate((data + "/level0").c_str()));
    GameObject* probe = Load<GameObject>(data + "/level0", 3);
    ASSERT_NE(probe, nullptr);
    EXPECT_STREQ(probe->GetName(), "Probe");
    NovaBehaviour* behaviour = Load<NovaBehaviour>(data + "/level0", 5);
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(behaviour->GetGameObject(), probe);
    // The behaviour lies in level0 and the script beside the managers. Equal instance identifiers
    // show that the reference across the two files ends at the very object the script manager
    // lists, and not at a second copy.
    EXPECT_EQ(behaviour->GetManagedReference().GetScriptID(), script.GetInstanceID());
    FileSystem::SetCurrentDirectory("");
}

// Kept outside the test because the invoker is a plain function pointer and cannot carry any state
// of its own. The contents outlast a test, so the vector is cleared before it is used.
std::vector<std::string> s_RunOnLoadCalls;
// Writes a call as one string, "assembly namespace|class.method". The bar keeps an empty namespace
// visible: Loose.Run of Boot.dll becomes "Boot.dll |Loose.Run". The names are joined as C strings
// and must not be null.
void NoteRunOnLoadCall(const char* assembly, const char* nameSpace, const char* className, const char* methodName)
{
    s_RunOnLoadCalls.push_back(std::string(assembly) + " " + nameSpace + "|" + className + "." + methodName);
}

// The run-on-load methods come back as the player's after-load list, in the description's
// order, with nothing to run before the scene loads.
TEST_F(BundleWriterTest, RunOnLoadMethodsRunAfterTheSceneLoadsInTheirOrder)
{
    BundleDescription description;
    std::string error;
    // The last part of a name is the method, the one before it the class, and what is left the
    // namespace, which may be empty as in Loose.Run. The two assemblies take turns, so grouping
    // the calls by assembly would break the expected order.
    ASSERT_TRUE(ParseBundleDescription("scene = Assets/Main.nuvro\nscript-assembly = Game.Toolkits.dll\nscript-assembly = Boot.dll\n"
                                       "run-on-load = Boot.dll Game.Boot.First\n"
                                       "run-on-load = Game.Toolkits.dll GameToolkits.ToolkitStartup.StartToolkits\n"
                                       "run-on-load = Boot.dll Game.Boot.Last\n"
                                       "run-on-load = Boot.dll Loose.Run\n",
                                       description, error)) << error;
    ASSERT_TRUE(WriteBundle(description, m_Folder + "/RunOnLoad", false, error)) << error;
    InitPersistentManager();
    const RuntimeInitializeOnLoadManager* manager =
        Load<RuntimeInitializeOnLoadManager>(DataPath("RunOnLoad") + "/globalgamemanagers", kRuntimeInitializeOnLoadManager + 1);
    ASSERT_NE(manager, nullptr);

    // The recording function takes the place of the real call into the script runtime, so the
    // named classes need not exist. It is taken out again right after the second run, as the
    // invoker is global.
    SetRunOnLoadMethodInvoker(&NoteRunOnLoadCall);
    s_RunOnLoadCalls.clear();
    RunRuntimeInitializeOnLoadMethods(*manager, kRunOnLoadBeforeSceneLoad);
    EXPECT_TRUE(s_RunOnLoadCalls.empty());
    RunRuntimeInitializeOnLoadMethods(*manager, kRunOnLoadAfterSceneLoad);
    SetRunOnLoadMethodInvoker(nullptr);
    EXPECT_EQ(s_RunOnLoadCalls, (std::vector<std::string>{"Boot.dll Game|Boot.First", "Game.Toolkits.dll GameToolkits|ToolkitStartup.StartToolkits",
                                                          "Boot.dll Game|Boot.Last", "Boot.dll |Loose.Run"}));
    // Each assembly and namespace is listed once.
    EXPECT_EQ(manager->m_AssemblyNames.size(), 2u);
    EXPECT_EQ(manager->m_NamespaceNames.size(), 3u);
}

// The game's content is checked whole before anything is written: a manifest that lacks
// what an area reads or holds what none reads, an asset of a class whose assembly the
// bundle does not list, a material on a shader the bundle does not hold, and scenes of a
// name taken or that is no name, each give their error and leave no bundle.
TEST_F(BundleWriterTest, GameContentErrorsAreNamedAndNoBundleIsWritten)
{
    const std::string manifest = "core.title-marker = Gold\ncore.title-tag = tag_gold\ncore.fallback-title-tag = tag_plain\n"
                                 "localization.table = Common\nlocalization.table = Menu\nlocalization.language = EN\n"
                                 "localization.malformed-language = DE\nlocalization.malformed-table = <table>\n"
                                 "localization.text = EN Common title_name Figure Battle\n";
    // Lists the assembly of the content's classes. The case that checks the missing assembly
    // leaves it out and keeps the manifest unchanged.
    const std::string assemblies = "script-assembly = Game.Core.dll\n";
    // Each case joins a manifest, the assembly lines and the messages that must come. Several
    // cases hold two or three mistakes at once, which shows that the check collects them all and
    // does not stop at the first one. A second title marker, for example, makes 2 markers against
    // 1 tag.
    const struct
    {
        std::string manifest;
        std::string assemblies;
        std::vector<std::string> errors;
    } cases[] = {
        {manifest + "core.colour = red\n", assemblies, {"line 10: no content area reads core.colour"}},
        {manifest + "core.title-marker = Silver\n", assemblies, {"the manifest gives 2 core.title-marker and 1 core.title-tag; each marker needs its tag"}},
        {manifest + "core.knockout-battery-count = -1\ncore.swap-empties-meter = yes\n", assemblies,
         {"core.knockout-battery-count \"-1\" is no count of 0 or more", "core.swap-empties-meter \"yes\" is neither 1 nor 0"}},
        {manifest + "core.knockout-battery-count = 3 batteries\n", assemblies, {"core.knockout-battery-count \"3 batteries\" is no count of 0 or more"}},
        {manifest + "localization.text = XX Common key text\nlocalization.text = EN Other key text\nlocalization.text = EN Common\n", assemblies,
         {"the manifest's localization.text XX is no language code", "the manifest's localization.text 'EN Other key text' names no localization.table",
          "the manifest's localization.text 'EN Common' is not CODE table key text"}},
        {"localization.table = Common\n", assemblies, {"the manifest has no core.title-marker", "the manifest has no localization.language"}},
        {manifest, "", {"the asset Config/GameSettings is of the class Game.Core.GameSettings of Game.Core.dll, which is no script-assembly"}},
        {manifest + "battle-popup.material-shader = Nuvro/Missing\nbattle-popup.material = Words 1 1 1 1\n", assemblies,
         {"the material Battle/PopupMaterials/Words draws with the shader Nuvro/Missing, which the bundle does not hold"}},
        {manifest + "frontend.target-scene = loading\nfrontend.target-scene = Main\nfrontend.target-scene = Maps/Harbour\n", assemblies,
         {"two scenes are named loading", "the scene Main is the description's Assets/Main.nuvro", "'Maps/Harbour' is no scene name"}},
    };
    for (const auto& c : cases)
    {
        // Written anew for each case; truncating removes the previous manifest, and the temporary
        // stream closes at the end of the statement, before the description is parsed.
        std::ofstream(m_Folder + "/Manifest.txt", std::ios::trunc) << c.manifest;
        BundleDescription description;
        std::string error;
        // Parsing has to succeed in every case. The mistakes are in the content manifest, which is
        // judged when the bundle is built, so the errors are expected from WriteBundle.
        ASSERT_TRUE(ParseBundleDescription("scene = Assets/Main.nuvro\n" + c.assemblies + "game-content = Manifest.txt\n", description, error, m_Folder))
            << error;
        EXPECT_FALSE(WriteBundle(description, m_Folder + "/Content", false, error)) << c.manifest;
        // Looks for each message as a part of the text, because the errors come together, one a
        // line, and there may be others among them. The manifest with only a localization table
        // lacks more entries than the two that are checked.
        for (const std::string& expected : c.errors)
            EXPECT_NE(error.find(expected), std::string::npos) << expected << "\nin:\n" << error;
        EXPECT_FALSE(std::filesystem::exists(m_Folder + "/Content")) << c.manifest;
    }
}

// Every shader of the bundle is found through the script mapper by its name: the cube's,
// the splash's and the engine's error, clear, copy blit and video decode shaders, each
// from the file it is in.
TEST_F(BundleWriterTest, EveryShaderOfTheBundleIsFoundByName)
{
    // One source file serves two shaders, the cube's and one named by the description alone. They
    // remain two entries in the mapper because their names differ.
    std::ofstream(m_Folder + "/Cube.glsl") << "#ifdef VERTEX\n#endif\n#ifdef FRAGMENT\n#endif\n";
    BundleDescription description;
    std::string error;
    ASSERT_TRUE(ParseBundleDescription("scene = Assets/Main.nuvro\ncube = Box\ncube-shader = Test/Unlit\ncube-shader-source = Cube.glsl\n"
                                       "shader = Test/Own\nshader-source = Cube.glsl\n",
                                       description, error, m_Folder))
        << error;
    ASSERT_TRUE(WriteBundle(description, m_Folder + "/Shaders", false, error)) << error;
    InitPersistentManager();
    const std::string data = DataPath("Shaders");
    FileSystem::SetCurrentDirectory(data.c_str());
    // The error and clear shaders are kept in the built-in resources, outside the files of the
    // data folder's own assets. Without the remap the mapper's references to them would lead to
    // the engine's default path and not to this bundle.
    GetPathNamePersistentManager()->SetPathRemap(kDefaultResourcesPath, (data + "/nuvro default resources").c_str());
    const ScriptMapper* mapper = Load<ScriptMapper>(data + "/globalgamemanagers", kScriptMapper + 1);
    ASSERT_NE(mapper, nullptr);
    for (const char* name : {"Test/Unlit", "Test/Own", "Hidden/Internal-GUITexture", "Hidden/InternalErrorShader", "Hidden/InternalClear",
                             "GUI/Text Shader", "Hidden/BlitCopy", "Hidden/Internal-Halo", "Hidden/Internal-Flare", "UI/Default", "UI/DefaultETC1",
                             "Hidden/VideoDecode", "Hidden/BlitCopyDepth", "Hidden/ConvertTexture", "Hidden/BlitToDepth", "Hidden/VR/BlitTexArraySlice",
                             "Hidden/VR/BlitTexArraySliceToDepth", "Hidden/BlitToDepth_MSAA", "Hidden/VR/BlitTexArraySliceToDepth_MSAA",
                             "Hidden/CubeCopy", "Hidden/CubeBlur", "Hidden/CubeBlend", "Hidden/Internal-StencilWrite", "Hidden/Internal-DeferredShading",
                             "Hidden/Internal-DeferredReflections", "Hidden/Internal-PrePassLighting", "Hidden/Internal-CombineDepthNormals"})
    {
        const Shader* shader = mapper->FindShader(name);
        ASSERT_NE(shader, nullptr) << name;
        // Compares the shader's own name with the one it was asked for, so a mapper entry that
        // leads to the wrong object is caught even though something was found.
        EXPECT_STREQ(shader->GetName(), name);
    }
    // The list above has 27 names, so the mapper holds those and no others. A shader added to
    // every bundle has to be added to the list and counted here.
    EXPECT_EQ(mapper->GetObjectToName().size(), 27u);
    // The graphics settings name the halo and flare shaders the lights draw with, the
    // deferred shading and reflections shaders of cameras on the deferred path and the
    // light shader of the light pre-pass.
    GraphicsSettings* settings = Load<GraphicsSettings>(data + "/globalgamemanagers", kGraphicsSettings + 1);
    ASSERT_NE(settings, nullptr);
    // The instance identifiers are compared, so the setting and the mapper have to mean the same
    // object. The names were found in the loop above, which is why the result can be followed here
    // without another check.
    EXPECT_EQ(settings->GetBuiltinShaderSettings(kBuiltinShaderLightHalo).m_Shader.GetInstanceID(), mapper->FindShader("Hidden/Internal-Halo")->GetInstanceID());
    EXPECT_EQ(settings->GetBuiltinShaderSettings(kBuiltinShaderLensFlare).m_Shader.GetInstanceID(), mapper->FindShader("Hidden/Internal-Flare")->GetInstanceID());
    EXPECT_EQ(settings->GetBuiltinShaderSettings(kBuiltinShaderDeferredShading).m_Shader.GetInstanceID(),
              mapper->FindShader("Hidden/Internal-DeferredShading")->GetInstanceID());
    EXPECT_EQ(settings->GetBuiltinShaderSettings(kBuiltinShaderDeferredReflections).m_Shader.GetInstanceID(),
              mapper->FindShader("Hidden/Internal-DeferredReflections")->GetInstanceID());
    EXPECT_EQ(settings->GetBuiltinShaderSettings(kBuiltinShaderLegacyDeferred).m_Shader.GetInstanceID(),
              mapper->FindShader("Hidden/Internal-PrePassLighting")->GetInstanceID());
    FileSystem::SetCurrentDirectory("");
}

// The rich-text package's shaders come with its assembly: a bundle whose scripts include it
// maps the distance-field, bitmap and sprite shaders by the names the package finds them
// by, each one pass whose depth comparison, culling and stencil follow the material's
// properties, and a material on each holds the properties the package reads; a bundle
// without the assembly holds none of them.
class BundleRichTextShadersTest : public BundleWriterTest, public ::testing::WithParamInterface<bool>
{
};

// Runs with and without the package's assembly in the description. Naming the assembly is the only
// difference between the two; no entry asks for the shaders themselves.
TEST_P(BundleRichTextShadersTest, TheRichTextShadersComeWithThePackagesAssembly)
{
    const bool withPackage = GetParam();
    BundleDescription description;
    std::string error;
    const std::string text = std::string("scene = Assets/Main.nuvro\n") + (withPackage ? "script-assembly = Nuvro.RichText.dll\n" : "");
    ASSERT_TRUE(ParseBundleDescription(text, description, error)) << error;
    ASSERT_TRUE(WriteBundle(description, m_Folder + "/RichText", false, error)) << error;
    m_Device.SetRenderer(kGfxRendererOpenGLES3x);
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.gpuProgramTypes[0] = 4;
    caps.gpuProgramTypeCount = 1;
    InitPersistentManager();
    const std::string data = DataPath("RichText");
    FileSystem::SetCurrentDirectory(data.c_str());
    GetPathNamePersistentManager()->SetPathRemap(kDefaultResourcesPath, (data + "/nuvro default resources").c_str());
    const ScriptMapper* mapper = Load<ScriptMapper>(data + "/globalgamemanagers", kScriptMapper + 1);
    ASSERT_NE(mapper, nullptr);
    // The names come from the package's own constants, so the bundle and the code that looks the
    // shaders up cannot drift apart. The distance-field shader has the longest list, since it also
    // draws outlines and softened edges; the three share the texture, clip rectangle and stencil
    // properties.
    const struct
    {
        const char* name;
        std::vector<const char*> properties;
    } shaders[] = {
        {RichText::RichShaderUtilities::kDistanceFieldShaderName,
         {"_MainTex", "_FaceColor", "_FaceDilate", "_OutlineColor", "_OutlineWidth", "_OutlineSoftness", "_DistanceFieldScale", "_AtlasWidth",
          "_AtlasHeight", "_RegularWeight", "_BoldWeight", "_ScaleRatioA", "_PerspectiveFilter", "_ClipRect", "_MaskSoftnessX", "_MaskSoftnessY",
          "_ZTestMode", "_CullMode", "_Stencil", "_StencilComp", "_StencilOp", "_StencilReadMask", "_StencilWriteMask", "_ColorMask"}},
        {RichText::RichShaderUtilities::kBitmapShaderName, {"_MainTex", "_FaceColor", "_AtlasWidth", "_AtlasHeight", "_ClipRect", "_Stencil"}},
        {RichText::RichShaderUtilities::kSpriteShaderName, {"_MainTex", "_Color", "_ClipRect", "_Stencil"}},
    };
    for (const auto& [name, properties] : shaders)
    {
        Shader* shader = mapper->FindShader(name);
        // Without the package the lookup has to give null, and the remaining checks are skipped
        // for that shader.
        if (!withPackage)
        {
            EXPECT_EQ(shader, nullptr) << name;
            continue;
        }
        ASSERT_NE(shader, nullptr) << name;
        EXPECT_TRUE(shader->IsSupported()) << name;
        const RuntimeShader* runtime = shader->GetRuntimeShader();
        ASSERT_NE(runtime, nullptr) << name;
        ASSERT_EQ(runtime->GetSubShaderCount(), 1) << name;
        ASSERT_EQ(runtime->GetSubShader(0).GetPassCount(), 1) << name;
        const auto& state = runtime->GetSubShader(0).GetPass(0).m_State;
        // Depth test, culling and stencil are tied to material properties by name. A fixed value
        // here would ignore what the package sets on a material, such as the stencil numbers used
        // for masking.
        EXPECT_EQ(state.zTest.name, GetPropertyNameID(RichText::RichShaderUtilities::kDepthTestPropertyName)) << name;
        EXPECT_EQ(state.culling.name, GetPropertyNameID(RichText::RichShaderUtilities::kCullModePropertyName)) << name;
        EXPECT_EQ(state.stencilRef.name, GetPropertyNameID("_Stencil")) << name;
        EXPECT_EQ(state.stencilOp.comp.name, GetPropertyNameID("_StencilComp")) << name;
        // The material is made here and belongs to no file of the bundle, so the test destroys it
        // itself at the end of the round. HasProperty answers from the shader's declared
        // properties, as nothing has been set on the material.
        Material* material = Material::CreateMaterial(shader, 0);
        ASSERT_NE(material, nullptr) << name;
        for (const char* property : properties)
            EXPECT_TRUE(material->HasProperty(GetPropertyNameID(property))) << name << ": " << property;
        Object::DestroyPersistentAware(material);
    }
    FileSystem::SetCurrentDirectory("");
    ResetGraphicsCaps();
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutThePackage, BundleRichTextShadersTest, ::testing::Bool());

// The primitive meshes stand where the built-in resource table looks for them: each
// loads through the table by its name as a mesh of the primitive's size.
TEST_F(BundleWriterTest, ThePrimitiveMeshesAreFoundAmongTheBuiltinResources)
{
    ASSERT_NO_FATAL_FAILURE(RegisterTheResourcesOfAWrittenBundle());
    // The extents are half sizes. The sphere, cube and quad measure one unit, the capsule and
    // cylinder are two units high, and the plane is ten units wide. Plane and quad are flat, the
    // plane along y and the quad along z, so those extents are 0.
    const struct
    {
        const char* resource;
        const char* name;
        Vector3f extent;
    } cases[] = {
        {"New-Sphere.fbx", "Sphere", {0.5f, 0.5f, 0.5f}}, {"New-Capsule.fbx", "Capsule", {0.5f, 1.0f, 0.5f}},
        {"New-Cylinder.fbx", "Cylinder", {0.5f, 1.0f, 0.5f}}, {"Cube.fbx", "Cube", {0.5f, 0.5f, 0.5f}},
        {"New-Plane.fbx", "Plane", {5.0f, 0.0f, 5.0f}},       {"Quad.fbx", "Quad", {0.5f, 0.5f, 0.0f}},
    };
    LogCapture log;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.resource);
        // The lookup uses the resource's file name, which differs from the name of the mesh:
        // "New-Sphere.fbx" gives the mesh "Sphere". Both are checked, as scripts see the second
        // one.
        Mesh* mesh = GetBuiltinResourceRegistry().GetResource<Mesh>(c.resource);
        ASSERT_NE(mesh, nullptr);
        EXPECT_STREQ(mesh->GetName(), c.name);
        EXPECT_EQ(mesh->GetAvailableChannels(), 1u << kShaderChannelVertex | 1u << kShaderChannelNormal | 1u << kShaderChannelTexCoord0);
        ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
        // The bounding box alone could be right for a mesh without triangles, so there must be
        // indices as well.
        EXPECT_GT(mesh->GetSubMesh(0).indexCount, 0u);
        const Vector3f extent = mesh->GetLocalAABB().m_Extent;
        EXPECT_NEAR(extent.x, c.extent.x, 1e-5f);
        EXPECT_NEAR(extent.y, c.extent.y, 1e-5f);
        EXPECT_NEAR(extent.z, c.extent.z, 1e-5f);
    }
    EXPECT_EQ(log.CountOfType(kLogTypeError), 0) << log.ConsoleText();
    ReleaseTheBuiltinResources();
}

// The default spot cookie stands where the render settings look for it: a 64 x 64 soft
// disc, full out to three quarters of its radius, dark past its edge and in the corners,
// bilinear and clamped.
TEST_F(BundleWriterTest, TheDefaultSpotCookieIsASoftDiscAmongTheBuiltinResources)
{
    ASSERT_NO_FATAL_FAILURE(RegisterTheResourcesOfAWrittenBundle());
    LogCapture log;
    // Asked for by resource name and type, the way the engine does it, and not by the identifier
    // in the file.
    Texture2D* cookie = GetBuiltinResourceRegistry().GetResource<Texture2D>("Soft.psd");
    ASSERT_NE(cookie, nullptr);
    const int size = cookie->GetDataWidth();
    ASSERT_EQ(size, 64);
    EXPECT_EQ(cookie->GetSettings().m_FilterMode, kTexFilterBilinear);
    EXPECT_EQ(cookie->GetWrapMode(), kTexWrapClamp);
    // Texels by their distance r from the centre (1 at the disc's edge): full out to
    // r = 3/4, then (1 - r) * 4.
    const struct
    {
        int x, y;
        float alpha;
    } cases[] = {
        {32, 32, 1.0f},    // r = 0.016
        {54, 32, 1.0f},    // r = 0.703
        {60, 32, 0.437f},  // r = 0.891
        {63, 32, 0.062f},  // r = 0.984
        {0, 0, 0.0f},      // a corner, past the edge
    };
    for (const auto& c : cases)
    {
        const ColorRGBAf texel = cookie->GetPixel(0, c.x, c.y);
        // A tolerance of 0.01 is wider than one step of an 8-bit texel (1 / 255), so storing the
        // value in a byte does not fail the check, while the steps of the falloff are still told
        // apart.
        EXPECT_NEAR(texel.a, c.alpha, 0.01f) << c.x << " " << c.y;
        EXPECT_FLOAT_EQ(texel.r, texel.a);
    }
    EXPECT_EQ(log.CountOfType(kLogTypeError), 0) << log.ConsoleText();
    ReleaseTheBuiltinResources();
}

// The built-in default font stands where the resource table looks for it: a dynamic font
// over DejaVu Sans with its atlas and its material of the text shader, and a text asked
// for without a font of its own is laid out with it, glyph by glyph from the atlas.
TEST_F(BundleWriterTest, TextWithoutAFontOfItsOwnIsLaidOutWithTheBuiltinFont)
{
    ASSERT_NO_FATAL_FAILURE(RegisterTheResourcesOfAWrittenBundle());
    LogCapture log;
    // The default font is remembered once it has been looked up. Clearing it makes the next call
    // search the resources that were just registered, instead of returning a font from an earlier
    // test.
    TextRendering::SetBuiltinDefaultFont(nullptr);
    TextRendering::Font* font = TextRendering::GetBuiltinDefaultFont();
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_FALSE(font->GetFontData().empty());
    EXPECT_EQ(font->GetFaceSource().names.front(), "DejaVu Sans");
    // Font, atlas and material share the name "Arial.ttf" in the table, and the type asked for
    // decides which of them comes back. The pointers are then compared with the font's own
    // references, so the four objects must be linked to each other and not merely be present.
    Texture2D* atlas = GetBuiltinResourceRegistry().GetResource<Texture2D>("Arial.ttf");
    Material* material = GetBuiltinResourceRegistry().GetResource<Material>("Arial.ttf");
    ASSERT_NE(atlas, nullptr);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(font->GetTexture(), atlas);
    EXPECT_EQ(font->m_DefaultMaterial.Get(), material);
    ASSERT_NE(material->GetShader(), nullptr);
    EXPECT_STREQ(material->GetShader()->GetName(), "GUI/Text Shader");
    EXPECT_EQ(material->GetShader(), GetBuiltinResourceRegistry().GetResource<Shader>("Font.shader"));
    EXPECT_EQ(material->GetTexture(GetPropertyNameID("_MainTex")), atlas->GetInstanceID());

    // UTF-16 units without a closing zero, so the request needs the length of 5. The request holds
    // a pointer to this array, which therefore has to stay alive while the text is laid out.
    const uint16_t text[] = {'H', 'i', ' ', 'A', 'V'};
    TextRendering::TextGenerationRequest request;
    request.text = text;
    request.length = 5;
    // The request names no font, which is the case under test: the entry has to report the
    // built-in font as the one it used.
    TextRendering::TextGenerationCacheEntry* entry = TextRendering::GetTextGenerator(request);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->fontInstanceID, font->GetInstanceID());
    // Four visible glyphs (the space draws nothing), each with its own place in the atlas.
    ASSERT_EQ(entry->GetQuadCount(), 4);
    EXPECT_GT(entry->textRect.width, 0.0f);
    EXPECT_GT(entry->textRect.height, 0.0f);
    // The atlas is looked at after the layout, because a dynamic font draws glyphs into it only
    // when a text asks for them.
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_GT(atlas->GetDataWidth(), 1);
    for (uint16_t code : {uint16_t('H'), uint16_t('i'), uint16_t('A'), uint16_t('V')})
        EXPECT_GT(font->GetCharacterAdvance(code, 0, 0), 0.0f) << char(code);
    EXPECT_EQ(log.CountOfType(kLogTypeError), 0) << log.ConsoleText();
    // The cached layouts and the remembered default font refer to objects that the registry is
    // about to destroy, so both are dropped before the resources are released.
    TextRendering::ClearTextGenerationCache();
    TextRendering::SetBuiltinDefaultFont(nullptr);
    ReleaseTheBuiltinResources();
}

// A primitive made from scripts gets its built-in mesh from the written resources and the
// default material (the error shader's, as the bundle has no "Standard" shader).
TEST_F(BundleWriterTest, APrimitiveGetsItsBuiltinMeshAndTheDefaultMaterial)
{
    ASSERT_NO_FATAL_FAILURE(RegisterTheResourcesOfAWrittenBundle());
    // Indexed by the primitive type, so the order must be that of the enumeration from
    // kPrimitiveSphere to kPrimitiveQuad. It is the same order in which the meshes are written.
    const char* const meshes[] = {"Sphere", "Capsule", "Cylinder", "Cube", "Plane", "Quad"};
    std::vector<GameObject*> made;
    for (int type = kPrimitiveSphere; type <= kPrimitiveQuad; ++type)
    {
        SCOPED_TRACE(meshes[type]);
        GameObject* primitive = CreatePrimitive(type);
        ASSERT_NE(primitive, nullptr);
        // Collected so that all of them exist side by side until the end; the material check then
        // also shows that they share one default material instead of having one each.
        made.push_back(primitive);
        const Mesh* mesh = primitive->QueryComponent<MeshFilter>()->GetSharedMesh().Get();
        ASSERT_NE(mesh, nullptr);
        EXPECT_STREQ(mesh->GetName(), meshes[type]);
        const MeshRenderer* renderer = primitive->QueryComponent<MeshRenderer>();
        ASSERT_EQ(renderer->GetMaterialCount(), 1u);
        const Material* material = PPtr<Material>(renderer->GetMaterialID(0)).Get();
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material, Material::GetDefaultMaterial());
        EXPECT_STREQ(material->GetShader()->GetName(), "Hidden/InternalErrorShader");
    }
    // The game objects go before the built-in resources, since their filters and renderers still
    // refer to the meshes and the material that are released next.
    for (GameObject* primitive : made)
        DestroyObjectImmediate(primitive, true);
    ReleaseTheBuiltinResources();
}

// Turns a binary property list into the list of its orientation names. A missing key, a value of
// the wrong kind or an entry that is no string gives a text in brackets in place of an error, so
// the comparison in the test prints what was wrong.
std::vector<std::string> InfoOrientations(const std::vector<uint8_t>& bytes)
{
    PropertyListDictionary info;
    std::string error;
    EXPECT_TRUE(ParsePropertyListDictionary(reinterpret_cast<const char*>(bytes.data()), bytes.size(), info, error)) << error;
    std::vector<std::string> listed;
    // Checked with count() first, because operator[] would add an empty entry for a missing key,
    // and the call through it below would follow a null pointer.
    if (info.count("UISupportedInterfaceOrientations") == 0)
        return {"(none)"};
    // CopyNode hands over a copy that belongs to this function and is released with plist_free
    // once its strings have been read.
    plist_t array = static_cast<plist_t>(info["UISupportedInterfaceOrientations"]->CopyNode());
    if (array == nullptr || plist_get_node_type(array) != PLIST_ARRAY)
        return {"(not an array)"};
    for (uint32_t i = 0; i < plist_array_get_size(array); ++i)
    {
        uint64_t length = 0;
        // The text still belongs to the node and ends with it, so it is copied into a std::string
        // before the array is freed. The length comes back separately, and the pointer is null for
        // a node that is not a string.
        const char* text = plist_get_string_ptr(plist_array_get_item(array, i), &length);
        listed.emplace_back(text != nullptr ? std::string(text, size_t(length)) : std::string("(not a string)"));
    }
    plist_free(array);
    return listed;
}

// The Info file lists the interface orientations the player settings allow: the one they
// start in, or those auto-rotation turns to; the written bundle's settings rotate to all.
TEST_F(BundleWriterTest, TheInfoFileListsTheOrientationsOfThePlayerSettings)
{
    const std::string portrait = "UIInterfaceOrientationPortrait", upsideDown = "UIInterfaceOrientationPortraitUpsideDown";
    const std::string left = "UIInterfaceOrientationLandscapeLeft", right = "UIInterfaceOrientationLandscapeRight";
    // Start value 4 is auto-rotation, and only there do the four flags count: the rows for 0 and 1
    // allow everything and still list a single orientation, while those for 2 and 3 allow nothing
    // and list one too. The result has a fixed order with landscape left before right, although
    // the flags are given with right first.
    const struct
    {
        int start;
        bool allowed[4]; // portrait, upside down, landscape right, landscape left
        std::vector<std::string> listed;
    } cases[] = {
        {4, {true, true, true, true}, {portrait, upsideDown, left, right}},
        {4, {false, false, true, true}, {left, right}},
        {4, {true, false, false, false}, {portrait}},
        {0, {true, true, true, true}, {portrait}},
        {1, {true, true, true, true}, {upsideDown}},
        // The device turned to its right shows the interface turned to its left.
        {2, {false, false, false, false}, {left}},
        {3, {false, false, false, false}, {right}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.start);
        // Settings are made afresh for every case, so no flag is left over from the one before.
        // The comparison is an EXPECT and not an ASSERT, so that the object is destroyed even when
        // a case fails.
        PlayerSettings* settings = NewObject<PlayerSettings>();
        settings->m_DefaultScreenOrientation = c.start;
        settings->m_AllowedAutorotateToPortrait = c.allowed[0];
        settings->m_AllowedAutorotateToPortraitUpsideDown = c.allowed[1];
        settings->m_AllowedAutorotateToLandscapeRight = c.allowed[2];
        settings->m_AllowedAutorotateToLandscapeLeft = c.allowed[3];
        EXPECT_EQ(InfoOrientations(BuildInfoFile(*settings)), c.listed);
        Object::DestroyPersistentAware(settings);
    }

    std::string error;
    ASSERT_TRUE(WriteBundle(TestDescription(), m_Folder + "/Game", false, error)) << error;
    const Bytes info = ReadFile(m_Folder + "/Game/Info.plist");
    // The description starts the player in landscape left, the interface's landscape right.
    EXPECT_EQ(InfoOrientations(info), std::vector<std::string>{right});
}

// Bytes checked against the file layout itself, not against the reader.
TEST_F(BundleWriterTest, FilesFollowTheSerializedLayout)
{
    // Uses the files in memory, which are the same as the loose ones on disk, and so needs neither
    // a written bundle nor the persistent manager.
    const std::vector<BundleFile> files = BuildBundleFiles(TestDescription());
    std::vector<std::string> names;
    for (const BundleFile& file : files)
        names.push_back(file.name);
    // Positions count here: index 1 is globalgamemanagers and index 2 its assets file, and both
    // are picked by number below.
    EXPECT_EQ(names, (std::vector<std::string>{"boot.config", "globalgamemanagers", "globalgamemanagers.assets", "level0",
                                               "sharedassets0.assets", "nuvro default resources"}));

    // Header: metadata size, file size, version 17, data offset (big-endian), then
    // little-endian data, then the engine version, the target platform and type trees on.
    const Bytes& assets = files[2].bytes;
    // Makes the fixed offsets below valid to read: the header takes 20 bytes, and the engine
    // version with the five bytes after it ends at 33.
    ASSERT_GT(assets.size(), 40u);
    EXPECT_EQ(BigEndian32(assets, 4), assets.size());
    EXPECT_EQ(BigEndian32(assets, 8), 17u);
    const uint32_t dataOffset = BigEndian32(assets, 12);
    EXPECT_EQ(assets[16], 0);
    // Read up to its closing zero byte. With seven characters and that zero, the metadata goes on
    // at 20 + 7 + 1 = 28, where the platform number (four bytes) and the type tree flag (one byte)
    // stand.
    const std::string version(reinterpret_cast<const char*>(&assets[20]));
    EXPECT_EQ(version, "1.0.0f1");
    const size_t afterVersion = 20 + version.size() + 1;
    EXPECT_EQ(Bytes(assets.begin() + afterVersion, assets.begin() + afterVersion + 5), (Bytes{9, 0, 0, 0, 1}));

    // An empty PreloadData: empty name, no assets, no dependencies, one false byte.
    ASSERT_GE(assets.size(), dataOffset + 13u);
    // The first object's data begins at the data offset itself. The 13 bytes are the length of the
    // name, the number of assets and the number of dependencies with four bytes each, and one byte
    // for the flag.
    EXPECT_EQ(Bytes(assets.begin() + dataOffset, assets.begin() + dataOffset + 13), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // The build settings' scene list: count, then each path as length, bytes and
    // padding to 4, followed by the (empty) preloaded plug-ins.
    Bytes scenes = Little32(2);
    const char* paths[] = {"Assets/Scenes/Intro.nuvro", "Assets/Arena.nuvro"};
    for (const char* path : paths)
    {
        const Bytes length = Little32(uint32_t(std::strlen(path)));
        scenes.insert(scenes.end(), length.begin(), length.end());
        scenes.insert(scenes.end(), path, path + std::strlen(path));
        // Padding by the size of this vector matches the file as long as the list itself starts on
        // a multiple of 4 there, since the vector begins with the four-byte count.
        while (scenes.size() % 4 != 0)
            scenes.push_back(0);
    }
    const Bytes noPlugins = Little32(0);
    scenes.insert(scenes.end(), noPlugins.begin(), noPlugins.end());
    const Bytes& managers = files[1].bytes;
    // The place of the build settings in the file depends on the managers written before them, so
    // the sequence is searched for in the whole file. At 64 bytes with both paths in it, a chance
    // match is out of the question.
    EXPECT_NE(std::search(managers.begin(), managers.end(), scenes.begin(), scenes.end()), managers.end());
}

// Every layer the game's classes look up by name is in the bundle the player boots, as
// a built-in layer or a user layer of the description: a missing one answers -1 and
// leaves a camera's culling mask empty.
TEST_F(BundleWriterTest, TheDefaultBundleNamesEveryLayerTheGameLooksUp)
{
    // Taken from the constants the game classes use in their lookups, so a layer renamed in the
    // code fails here until the bundle's description has the new name. A class that starts to look
    // up another layer needs its constant added to this list.
    const char* const looked[] = {
        Game::Battle::CutInVisual::kCutInLayer,          Game::Battle::CutInVisual::kNormalLayer,
        Game::Battle::DropCapsule::kCutInHiddenLayer,    Game::Battle::DropCapsule::kNormalLayer,
        Game::Battle::VisualTexts::kCutInLayerA,         Game::Battle::VisualTexts::kCutInLayerB,
        Game::Story::TutorialOverlay::kLayerA,           Game::Story::TutorialOverlay::kLayerB,
        Game::Story::kTutorialLayer,                     Game::Story::ConversationManager::kHandLayer,
        Game::FrontEnd::PopupWidget::kPopupLayer,       Game::Map::ViewObstructionFader::kObstructionLayer,
        Game::Story::TutorialHubProcedures::kHubPointerLayer, Game::Story::ConversationManager::kPointerLayer,
    };
    InitPersistentManager();
    // Reads the default bundle from the folder given by the build through NUVRO_DEFAULT_BUNDLE_DIR
    // and not one written by the test. No archive is mounted, so that bundle has to be there with
    // its files loose.
    const TagManager* tags = Load<TagManager>(std::string(NUVRO_DEFAULT_BUNDLE_DIR) + "/Data/globalgamemanagers", kTagManager + 1);
    ASSERT_NE(tags, nullptr);
    for (const char* name : looked)
    {
        const int32_t layer = tags->NameToLayer(name);
        EXPECT_GE(layer, 0) << name;
        // A name that is not built in must have a number in the user range. Together with the
        // check above this tells a layer the description forgot (-1) from one that ended up in a
        // built-in slot. EXPECT lets the loop go on and name all the missing layers in one run.
        if (BuiltinLayerNumber(name) < 0)
        {
            EXPECT_GE(layer, TagManager::kFirstUserLayer) << name;
        }
    }
}
} // namespace
