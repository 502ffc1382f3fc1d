#include "Tools/NuvroPack/BundleWriter.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string_view>
#include <vector>

#include <plist/plist.h>

#include "Platform/Foundation/FoundationObject.h"
#include "Platform/Foundation/PropertyList.h"
#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioListener.h"
#include "Modules/Audio/AudioSource.h"
#include "Modules/TextRendering/Font.h"
#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Runtime/Archive/ArchiveBuilder.h"
#include "Runtime/Archive/PlayerDataArchive.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/2D/Sprite/Sprite.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/Lighting/Light/Light.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Graphics/RenderTargetClear.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Misc/BuiltinResourceRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager/TagManager.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Nova/NovaScript.h"
#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/ParticleSystem/InitialModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/PathNamePersistentManager.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Serialization/SerializedFileWriter.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Asset/ShaderProgramBlob.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GpuPrograms/ProgramBlobWriter.h"
#include "Runtime/Shaders/GpuPrograms/SerializedShader.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Tools/NuvroPack/BundleContent.h"
#include "Tools/NuvroPack/BundleDescription.h"
#include "Tools/NuvroPack/BuiltinShaderSources.h"
#include "Tools/NuvroPack/CombineDepthNormalsShader.h"
#include "Tools/NuvroPack/SceneFigure.h"
#include "Tools/NuvroPack/PrimitiveMeshes.h"
#include "Tools/NuvroPack/ToneClip.h"

namespace
{
constexpr const char* kScreenSpaceShadowsShaderName = "Hidden/Internal-ScreenSpaceShadows";
constexpr const char* kHaloShaderName = "Hidden/Internal-Halo";
constexpr const char* kDeferredShadingShaderName = "Hidden/Internal-DeferredShading";
constexpr const char* kDeferredReflectionsShaderName = "Hidden/Internal-DeferredReflections";
constexpr const char* kPrePassLightingShaderName = "Hidden/Internal-PrePassLighting";
constexpr const char* kLensFlareShaderName = "Hidden/Internal-Flare";
constexpr const char* kVideoDecodeShaderName = "Hidden/VideoDecode";
constexpr const char* kBuiltinTextShaderName = "GUI/Text Shader";
// The rich-text package's assembly; a bundle whose scripts include it gets the package's
// shaders, which its font and sprite assets find by name.
constexpr const char* kRichTextAssemblyName = "Nuvro.RichText.dll";
constexpr const char* kRichTextDistanceFieldShaderName = "RichText/Distance Field";
constexpr const char* kRichTextBitmapShaderName = "RichText/Bitmap";
constexpr const char* kRichTextSpriteShaderName = "RichText/Sprite";
// DejaVu Sans of the fonts-dejavu-core package: the built-in default font's face.
constexpr const char* kDefaultFontFaceFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int32_t kDefaultFontSize = 16;
// The file of the game's content.
constexpr const char* kContentResourcesFile = "resources.assets";
// Where the multisampled to-depth blit shaders sit in the engine's own resources.
constexpr int64_t kMultisampledBlitResourceIdentifier = 20000;

struct PlannedObject
{
    Object* object;
    int64_t pathID;
};

struct PlannedFile
{
    std::string name;
    // How references from other files name this one.
    std::string referencePath;
    std::vector<PlannedObject> objects;
};

// Answers the references met while one file is written: objects of that file as
// (0, path ID), objects of the other bundle files through the file's external table,
// which grows as they are met. Anything else is written as null.
class BundleReferenceWriter : public NullPersistentManager
{
public:
    explicit BundleReferenceWriter(const std::vector<PlannedFile>& files) : m_Files(files)
    {
        for (size_t file = 0; file < files.size(); ++file)
            for (const PlannedObject& planned : files[file].objects)
                m_Locations[planned.object->GetInstanceID()] = {file, planned.pathID};
    }

    void BeginFile(size_t file, std::vector<SerializedFileWriterExternal>& externals)
    {
        m_CurrentFile = file;
        m_Externals = &externals;
        m_ExternalIndex.clear();
    }

    LocalSerializedObjectIdentifier InstanceIDToFileAndPathID(int32_t instanceID) override
    {
        const auto found = m_Locations.find(instanceID);
        if (found == m_Locations.end())
            return {};
        const auto [file, pathID] = found->second;
        if (file == m_CurrentFile)
            return {0, pathID};
        auto [external, inserted] = m_ExternalIndex.emplace(file, int32_t(m_Externals->size()) + 1);
        if (inserted)
        {
            SerializedFileWriterExternal entry;
            entry.pathName = m_Files[file].referencePath;
            m_Externals->push_back(entry);
        }
        return {external->second, pathID};
    }

private:
    const std::vector<PlannedFile>& m_Files;
    std::map<int32_t, std::pair<size_t, int64_t>> m_Locations;
    size_t m_CurrentFile = 0;
    std::vector<SerializedFileWriterExternal>* m_Externals = nullptr;
    std::map<size_t, int32_t> m_ExternalIndex;
};

// The version part of "1.0.0f1 (revision)".
std::string EngineVersionText()
{
    const std::string_view full = GetEngineVersionWithRevision();
    return std::string(full.substr(0, full.find(' ')));
}

std::vector<uint8_t> WriteSerializedFile(const PlannedFile& file, size_t index, BundleReferenceWriter& references)
{
    SerializedFileWriter writer;
    writer.version = kSerializedFileNewestVersion;
    writer.typeTreesEnabled = true;
    writer.engineVersion = EngineVersionText();
    writer.targetPlatform = kSerializedFileAcceptedTargetPlatform;
    references.BeginFile(index, writer.externals);

    // One type record per class, its tree kept alive until the file is written. Script
    // objects (script behaviours on no game object) and the behaviours of prefabs (which
    // hold their instances) get one per script instead: their fields, and so their
    // trees, differ from class to class; the record names its script through the file's
    // script table.
    std::deque<TypeTree> trees;
    std::map<std::pair<int32_t, int32_t>, uint32_t> typeIndices;
    for (const PlannedObject& planned : file.objects)
    {
        Object& object = *planned.object;
        const TypeRecord* type = object.GetTypeInfo();
        int32_t scriptID = 0;
        if (object.Is<NovaBehaviour>())
        {
            NovaBehaviour& behaviour = static_cast<NovaBehaviour&>(object);
            if (behaviour.GetGameObject() == nullptr || behaviour.GetInstance() != nullptr)
                scriptID = behaviour.GetManagedReference().GetScriptID();
        }
        const auto [typeIndex, inserted] = typeIndices.emplace(std::make_pair(type->persistentTypeID, scriptID), uint32_t(writer.types.size()));
        if (inserted)
        {
            BuildTypeTreeForObject(object, trees.emplace_back(kMemTypeTree), kSerializedFile);
            SerializedFileWriterType record;
            record.classID = type->persistentTypeID;
            record.tree = &trees.back();
            if (scriptID != 0)
            {
                const LocalSerializedObjectIdentifier script = references.InstanceIDToFileAndPathID(scriptID);
                record.scriptTypeIndex = int16_t(writer.scriptTypes.size());
                writer.scriptTypes.push_back({script.fileID, script.pathID});
            }
            writer.types.push_back(record);
        }
        SerializedFileWriterObject stored;
        stored.pathID = planned.pathID;
        stored.type = typeIndex->second;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBytes(object, bytes, kSerializedFile);
        stored.data.assign(bytes.begin(), bytes.end());
        writer.objects.push_back(std::move(stored));
    }
    return writer.Write();
}

// The script manager finds the script class of an engine type only in the assemblies
// it lists, so the bundle lists the assembly of every engine module whose script classes
// the player links (it links them all): the animation module's for the animators of the
// game's prefabs, the physics, 2D physics, audio, particle, text and canvas modules' for
// their components and assets (and for the scripts' calls into those modules), the JSON
// module's for its utility class, the navigation module's for the notification its frame
// update sends first, the immediate-mode GUI's for the OnGUI frame and the style fields of
// scripts, the input, analytics, video, visual-effect and XR modules' for the classes their
// engine side calls, and the others' for the scripts that use them. A runtime without one
// of them skips it as it opens the list.
constexpr BundleEngineAssembly kEngineAssemblies[] = {
    {"NuvroEngine.dll", 0},
    {"NuvroEngine.CoreModule.dll", 2},
    {"NuvroEngine.AIModule.dll", 0},
    {"NuvroEngine.AnimationModule.dll", 0},
    {"NuvroEngine.AudioModule.dll", 0},
    {"NuvroEngine.DirectorModule.dll", 0},
    {"NuvroEngine.GameCenterModule.dll", 0},
    {"NuvroEngine.IMGUIModule.dll", 0},
    {"NuvroEngine.ImageConversionModule.dll", 0},
    {"NuvroEngine.InputModule.dll", 0},
    {"NuvroEngine.JSONSerializeModule.dll", 0},
    {"NuvroEngine.NetworkingModule.dll", 0},
    {"NuvroEngine.NuvroAnalyticsModule.dll", 0},
    {"NuvroEngine.NuvroWebRequestModule.dll", 0},
    {"NuvroEngine.NuvroWebRequestWWWModule.dll", 0},
    {"NuvroEngine.ParticleSystemModule.dll", 0},
    {"NuvroEngine.PhysicsModule.dll", 0},
    {"NuvroEngine.Physics2DModule.dll", 0},
    {"NuvroEngine.TerrainModule.dll", 0},
    {"NuvroEngine.TextCoreModule.dll", 0},
    {"NuvroEngine.TextRenderingModule.dll", 0},
    {"NuvroEngine.TilemapModule.dll", 0},
    {"NuvroEngine.UIModule.dll", 0},
    {"NuvroEngine.UIElementsModule.dll", 0},
    {"NuvroEngine.VFXModule.dll", 0},
    {"NuvroEngine.VRModule.dll", 0},
    {"NuvroEngine.VideoModule.dll", 0},
    {"NuvroEngine.XRModule.dll", 0},
};

void FillScriptManager(NovaManager& manager, const BundleDescription& description, const std::vector<Object*>& scripts)
{
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> flags(kMemTempAlloc);
    for (const BundleEngineAssembly& assembly : kEngineAssemblies)
    {
        names.push_back(core::string(assembly.name));
        flags.push_back(assembly.flags);
    }
    for (const std::string& assembly : description.scriptAssemblies)
    {
        names.push_back(core::string(assembly.c_str()));
        flags.push_back(0);
    }
    manager.SetAssemblies(names, flags);
    for (const Object* script : scripts)
        manager.AddScript(script->GetInstanceID());
}

// The index of the text in the table, appended when it is not there yet.
int32_t IndexOfName(dynamic_array<core::string>& names, const std::string& name)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name.c_str())
            return int32_t(i);
    names.push_back(core::string(name.c_str()));
    return int32_t(names.size()) - 1;
}

// The game's methods run after the first scene loaded, in the description's order; each
// method is its class's only one, so a class listed twice gets two records.
void FillRunOnLoadManager(RuntimeInitializeOnLoadManager& manager, const BundleDescription& description)
{
    for (const RunOnLoadMethodDescription& method : description.runOnLoadMethods)
    {
        RuntimeInitializeClassInfo klass;
        klass.m_AssemblyNameIndex = IndexOfName(manager.m_AssemblyNames, method.assemblyName);
        klass.m_NamespaceIndex = IndexOfName(manager.m_NamespaceNames, method.nameSpace);
        klass.m_ClassName = method.className.c_str();
        klass.m_NumOfMethods = 1;
        klass.m_MethodIndex = int32_t(manager.m_ClassMethodInfos.size());
        RuntimeInitializeClassMethodInfo record;
        record.m_ClassIndex = int32_t(manager.m_ClassInfos.size());
        record.m_MethodName = method.methodName.c_str();
        manager.m_ClassInfos.push_back(klass);
        manager.m_AfterMethodExecutionOrders.push_back(int32_t(manager.m_ClassMethodInfos.size()));
        manager.m_ClassMethodInfos.push_back(record);
    }
}

// Each content asset under its path (lower case, as the index compares), and the script
// asset and the content assets each script object needs loaded first (a prefab: the
// scripts of its behaviours and its own objects).
// A load brings in the row of the asset it loads, not those of the assets on it: so the
// row holds what its dependencies need loaded first too, each before the dependency
// (a prefab's controller's clips before the controller, a material's textures before it).
void AddLoadedFirst(const BundleContent& content, Object* dependency, std::vector<Object*>& order, std::vector<const Object*>& visiting)
{
    if (std::find(order.begin(), order.end(), dependency) != order.end() ||
        std::find(visiting.begin(), visiting.end(), dependency) != visiting.end())
        return;
    visiting.push_back(dependency);
    for (const BundleContentAsset& asset : content.Assets())
        if (asset.asset == dependency)
        {
            if (asset.script != nullptr)
                AddLoadedFirst(content, asset.script, order, visiting);
            for (Object* nested : asset.loadedFirst)
                AddLoadedFirst(content, nested, order, visiting);
        }
    visiting.pop_back();
    order.push_back(dependency);
}

void FillResourceManager(ResourceManager& manager, const BundleContent& content)
{
    dynamic_array<ResourceManager_Dependency> rows(kMemTempAlloc);
    for (const BundleContentAsset& asset : content.Assets())
    {
        manager.AddResource(BundleResourceKey(asset.path).c_str(), PPtr<Object>(asset.asset->GetInstanceID()));
        if (asset.script != nullptr || !asset.loadedFirst.empty())
        {
            std::vector<Object*> order;
            std::vector<const Object*> visiting = {asset.asset};
            if (asset.script != nullptr)
                AddLoadedFirst(content, asset.script, order, visiting);
            for (Object* dependency : asset.loadedFirst)
                AddLoadedFirst(content, dependency, order, visiting);
            ResourceManager_Dependency& row = rows.emplace_back();
            row.m_Object = PPtr<Object>(asset.asset->GetInstanceID());
            for (Object* dependency : order)
                row.m_Dependencies.push_back(PPtr<Object>(dependency->GetInstanceID()));
        }
    }
    manager.SetDependentAssets(rows);
}

void FillManager(Object& manager, const BundleDescription& description, const std::vector<Object*>& scripts, const std::vector<Shader*>& shaders,
                 const BundleContent* content)
{
    if (manager.Is<PlayerSettings>())
    {
        PlayerSettings& settings = static_cast<PlayerSettings&>(manager);
        settings.m_ProductName = description.productName.c_str();
        settings.m_CompanyName = description.companyName.c_str();
        settings.m_BundleVersion = description.bundleVersion.c_str();
        settings.m_ActiveColorSpace = description.activeColorSpace;
        settings.m_TargetPixelDensity = description.targetPixelDensity;
        settings.m_DefaultScreenWidth = description.defaultScreenWidth;
        settings.m_DefaultScreenHeight = description.defaultScreenHeight;
        settings.m_RunInBackground = description.runInBackground;
        settings.m_DefaultScreenOrientation = description.defaultOrientation;
        settings.GetSplashScreen().showSplashScreen = description.showSplash;
    }
    else if (manager.Is<ScriptMapper>())
    {
        ScriptMapper& mapper = static_cast<ScriptMapper&>(manager);
        for (Shader* shader : shaders)
            mapper.AddShader(*shader);
    }
    else if (manager.Is<BuildSettings>())
    {
        BuildSettings& settings = static_cast<BuildSettings&>(manager);
        dynamic_array<core::string> scenes(kMemTempAlloc);
        for (const std::string& scene : description.scenes)
            scenes.push_back(core::string(scene.c_str()));
        // The content's scenes follow, each in the level file of its index.
        if (content != nullptr)
            for (const BundleContentScene& scene : content->Scenes())
                scenes.push_back(core::string(BundleContentScenePath(scene.name).c_str()));
        settings.SetScenes(scenes);
        settings.SetVersion(description.dataVersion.c_str());
        dynamic_array<int32_t> renderers(kMemTempAlloc);
        for (int renderer : description.graphicsAPIs)
            renderers.push_back(renderer);
        settings.SetGraphicsAPIs(renderers);
    }
    else if (manager.Is<TagManager>())
    {
        TagManager& tags = static_cast<TagManager&>(manager);
        for (size_t i = 0; i < description.tags.size(); ++i)
            tags.RegisterTag(TagManager::kFirstUserTag + int32_t(i), description.tags[i].c_str());
        for (size_t i = 0; i < description.layers.size(); ++i)
            tags.RegisterLayer(TagManager::kFirstUserLayer + int(i), description.layers[i].c_str());
    }
    else if (manager.Is<ResourceManager>())
    {
        if (content != nullptr)
            FillResourceManager(static_cast<ResourceManager&>(manager), *content);
    }
    else if (manager.Is<RuntimeInitializeOnLoadManager>())
        FillRunOnLoadManager(static_cast<RuntimeInitializeOnLoadManager&>(manager), description);
    else if (manager.Is<NovaManager>())
        FillScriptManager(static_cast<NovaManager&>(manager), description, scripts);
    else if (manager.Is<GraphicsSettings>())
    {
        // The collection that shadows of cascaded directional lights are drawn through.
        GraphicsSettings& settings = static_cast<GraphicsSettings&>(manager);
        for (Shader* shader : shaders)
            if (std::string(shader->GetName()) == kScreenSpaceShadowsShaderName)
                settings.GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows).m_Shader = PPtr<Object>(shader->GetInstanceID());
        // Cameras on the deferred path light and finish their G-buffers with these, and
        // draw the reflections of their G-buffers with the second; cameras on the light
        // pre-pass path light their light buffers with the third.
        for (Shader* shader : shaders)
        {
            if (std::string(shader->GetName()) == kDeferredShadingShaderName)
                settings.GetBuiltinShaderSettings(kBuiltinShaderDeferredShading).m_Shader = PPtr<Object>(shader->GetInstanceID());
            if (std::string(shader->GetName()) == kDeferredReflectionsShaderName)
                settings.GetBuiltinShaderSettings(kBuiltinShaderDeferredReflections).m_Shader = PPtr<Object>(shader->GetInstanceID());
            if (std::string(shader->GetName()) == kPrePassLightingShaderName)
                settings.GetBuiltinShaderSettings(kBuiltinShaderLegacyDeferred).m_Shader = PPtr<Object>(shader->GetInstanceID());
        }
        // The lights' halos and the lens flares draw with the shaders named here.
        for (Shader* shader : shaders)
        {
            if (std::string(shader->GetName()) == kHaloShaderName)
                settings.GetBuiltinShaderSettings(kBuiltinShaderLightHalo).m_Shader = PPtr<Object>(shader->GetInstanceID());
            if (std::string(shader->GetName()) == kLensFlareShaderName)
                settings.GetBuiltinShaderSettings(kBuiltinShaderLensFlare).m_Shader = PPtr<Object>(shader->GetInstanceID());
        }
        // A phone's tiers draw a directional light's shadow from its one map in the
        // lighting pass itself, without cascades or the screen-space collection.
        for (int tier = 0; tier < 3; ++tier)
            settings.GetTierSettings(tier).useCascadedShadowMaps = false;
    }
    else if (manager.Is<QualitySettings>() && description.directionalLight.shadows != kSceneLightNoShadows)
    {
        // Every level casts the kinds of shadow the scene's light asks for, over the
        // scene's own distance, in one map; the levels are first those the player would
        // make of the unfilled manager.
        manager.CheckConsistency();
        for (QualitySetting& level : static_cast<QualitySettings&>(manager).GetLevels())
        {
            level.shadows = description.directionalLight.shadows;
            level.shadowDistance = description.shadowDistance;
            level.shadowCascades = 1;
            level.pixelLightCount = std::max(level.pixelLightCount, 2);
        }
    }
    else if (manager.Is<TimeManager>())
    {
        TimeManager& time = static_cast<TimeManager&>(manager);
        time.SetFixedDeltaTime(description.fixedTimestep);
        time.SetMaximumDeltaTime(description.maximumTimestep);
        time.SetTimeScale(description.timeScale);
    }
    // Records are written in the form they load in.
    manager.CheckConsistency();
}

// The GPU program type of OpenGL ES 3 GLSL, OpenGL ES 2 GLSL and Metal vertex programs.
int ProgramTypeForRenderer(int renderer)
{
    switch (renderer)
    {
        case kGfxRendererOpenGLES3x: return 4;
        case kGfxRendererOpenGLES20: return 5;
        default: return kGpuProgramMetalVertex;
    }
}

// The program variants of a pass: each an entry of the shader's program blob (appended
// to entries) named by a sub-program of the vertex and of the fragment stage, for the
// keywords it was written for. The program reads the shader channels of sourceMap.
struct ProgramVariant
{
    std::vector<std::string> keywords;
    std::string code;
};

void AddProgramVariants(SerializedPass& pass, int renderer, uint32_t sourceMap, const std::vector<ProgramVariant>& variants,
                        std::vector<std::vector<uint8_t>>& entries)
{
    for (const ProgramVariant& variant : variants)
    {
        SubProgramBlobEntrySource source;
        source.programType = uint32_t(ProgramTypeForRenderer(renderer));
        source.code = variant.code.c_str();
        source.sourceMap = sourceMap;
        for (const std::string& keyword : variant.keywords)
            source.keywords.push_back(keyword.c_str());
        for (int channel = 0; channel < 32; ++channel)
            if ((sourceMap >> channel) & 1)
                source.bindings.emplace_back(channel, channel);
        std::vector<uint8_t>& entry = entries.emplace_back();
        WriteSubProgramBlobEntry(source, entry);
        // One program text holds both stages: the vertex and the fragment stage name the
        // same entry, and the device compiles the VERTEX and FRAGMENT blocks from it.
        SerializedSubProgram subProgram;
        subProgram.m_BlobIndex = uint32_t(entries.size() - 1);
        subProgram.m_GpuProgramType = source.programType;
        for (const auto& [channel, component] : source.bindings)
            subProgram.m_Channels.Bind(channel, component, 0, nullptr);
        subProgram.m_Channels.m_SourceMap = int32_t(sourceMap);
        for (const std::string& keyword : variant.keywords)
            subProgram.m_KeywordSet.Enable(ShaderKeywordRegistry::GetOrCreate(keyword.c_str()));
        for (int stage : {1, 2})
        {
            pass.m_Programs[stage].m_SubPrograms.push_back(subProgram);
            pass.m_ProgramMask |= 1u << stage;
        }
    }
}

// One pass drawing with depth test and write, culling back faces.
SerializedPass MakeVariantPass(int renderer, uint32_t sourceMap, const std::vector<ProgramVariant>& variants, std::vector<std::vector<uint8_t>>& entries)
{
    SerializedPass pass;
    pass.m_Type = kSerializedPassNormal;
    SerializedShaderState& state = pass.m_State;
    state.zTest = SerializedShaderFloatValue(4.0f);  // less or equal
    state.zWrite = SerializedShaderFloatValue(1.0f);
    state.culling = SerializedShaderFloatValue(2.0f); // back faces
    state.stencilReadMask = SerializedShaderFloatValue(255.0f);
    state.stencilWriteMask = SerializedShaderFloatValue(255.0f);
    AddProgramVariants(pass, renderer, sourceMap, variants, entries);
    return pass;
}

// The same with one program for every keyword set.
SerializedPass MakeProgramPass(int renderer, uint32_t sourceMap, std::vector<std::vector<uint8_t>>& entries, const std::string& code)
{
    return MakeVariantPass(renderer, sourceMap, {ProgramVariant{{}, code}}, entries);
}

struct ShaderProperty
{
    const char* name;
    int32_t type; // 0 colour, 1 vector, 2 float, 4 texture
    float value[4];
    int32_t textureDimension = kTexDim2D;
};

// The shader's properties with their defaults; a texture defaults to "white" in 2D.
void AddShaderProperties(SerializedShader& description, const ShaderProperty* properties, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const ShaderProperty& property = properties[i];
        SerializedProperty& stored = description.m_PropInfo.m_Props.emplace_back();
        stored.m_Name = property.name;
        stored.m_Description = property.name;
        stored.m_Type = property.type;
        std::copy(property.value, property.value + 4, stored.m_DefValue);
        if (property.type == 4)
        {
            stored.m_DefTexture.m_DefaultName = "white";
            stored.m_DefTexture.m_TexDim = property.textureDimension;
        }
    }
}

// A shader of one subshader and one pass over the program text for the renderer; adjust,
// when given, changes the pass's render state.
Shader* NewProgramShader(const std::string& name, const std::string& code, int renderer, uint32_t sourceMap, std::initializer_list<ShaderProperty> properties,
                         void (*adjust)(SerializedShaderState& state) = nullptr)
{
    Shader* shader = NewObject<Shader>();
    shader->SetName(name.c_str());
    auto description = std::make_unique<SerializedShader>();
    description->m_Name = name.c_str();
    AddShaderProperties(*description, properties.begin(), properties.size());
    std::vector<std::vector<uint8_t>> entries;
    SerializedSubShader& subShader = description->m_SubShaders.emplace_back();
    subShader.m_Passes.push_back(MakeProgramPass(renderer, sourceMap, entries, code));
    if (adjust != nullptr)
        adjust(subShader.m_Passes.back().m_State);
    shader->SetParsedForm(std::move(description));
    shader->SetProgramBlobsToWrite({{ShaderCompilerPlatformForRenderer(renderer), WriteProgramBlob(entries)}});
    return shader;
}

// A shader whose programs need device features beyond OpenGL ES 3.0: a device without
// them makes none of its programs, so its passes draw nothing there.
Shader* RequiringFeatures(Shader* shader, uint32_t requirements)
{
    for (SerializedSubShader& subShader : shader->GetParsedForm()->m_SubShaders)
        for (SerializedPass& pass : subShader.m_Passes)
            for (SerializedProgram& program : pass.m_Programs)
                for (SerializedSubProgram& variant : program.m_SubPrograms)
                    variant.m_ShaderRequirements = int32_t(uint32_t(variant.m_ShaderRequirements) | requirements);
    return shader;
}

// Render-state numbers of a stored pass: comparisons, stencil operations, blend factors.
constexpr float kCompareEqual = 3.0f;
constexpr float kCompareAlways = 8.0f;
constexpr float kStencilKeep = 0.0f;
constexpr float kStencilReplace = 2.0f;
constexpr float kBlendSourceAlpha = 5.0f;
constexpr float kBlendOneMinusSourceAlpha = 10.0f;

// Sprites: tested against the depth but not writing it, both sides, blended by their alpha.
void MakeSpritePass(SerializedShaderState& state)
{
    state.zWrite = SerializedShaderFloatValue(0.0f);
    state.culling = SerializedShaderFloatValue(0.0f);
    state.rtBlend[0].srcBlend = SerializedShaderFloatValue(5.0f);
    state.rtBlend[0].destBlend = SerializedShaderFloatValue(10.0f);
    state.rtBlend[0].srcBlendAlpha = SerializedShaderFloatValue(5.0f);
    state.rtBlend[0].destBlendAlpha = SerializedShaderFloatValue(10.0f);
}

// Screen-space quads over whatever is drawn: no depth, no culling, blended by their alpha.
void MakeOverlayPass(SerializedShaderState& state)
{
    state.zTest = SerializedShaderFloatValue(kCompareAlways);
    state.zWrite = SerializedShaderFloatValue(0.0f);
    state.culling = SerializedShaderFloatValue(0.0f);
    state.rtBlend[0].srcBlend = SerializedShaderFloatValue(kBlendSourceAlpha);
    state.rtBlend[0].destBlend = SerializedShaderFloatValue(kBlendOneMinusSourceAlpha);
    state.rtBlend[0].srcBlendAlpha = SerializedShaderFloatValue(kBlendSourceAlpha);
    state.rtBlend[0].destBlendAlpha = SerializedShaderFloatValue(kBlendOneMinusSourceAlpha);
}

// Text in the scene: depth-tested but never written, both faces drawn, blended by alpha.
void MakeTextPass(SerializedShaderState& state)
{
    state.zWrite = SerializedShaderFloatValue(0.0f);
    state.culling = SerializedShaderFloatValue(0.0f);
    state.rtBlend[0].srcBlend = SerializedShaderFloatValue(kBlendSourceAlpha);
    state.rtBlend[0].destBlend = SerializedShaderFloatValue(kBlendOneMinusSourceAlpha);
    state.rtBlend[0].srcBlendAlpha = SerializedShaderFloatValue(kBlendSourceAlpha);
    state.rtBlend[0].destBlendAlpha = SerializedShaderFloatValue(kBlendOneMinusSourceAlpha);
}

// Blits: every pixel of the quad written as the shader gives it, whatever is drawn there.
void MakeBlitPass(SerializedShaderState& state)
{
    state.zTest = SerializedShaderFloatValue(kCompareAlways);
    state.zWrite = SerializedShaderFloatValue(0.0f);
    state.culling = SerializedShaderFloatValue(0.0f);
}

// The blits into depth: every pixel's depth written, no colour.
void MakeDepthBlitPass(SerializedShaderState& state)
{
    MakeBlitPass(state);
    state.zWrite = SerializedShaderFloatValue(1.0f);
    state.rtBlend[0].colMask = SerializedShaderFloatValue(0.0f);
}

// The deferred lights' stencil marks: both faces of a light volume, depth tested but
// not written, no colour.
void MakeStencilMarkPass(SerializedShaderState& state)
{
    state.zWrite = SerializedShaderFloatValue(0.0f);
    state.culling = SerializedShaderFloatValue(0.0f);
    state.rtBlend[0].colMask = SerializedShaderFloatValue(0.0f);
}

// Halos and flares: glows added to whatever is drawn, tested against the depth but not
// writing it, both sides; flares lie over the whole view, in front of everything.
void MakeGlowPass(SerializedShaderState& state)
{
    // Blend factors one and one: the glow adds to the frame.
    state.zWrite = SerializedShaderFloatValue(0.0f);
    state.culling = SerializedShaderFloatValue(0.0f);
    state.rtBlend[0].srcBlend = SerializedShaderFloatValue(1.0f);
    state.rtBlend[0].destBlend = SerializedShaderFloatValue(1.0f);
    state.rtBlend[0].srcBlendAlpha = SerializedShaderFloatValue(1.0f);
    state.rtBlend[0].destBlendAlpha = SerializedShaderFloatValue(1.0f);
}

void MakeFlarePass(SerializedShaderState& state)
{
    MakeGlowPass(state);
    state.zTest = SerializedShaderFloatValue(kCompareAlways);
}

// The clear shader: one pass per combination of the clear flags (colour 1, depth 2,
// stencil 4), each writing only what its flags clear, whatever is already there. The
// passes share one program.
Shader* NewClearShader(const std::string& code, int renderer, uint32_t sourceMap)
{
    Shader* shader = NewObject<Shader>();
    shader->SetName("Hidden/InternalClear");
    auto description = std::make_unique<SerializedShader>();
    description->m_Name = "Hidden/InternalClear";
    std::vector<std::vector<uint8_t>> entries;
    const SerializedPass program = MakeProgramPass(renderer, sourceMap, entries, code);
    SerializedSubShader& subShader = description->m_SubShaders.emplace_back();
    for (uint32_t flags = 0; flags < uint32_t(kClearShaderPassCount); ++flags)
    {
        SerializedPass& pass = subShader.m_Passes.emplace_back(program);
        SerializedShaderState& state = pass.m_State;
        state.zTest = SerializedShaderFloatValue(kCompareAlways);
        state.zWrite = SerializedShaderFloatValue((flags & kClearDepth) != 0 ? 1.0f : 0.0f);
        state.culling = SerializedShaderFloatValue(0.0f);
        state.rtBlend[0].colMask = SerializedShaderFloatValue((flags & kClearColor) != 0 ? 15.0f : 0.0f);
        state.stencilOp.comp = SerializedShaderFloatValue(kCompareAlways);
        state.stencilOp.pass = SerializedShaderFloatValue((flags & kClearStencil) != 0 ? kStencilReplace : kStencilKeep);
        state.stencilOpFront = state.stencilOp;
        state.stencilOpBack = state.stencilOp;
    }
    shader->SetParsedForm(std::move(description));
    shader->SetProgramBlobsToWrite({{ShaderCompilerPlatformForRenderer(renderer), WriteProgramBlob(entries)}});
    return shader;
}

constexpr uint32_t kPositionChannels = 1u << kShaderChannelVertex;
constexpr uint32_t kPositionAndUVChannels = 1u << kShaderChannelVertex | 1u << kShaderChannelTexCoord0;
constexpr uint32_t kLitChannels = kPositionAndUVChannels | 1u << kShaderChannelNormal;
constexpr uint32_t kMetaChannels = kPositionAndUVChannels | 1u << kShaderChannelTexCoord1 | 1u << kShaderChannelTexCoord2;
constexpr float kBlendOne = 1.0f;
constexpr float kBlendZero = 0.0f;
constexpr float kBlendDestColor = 2.0f;

void SetPassTag(SerializedPass& pass, const char* tag, const char* value)
{
    pass.m_State.m_Tags.m_Tags[ShaderTag::GetTagID(tag)] = ShaderTag::GetTagID(value);
}

// The built-in lit shader: the main directional light's pass (with the shadow
// variants the forward loop asks for: the light's own map, soft or hard, and the
// screen-space mask), a pass added for each further light, the shadow caster's pass, the
// realtime GI's meta pass, the G-buffer pass and the light pre-pass's two passes.
Shader* NewStandardShader()
{
    Shader* shader = NewObject<Shader>();
    shader->SetName(kStandardShaderName);
    auto description = std::make_unique<SerializedShader>();
    description->m_Name = kStandardShaderName;
    for (const char* name : {"_Color", "_MainTex"})
    {
        SerializedProperty& stored = description->m_PropInfo.m_Props.emplace_back();
        stored.m_Name = name;
        stored.m_Description = name;
        stored.m_Type = name[1] == 'C' ? 0 : 4;
        std::fill(stored.m_DefValue, stored.m_DefValue + 4, stored.m_Type == 0 ? 1.0f : 0.0f);
        if (stored.m_Type == 4)
        {
            stored.m_DefTexture.m_DefaultName = "white";
            stored.m_DefTexture.m_TexDim = kTexDim2D;
        }
    }
    // The specular colour that tints the reflections of a surface drawn deferred; none
    // unless a material asks.
    const ShaderProperty specular[] = {{"_SpecColor", 0, {0.0f, 0.0f, 0.0f, 0.0f}}};
    AddShaderProperties(*description, specular, std::size(specular));
    std::vector<std::vector<uint8_t>> entries;
    SerializedSubShader& subShader = description->m_SubShaders.emplace_back();

    std::vector<ProgramVariant> base;
    for (const BuiltinProgramVariant& program : GetStandardForwardBasePrograms())
        base.push_back({program.keywords, program.text});
    SerializedPass& forwardBase = subShader.m_Passes.emplace_back(MakeVariantPass(kGfxRendererOpenGLES3x, kLitChannels, base, entries));
    SetPassTag(forwardBase, "LightMode", "ForwardBase");

    std::vector<ProgramVariant> add;
    for (const BuiltinProgramVariant& program : GetStandardForwardAddPrograms())
        add.push_back({program.keywords, program.text});
    SerializedPass& forwardAdd = subShader.m_Passes.emplace_back(MakeVariantPass(kGfxRendererOpenGLES3x, kLitChannels, add, entries));
    SetPassTag(forwardAdd, "LightMode", "ForwardAdd");
    // Added onto the base's colour, over the depth the base wrote.
    forwardAdd.m_State.zWrite = SerializedShaderFloatValue(0.0f);
    forwardAdd.m_State.rtBlend[0].srcBlend = SerializedShaderFloatValue(kBlendOne);
    forwardAdd.m_State.rtBlend[0].destBlend = SerializedShaderFloatValue(kBlendOne);
    forwardAdd.m_State.rtBlend[0].srcBlendAlpha = SerializedShaderFloatValue(kBlendOne);
    forwardAdd.m_State.rtBlend[0].destBlendAlpha = SerializedShaderFloatValue(kBlendOne);

    std::vector<ProgramVariant> casters;
    for (const BuiltinProgramVariant& program : GetShadowCasterPrograms())
        casters.push_back({program.keywords, program.text});
    SerializedPass& caster = subShader.m_Passes.emplace_back(MakeVariantPass(kGfxRendererOpenGLES3x, kPositionChannels, casters, entries));
    SetPassTag(caster, "LightMode", "ShadowCaster");

    // Both sides, no depth: every chart of the atlas is drawn whatever its winding.
    SerializedPass& meta = subShader.m_Passes.emplace_back(MakeProgramPass(kGfxRendererOpenGLES3x, kMetaChannels, entries, GetStandardMetaProgram()));
    SetPassTag(meta, "LightMode", "Meta");
    meta.m_State.culling = SerializedShaderFloatValue(0.0f);
    meta.m_State.zTest = SerializedShaderFloatValue(kCompareAlways);
    meta.m_State.zWrite = SerializedShaderFloatValue(0.0f);

    // The deferred path's G-buffer pass; the forward loop never draws it.
    std::vector<ProgramVariant> gbuffer;
    for (const BuiltinProgramVariant& program : GetStandardDeferredPrograms())
        gbuffer.push_back({program.keywords, program.text});
    SerializedPass& deferred = subShader.m_Passes.emplace_back(MakeVariantPass(kGfxRendererOpenGLES3x, kLitChannels, gbuffer, entries));
    SetPassTag(deferred, "LightMode", "Deferred");

    // The light pre-pass: the normals first, then the surface lit from the light buffer
    // over the depth the normals pass wrote.
    SerializedPass& prePassBase =
        subShader.m_Passes.emplace_back(MakeProgramPass(kGfxRendererOpenGLES3x, kLitChannels, entries, GetStandardPrePassBaseProgram()));
    SetPassTag(prePassBase, "LightMode", "PrePassBase");
    std::vector<ProgramVariant> prePassFinal;
    for (const BuiltinProgramVariant& program : GetStandardPrePassFinalPrograms())
        prePassFinal.push_back({program.keywords, program.text});
    SerializedPass& final = subShader.m_Passes.emplace_back(MakeVariantPass(kGfxRendererOpenGLES3x, kLitChannels, prePassFinal, entries));
    SetPassTag(final, "LightMode", "PrePassFinal");

    shader->SetParsedForm(std::move(description));
    shader->SetProgramBlobsToWrite({{ShaderCompilerPlatformForRenderer(kGfxRendererOpenGLES3x), WriteProgramBlob(entries)}});
    return shader;
}

// The deferred shading shader of the graphics settings. Pass 0 draws each light over the
// G-buffer pixels, blended into the light buffer by "_SrcBlend" and "_DstBlend" (the
// render loop sets the stencil, depth and culling of each light itself); pass 1, the LDR
// final pass, decodes the light buffer into the camera's target wherever the G-buffer
// pass drew ("_StencilNonBackground" in the stencil), over whatever is there.
Shader* NewDeferredShadingShader()
{
    Shader* shader = NewObject<Shader>();
    shader->SetName(kDeferredShadingShaderName);
    auto description = std::make_unique<SerializedShader>();
    description->m_Name = kDeferredShadingShaderName;
    const ShaderProperty properties[] = {{"_SrcBlend", 2, {1.0f, 0.0f, 0.0f, 0.0f}}, {"_DstBlend", 2, {1.0f, 0.0f, 0.0f, 0.0f}}};
    AddShaderProperties(*description, properties, std::size(properties));
    std::vector<std::vector<uint8_t>> entries;
    SerializedSubShader& subShader = description->m_SubShaders.emplace_back();
    constexpr uint32_t kChannels = kPositionChannels | 1u << kShaderChannelNormal;
    std::vector<ProgramVariant> lights;
    for (const BuiltinProgramVariant& program : GetDeferredLightPrograms())
        lights.push_back({program.keywords, program.text});
    SerializedPass& light = subShader.m_Passes.emplace_back(MakeVariantPass(kGfxRendererOpenGLES3x, kChannels, lights, entries));
    light.m_State.zWrite = SerializedShaderFloatValue(0.0f);
    for (SerializedShaderRTBlendState& target : light.m_State.rtBlend)
    {
        target.srcBlend.name = target.srcBlendAlpha.name = GetPropertyNameID("_SrcBlend");
        target.destBlend.name = target.destBlendAlpha.name = GetPropertyNameID("_DstBlend");
    }
    SerializedPass& final = subShader.m_Passes.emplace_back(MakeProgramPass(kGfxRendererOpenGLES3x, kChannels, entries, GetDeferredFinalProgram()));
    MakeBlitPass(final.m_State);
    final.m_State.stencilRef.name = GetPropertyNameID("_StencilNonBackground");
    final.m_State.stencilReadMask.name = GetPropertyNameID("_StencilNonBackground");
    final.m_State.stencilOp.comp = SerializedShaderFloatValue(kCompareEqual);
    final.m_State.stencilOpFront = final.m_State.stencilOp;
    final.m_State.stencilOpBack = final.m_State.stencilOp;
    shader->SetParsedForm(std::move(description));
    shader->SetProgramBlobsToWrite({{ShaderCompilerPlatformForRenderer(kGfxRendererOpenGLES3x), WriteProgramBlob(entries)}});
    return shader;
}

// The deferred reflections shader of the graphics settings. Pass 0 draws one reflection
// into the reflections buffer, blended by "_SrcBlend" and "_DstBlend" (the render loop
// sets the stencil, depth and culling of the default reflection and of each probe's box);
// pass 1 adds the buffer to the light buffer, blended the same way.
Shader* NewDeferredReflectionsShader()
{
    Shader* shader = NewObject<Shader>();
    shader->SetName(kDeferredReflectionsShaderName);
    auto description = std::make_unique<SerializedShader>();
    description->m_Name = kDeferredReflectionsShaderName;
    const ShaderProperty properties[] = {{"_SrcBlend", 2, {1.0f, 0.0f, 0.0f, 0.0f}}, {"_DstBlend", 2, {0.0f, 0.0f, 0.0f, 0.0f}}};
    AddShaderProperties(*description, properties, std::size(properties));
    std::vector<std::vector<uint8_t>> entries;
    SerializedSubShader& subShader = description->m_SubShaders.emplace_back();
    constexpr uint32_t kChannels = kPositionChannels | 1u << kShaderChannelNormal;
    subShader.m_Passes.push_back(MakeProgramPass(kGfxRendererOpenGLES3x, kChannels, entries, GetDeferredReflectionProgram()));
    std::vector<ProgramVariant> composites;
    for (const BuiltinProgramVariant& program : GetDeferredReflectionCompositePrograms())
        composites.push_back({program.keywords, program.text});
    subShader.m_Passes.push_back(MakeVariantPass(kGfxRendererOpenGLES3x, kChannels, composites, entries));
    for (SerializedPass& pass : subShader.m_Passes)
    {
        pass.m_State.zWrite = SerializedShaderFloatValue(0.0f);
        for (SerializedShaderRTBlendState& target : pass.m_State.rtBlend)
        {
            target.srcBlend.name = target.srcBlendAlpha.name = GetPropertyNameID("_SrcBlend");
            target.destBlend.name = target.destBlendAlpha.name = GetPropertyNameID("_DstBlend");
        }
    }
    shader->SetParsedForm(std::move(description));
    shader->SetProgramBlobsToWrite({{ShaderCompilerPlatformForRenderer(kGfxRendererOpenGLES3x), WriteProgramBlob(entries)}});
    return shader;
}

// The light pre-pass's light shader of the graphics settings: pass 0 multiplies one light
// into an LDR light buffer, pass 1 adds it into an HDR one (the render loop sets the
// stencil, depth and culling of each light itself).
Shader* NewPrePassLightingShader()
{
    Shader* shader = NewObject<Shader>();
    shader->SetName(kPrePassLightingShaderName);
    auto description = std::make_unique<SerializedShader>();
    description->m_Name = kPrePassLightingShaderName;
    std::vector<std::vector<uint8_t>> entries;
    SerializedSubShader& subShader = description->m_SubShaders.emplace_back();
    constexpr uint32_t kChannels = kPositionChannels | 1u << kShaderChannelNormal;
    for (const bool hdr : {false, true})
    {
        std::vector<ProgramVariant> lights;
        for (const BuiltinProgramVariant& program : GetPrePassLightPrograms(hdr))
            lights.push_back({program.keywords, program.text});
        SerializedPass& pass = subShader.m_Passes.emplace_back(MakeVariantPass(kGfxRendererOpenGLES3x, kChannels, lights, entries));
        pass.m_State.zWrite = SerializedShaderFloatValue(0.0f);
        for (SerializedShaderRTBlendState& target : pass.m_State.rtBlend)
        {
            target.srcBlend = target.srcBlendAlpha = SerializedShaderFloatValue(hdr ? kBlendOne : kBlendDestColor);
            target.destBlend = target.destBlendAlpha = SerializedShaderFloatValue(hdr ? kBlendOne : kBlendZero);
        }
    }
    shader->SetParsedForm(std::move(description));
    shader->SetProgramBlobsToWrite({{ShaderCompilerPlatformForRenderer(kGfxRendererOpenGLES3x), WriteProgramBlob(entries)}});
    return shader;
}

// The canvases' shader: one pass over both clip variants, drawn over whatever is there
// (blended by alpha, both faces, no depth written) with the depth comparison the canvas
// drawing sets in "nuvro_GUIZTestMode" (always while overlays draw).
Shader* NewUIShader(const char* name, bool etc1)
{
    Shader* shader = NewObject<Shader>();
    shader->SetName(name);
    auto description = std::make_unique<SerializedShader>();
    description->m_Name = name;
    for (const char* texture : {"_MainTex", "_AlphaTex"})
    {
        if (!etc1 && texture[1] == 'A')
            continue;
        SerializedProperty& stored = description->m_PropInfo.m_Props.emplace_back();
        stored.m_Name = texture;
        stored.m_Description = texture;
        stored.m_Type = 4;
        stored.m_DefTexture.m_DefaultName = "white";
        stored.m_DefTexture.m_TexDim = kTexDim2D;
    }
    std::vector<ProgramVariant> variants;
    for (const BuiltinProgramVariant& program : GetUIDefaultPrograms(etc1))
        variants.push_back({program.keywords, program.text});
    std::vector<std::vector<uint8_t>> entries;
    constexpr uint32_t kChannels = 1u << kShaderChannelVertex | 1u << kShaderChannelColor | 1u << kShaderChannelTexCoord0;
    SerializedSubShader& subShader = description->m_SubShaders.emplace_back();
    SerializedPass& pass = subShader.m_Passes.emplace_back(MakeVariantPass(kGfxRendererOpenGLES3x, kChannels, variants, entries));
    MakeOverlayPass(pass.m_State);
    pass.m_State.zTest.name = GetPropertyNameID("nuvro_GUIZTestMode");
    shader->SetParsedForm(std::move(description));
    shader->SetProgramBlobsToWrite({{ShaderCompilerPlatformForRenderer(kGfxRendererOpenGLES3x), WriteProgramBlob(entries)}});
    return shader;
}

// A rich-text shader: one pass over its mask variants, drawn over what is there (blended
// by alpha, no depth written) with the depth comparison, culling, stencil and colour mask
// of the material's properties: the text components set the first two, the canvas masks'
// stencil variants the others. Its own properties follow the ones every variant reads.
Shader* NewRichTextShader(const char* name, const std::vector<BuiltinProgramVariant>& programs, std::initializer_list<ShaderProperty> ownProperties)
{
    Shader* shader = NewObject<Shader>();
    shader->SetName(name);
    auto description = std::make_unique<SerializedShader>();
    description->m_Name = name;
    constexpr int32_t kVectorProperty = 1;
    constexpr int32_t kFloatProperty = 2;
    constexpr int32_t kTextureProperty = 4;
    constexpr float kNoClip = 32767.0f;
    const ShaderProperty shared[] = {{"_MainTex", kTextureProperty, {0, 0, 0, 0}},
                                     {"_ClipRect", kVectorProperty, {-kNoClip, -kNoClip, kNoClip, kNoClip}},
                                     {"_MaskSoftnessX", kFloatProperty, {0, 0, 0, 0}},
                                     {"_MaskSoftnessY", kFloatProperty, {0, 0, 0, 0}},
                                     {"_ZTestMode", kFloatProperty, {4, 0, 0, 0}},
                                     {"_CullMode", kFloatProperty, {0, 0, 0, 0}},
                                     {"_Stencil", kFloatProperty, {0, 0, 0, 0}},
                                     {"_StencilComp", kFloatProperty, {kCompareAlways, 0, 0, 0}},
                                     {"_StencilOp", kFloatProperty, {kStencilKeep, 0, 0, 0}},
                                     {"_StencilReadMask", kFloatProperty, {255, 0, 0, 0}},
                                     {"_StencilWriteMask", kFloatProperty, {255, 0, 0, 0}},
                                     {"_ColorMask", kFloatProperty, {15, 0, 0, 0}}};
    AddShaderProperties(*description, shared, std::size(shared));
    AddShaderProperties(*description, ownProperties.begin(), ownProperties.size());
    std::vector<ProgramVariant> variants;
    for (const BuiltinProgramVariant& program : programs)
        variants.push_back({program.keywords, program.text});
    std::vector<std::vector<uint8_t>> entries;
    constexpr uint32_t kChannels =
        1u << kShaderChannelVertex | 1u << kShaderChannelColor | 1u << kShaderChannelTexCoord0 | 1u << kShaderChannelTexCoord1;
    SerializedSubShader& subShader = description->m_SubShaders.emplace_back();
    SerializedPass& pass = subShader.m_Passes.emplace_back(MakeVariantPass(kGfxRendererOpenGLES3x, kChannels, variants, entries));
    SerializedShaderState& state = pass.m_State;
    MakeTextPass(state);
    const auto bind = [](SerializedShaderFloatValue& value, const char* property, float fallback) {
        value.val = fallback;
        value.name = GetPropertyNameID(property);
    };
    bind(state.zTest, "_ZTestMode", 4.0f);
    bind(state.culling, "_CullMode", 0.0f);
    bind(state.stencilRef, "_Stencil", 0.0f);
    bind(state.stencilOp.comp, "_StencilComp", kCompareAlways);
    bind(state.stencilOp.pass, "_StencilOp", kStencilKeep);
    bind(state.stencilReadMask, "_StencilReadMask", 255.0f);
    bind(state.stencilWriteMask, "_StencilWriteMask", 255.0f);
    bind(state.rtBlend[0].colMask, "_ColorMask", 15.0f);
    shader->SetParsedForm(std::move(description));
    shader->SetProgramBlobsToWrite({{ShaderCompilerPlatformForRenderer(kGfxRendererOpenGLES3x), WriteProgramBlob(entries)}});
    return shader;
}

// The distance-field text shader, the bitmap text shader and the text sprites' shader.
std::vector<Shader*> NewRichTextShaders()
{
    constexpr int32_t kColourProperty = 0;
    constexpr int32_t kFloatProperty = 2;
    return {NewRichTextShader(kRichTextDistanceFieldShaderName, GetRichTextDistanceFieldPrograms(),
                              {{"_FaceColor", kColourProperty, {1, 1, 1, 1}},
                               {"_FaceDilate", kFloatProperty, {0, 0, 0, 0}},
                               {"_OutlineColor", kColourProperty, {0, 0, 0, 1}},
                               {"_OutlineWidth", kFloatProperty, {0, 0, 0, 0}},
                               {"_OutlineSoftness", kFloatProperty, {0, 0, 0, 0}},
                               {"_DistanceFieldScale", kFloatProperty, {5, 0, 0, 0}},
                               {"_AtlasWidth", kFloatProperty, {512, 0, 0, 0}},
                               {"_AtlasHeight", kFloatProperty, {512, 0, 0, 0}},
                               {"_RegularWeight", kFloatProperty, {0, 0, 0, 0}},
                               {"_BoldWeight", kFloatProperty, {0.5f, 0, 0, 0}},
                               {"_ScaleRatioA", kFloatProperty, {1, 0, 0, 0}},
                               {"_PerspectiveFilter", kFloatProperty, {0.875f, 0, 0, 0}}}),
            NewRichTextShader(kRichTextBitmapShaderName, GetRichTextBitmapPrograms(),
                              {{"_FaceColor", kColourProperty, {1, 1, 1, 1}},
                               {"_AtlasWidth", kFloatProperty, {512, 0, 0, 0}},
                               {"_AtlasHeight", kFloatProperty, {512, 0, 0, 0}}}),
            NewRichTextShader(kRichTextSpriteShaderName, GetRichTextSpritePrograms(), {{"_Color", kColourProperty, {1, 1, 1, 1}}})};
}

// The screen-space shadow collection of the graphics settings: pass 0 for hard shadows,
// pass 1 (tagged as the soft filter) averaging four taps. Full-screen quads without
// depth or culling.
Shader* NewScreenSpaceShadowsShader()
{
    Shader* shader = NewObject<Shader>();
    shader->SetName(kScreenSpaceShadowsShaderName);
    auto description = std::make_unique<SerializedShader>();
    description->m_Name = kScreenSpaceShadowsShaderName;
    std::vector<std::vector<uint8_t>> entries;
    SerializedSubShader& subShader = description->m_SubShaders.emplace_back();
    constexpr uint32_t kChannels = kPositionAndUVChannels | 1u << kShaderChannelTexCoord1;
    for (const bool soft : {false, true})
    {
        SerializedPass& pass = subShader.m_Passes.emplace_back(MakeProgramPass(kGfxRendererOpenGLES3x, kChannels, entries, GetScreenSpaceShadowsProgram(soft)));
        pass.m_State.zTest = SerializedShaderFloatValue(kCompareAlways);
        pass.m_State.zWrite = SerializedShaderFloatValue(0.0f);
        pass.m_State.culling = SerializedShaderFloatValue(0.0f);
        if (soft)
            SetPassTag(pass, "ShadowmapFilter", "PCF_SOFT");
    }
    shader->SetParsedForm(std::move(description));
    shader->SetProgramBlobsToWrite({{ShaderCompilerPlatformForRenderer(kGfxRendererOpenGLES3x), WriteProgramBlob(entries)}});
    return shader;
}

// The video decode shader, found by its name: a pass for each conversion of a decoded frame
// into the video's texture (blits: every pixel written as converted, nothing blended),
// then the composite pass that draws a finished frame onto a camera's or a texture's
// target, blended by its alpha and tested against and writing the depth, so that a frame
// on the near plane hides what is drawn after it.
Shader* NewVideoDecodeShader()
{
    Shader* shader = NewObject<Shader>();
    shader->SetName(kVideoDecodeShaderName);
    auto description = std::make_unique<SerializedShader>();
    description->m_Name = kVideoDecodeShaderName;
    constexpr int32_t kVectorProperty = 1;
    constexpr int32_t kFloatProperty = 2;
    constexpr int32_t kTextureProperty = 4;
    const ShaderProperty properties[] = {{"_MainTex", kTextureProperty, {0, 0, 0, 0}},
                                         {"_SecondTex", kTextureProperty, {0, 0, 0, 0}},
                                         {"_ThirdTex", kTextureProperty, {0, 0, 0, 0}},
                                         {"_AlphaParam", kFloatProperty, {1, 0, 0, 0}},
                                         {"_RightEyeUVOffset", kVectorProperty, {0, 0, 0, 0}}};
    AddShaderProperties(*description, properties, std::size(properties));
    std::vector<std::vector<uint8_t>> entries;
    SerializedSubShader& subShader = description->m_SubShaders.emplace_back();
    for (const BuiltinNamedProgram& program : GetVideoDecodePrograms())
    {
        SerializedPass& pass = subShader.m_Passes.emplace_back(MakeProgramPass(kGfxRendererOpenGLES3x, kPositionAndUVChannels, entries, program.text));
        MakeBlitPass(pass.m_State);
        pass.m_State.m_Name = program.name.c_str();
    }
    constexpr uint32_t kCompositeChannels = kPositionAndUVChannels | 1u << kShaderChannelColor;
    SerializedPass& composite = subShader.m_Passes.emplace_back(MakeProgramPass(kGfxRendererOpenGLES3x, kCompositeChannels, entries, GetVideoCompositeProgram()));
    composite.m_State.culling = SerializedShaderFloatValue(0.0f);
    composite.m_State.rtBlend[0].srcBlend = SerializedShaderFloatValue(kBlendSourceAlpha);
    composite.m_State.rtBlend[0].destBlend = SerializedShaderFloatValue(kBlendOneMinusSourceAlpha);
    composite.m_State.rtBlend[0].srcBlendAlpha = SerializedShaderFloatValue(kBlendSourceAlpha);
    composite.m_State.rtBlend[0].destBlendAlpha = SerializedShaderFloatValue(kBlendOneMinusSourceAlpha);
    composite.m_State.m_Name = "Composite_RGBA_TO_RGBA";
    shader->SetParsedForm(std::move(description));
    shader->SetProgramBlobsToWrite({{ShaderCompilerPlatformForRenderer(kGfxRendererOpenGLES3x), WriteProgramBlob(entries)}});
    return shader;
}

// A cube of the edge length around its origin: four vertices per face with UVs from
// (0, 0) at the face's lower left to (1, 1), each face two triangles wound clockwise as
// seen from outside.
Mesh* NewCubeMesh(float size)
{
    Mesh* mesh = NewObject<Mesh>();
    mesh->SetName("Cube");
    constexpr uint32_t kVertexCount = 24;
    mesh->ResizeVertices(kVertexCount, kLitChannels, 0, DefaultChannelsLayout, DefaultStreamsLayout);
    const VertexData& data = mesh->GetSharedMeshData().m_VertexData;
    const StrideIterator positions = data.GetChannelIterator(kShaderChannelVertex);
    const StrideIterator normals = data.GetChannelIterator(kShaderChannelNormal);
    const StrideIterator uvs = data.GetChannelIterator(kShaderChannelTexCoord0);
    // Outward normal, then the face's right and up axes as seen from outside.
    const Vector3f faces[6][3] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    const float half = size * 0.5f;
    std::vector<uint16_t> indices;
    for (uint32_t face = 0; face < 6; ++face)
    {
        const Vector3f& normal = faces[face][0];
        const Vector3f& right = faces[face][1];
        const Vector3f& up = faces[face][2];
        for (uint32_t corner = 0; corner < 4; ++corner)
        {
            const uint32_t vertex = face * 4 + corner;
            *positions.As<Vector3f>(vertex) = (normal + right * corners[corner][0] + up * corners[corner][1]) * half;
            *normals.As<Vector3f>(vertex) = normal;
            *uvs.As<Vector2f>(vertex) = Vector2f((corners[corner][0] + 1) * 0.5f, (corners[corner][1] + 1) * 0.5f);
        }
        for (uint32_t index : {0u, 1u, 2u, 0u, 2u, 3u})
            indices.push_back(uint16_t(face * 4 + index));
    }
    static_assert(kVertexCount <= 0xFFFF, "the cube's indices fit the 16-bit index format");
    SubMesh subMesh;
    subMesh.indexCount = uint32_t(indices.size());
    subMesh.vertexCount = kVertexCount;
    mesh->SetIndexData(kMeshIndexFormat16, indices.data(), subMesh.indexCount, &subMesh, 1);
    mesh->RecalculateBounds();
    mesh->RecalculateSubMeshBounds(0);
    return mesh;
}

// A 4 x 4 RGBA32 checker of the two colours, point-filtered or bilinear, without mips or
// with its chain of 2 x 2 and 1 x 1 (each texel the mean of the four below it, so both
// smaller levels hold the two colours' mean).
Texture2D* NewCheckerTexture(const float (&colors)[2][4], bool bilinear, bool mipMaps)
{
    Texture2D* texture = NewObject<Texture2D>();
    texture->SetName("Checker");
    const int mipCount = mipMaps ? 3 : 1;
    texture->InitializeStorage(4, 4, kTexFormatRGBA32, mipMaps ? uint32_t(kTex2DCreateMips) : 0u, 1, mipCount);
    ColorRGBA32 texels[16];
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const float* color = colors[(x + y) & 1];
            texels[y * 4 + x] = ColorRGBA32(uint8_t(color[0]), uint8_t(color[1]), uint8_t(color[2]), uint8_t(color[3]));
        }
    texture->SetPixels32(0, texels, 16);
    if (mipMaps)
    {
        uint8_t mean[4];
        for (int c = 0; c < 4; ++c)
            mean[c] = uint8_t((int(colors[0][c]) + int(colors[1][c]) + 1) / 2);
        const ColorRGBA32 flat(mean[0], mean[1], mean[2], mean[3]);
        const ColorRGBA32 level1[4] = {flat, flat, flat, flat};
        texture->SetPixels32(1, level1, 4);
        texture->SetPixels32(2, &flat, 1);
    }
    texture->SetFilterMode(bilinear ? kTexFilterBilinear : kTexFilterNearest);
    texture->SetWrapMode(kTexWrapClamp);
    return texture;
}

// The scene's default spot cookie ("Soft.psd" among the engine's resources): a soft disc
// that spot lights without a cookie of their own are shaped by, full out to three
// quarters of the cone's radius and fading to nothing at its edge, in every channel;
// bilinear and clamped, so that past the edge it stays dark.
Texture2D* NewSpotCookieTexture()
{
    constexpr int kSize = 64;
    Texture2D* texture = NewObject<Texture2D>();
    texture->SetName("Soft");
    texture->InitializeStorage(kSize, kSize, kTexFormatRGBA32, 0u, 1, 1);
    std::vector<ColorRGBA32> texels(size_t(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const float u = (float(x) + 0.5f) / float(kSize) * 2.0f - 1.0f, v = (float(y) + 0.5f) / float(kSize) * 2.0f - 1.0f;
            const float r = std::sqrt(u * u + v * v);
            const uint8_t value = uint8_t(std::lround(255.0f * std::clamp((1.0f - r) * 4.0f, 0.0f, 1.0f)));
            texels[size_t(y) * kSize + size_t(x)] = ColorRGBA32(value, value, value, value);
        }
    texture->SetPixels32(0, texels.data(), int(texels.size()));
    texture->SetFilterMode(kTexFilterBilinear);
    texture->SetWrapMode(kTexWrapClamp);
    return texture;
}

// The objects of every file, created for writing and destroyed afterwards.
class BundleObjects
{
public:
    BundleObjects(const BundleDescription& description, const std::vector<uint8_t>& defaultFontFace) : m_Content(description, defaultFontFace)
    {
        // Room for every file, so that a file's record stays where it is while the next
        // ones are added.
        m_Files.reserve(kLargestBundleFileCount + m_Content.Scenes().size());
        // The script assets come first: the script manager lists them.
        std::vector<Object*> scripts;
        if (!description.behaviour.name.empty())
            scripts.push_back(NewLoose(NewScriptAsset(description.behaviour)));
        for (NovaScript* script : m_Content.Scripts())
            scripts.push_back(script);

        // Every shader of the bundle is mapped by its name: the splash draws its quads
        // with the GUI texture shader, scripts and materials find the others.
        Shader* guiTexture = nullptr;
        if (description.showSplash)
            guiTexture = NewLoose(NewProgramShader("Hidden/Internal-GUITexture", GetGUITextureShaderSource(), kGfxRendererOpenGLES3x,
                                                   kPositionChannels | 1u << kShaderChannelColor | 1u << kShaderChannelTexCoord0,
                                                   {{"_MainTex", 4, {0.0f, 0.0f, 0.0f, 0.0f}}}, &MakeOverlayPass));
        const SceneCubeDescription& cube = description.cube;
        // The built-in lit shader, when the cube, the ground, the figure or the game's
        // content (the map scene's blocks) draws with it.
        Shader* standardShader = nullptr;
        if (cube.UsesStandardShader() || !description.ground.name.empty() || !description.figure.name.empty() || description.gameContent)
            standardShader = NewLoose(NewStandardShader());
        Shader* cubeShader = nullptr;
        if (!cube.name.empty())
            cubeShader = cube.UsesStandardShader() ? standardShader
                                                   : NewLoose(NewProgramShader(cube.shaderName, cube.shaderSource, cube.shaderRenderer, kPositionAndUVChannels,
                                                                               {{"_Color", 0, {1, 1, 1, 1}}, {"_MainTex", 4, {0, 0, 0, 0}}}));
        Shader* ownShader = nullptr;
        if (!description.shader.name.empty())
            ownShader = NewLoose(NewProgramShader(description.shader.name, description.shader.source, kGfxRendererOpenGLES3x, kPositionAndUVChannels,
                                                  {{"_Color", 0, {1, 1, 1, 1}}, {"_MainTex", 4, {0, 0, 0, 0}}}));
        // The sprites' shader, when the sprite, the box or the particles draw with it.
        Shader* spriteShader = nullptr;
        if (!description.sprite.name.empty() || !description.boxCollider.name.empty() || !description.particles.name.empty())
            spriteShader = NewLoose(NewProgramShader("Sprites/Default", GetSpriteShaderSource(), kGfxRendererOpenGLES3x,
                                                     kPositionChannels | 1u << kShaderChannelColor | 1u << kShaderChannelTexCoord0,
                                                     {{"_MainTex", 4, {0.0f, 0.0f, 0.0f, 0.0f}}}, &MakeSpritePass));
        Shader* shadowCollection = nullptr;
        if (description.directionalLight.shadows != kSceneLightNoShadows)
            shadowCollection = NewLoose(NewScreenSpaceShadowsShader());
        Shader* errorShader = NewLoose(NewProgramShader("Hidden/InternalErrorShader", GetErrorShaderSource(), kGfxRendererOpenGLES3x, kPositionChannels, {}));
        Shader* clearShader = NewLoose(NewClearShader(GetClearShaderSource(), kGfxRendererOpenGLES3x, kPositionChannels | 1u << kShaderChannelColor));
        Shader* textShader = NewLoose(NewProgramShader(kBuiltinTextShaderName, GetTextShaderSource(), kGfxRendererOpenGLES3x,
                                                       kPositionChannels | 1u << kShaderChannelColor | 1u << kShaderChannelTexCoord0,
                                                       {{"_Color", 0, {1, 1, 1, 1}}, {"_MainTex", 4, {0, 0, 0, 0}}}, &MakeTextPass));
        // The copy blit, found by its name: a camera that renders into an intermediate
        // texture reaches the screen through it.
        Shader* blitCopy = NewLoose(NewProgramShader("Hidden/BlitCopy", GetBlitCopyShaderSource(), kGfxRendererOpenGLES3x, kPositionAndUVChannels,
                                                     {{"_MainTex", 4, {0.0f, 0.0f, 0.0f, 0.0f}}}, &MakeBlitPass));
        // The blit's other built-in kinds, the cube copy, blur and blend and the stencil
        // marks, found by name as they are first needed.
        Shader* blitKinds[] = {
            NewLoose(NewProgramShader("Hidden/BlitCopyDepth", GetBlitCopyDepthShaderSource(), kGfxRendererOpenGLES3x, kPositionAndUVChannels,
                                      {{"_MainTex", 4, {0.0f, 0.0f, 0.0f, 0.0f}}}, &MakeBlitPass)),
            NewLoose(NewProgramShader("Hidden/ConvertTexture", GetConvertTextureShaderSource(), kGfxRendererOpenGLES3x, kPositionAndUVChannels,
                                      {{"_MainTex", 4, {0.0f, 0.0f, 0.0f, 0.0f}, kTexDimCUBE}}, &MakeBlitPass)),
            NewLoose(NewProgramShader("Hidden/BlitToDepth", GetBlitToDepthShaderSource(), kGfxRendererOpenGLES3x, kPositionAndUVChannels,
                                      {{"_MainTex", 4, {0.0f, 0.0f, 0.0f, 0.0f}}}, &MakeDepthBlitPass)),
            NewLoose(NewProgramShader("Hidden/VR/BlitTexArraySlice", GetBlitTexArraySliceShaderSource(), kGfxRendererOpenGLES3x, kPositionAndUVChannels,
                                      {{"_MainTex", 4, {0.0f, 0.0f, 0.0f, 0.0f}, kTexDim2DArray}, {"_ArraySliceIndex", 2, {0.0f, 0.0f, 0.0f, 0.0f}}},
                                      &MakeBlitPass)),
            NewLoose(NewProgramShader("Hidden/VR/BlitTexArraySliceToDepth", GetBlitTexArraySliceToDepthShaderSource(), kGfxRendererOpenGLES3x,
                                      kPositionAndUVChannels,
                                      {{"_MainTex", 4, {0.0f, 0.0f, 0.0f, 0.0f}, kTexDim2DArray}, {"_ArraySliceIndex", 2, {0.0f, 0.0f, 0.0f, 0.0f}}},
                                      &MakeDepthBlitPass)),
            // The reflection probes' copy, blur and blend of cube mips.
            NewLoose(NewProgramShader("Hidden/CubeBlend", GetCubeBlendShaderSource(), kGfxRendererOpenGLES3x, kPositionAndUVChannels,
                                      {{"_TexA", 4, {0.0f, 0.0f, 0.0f, 0.0f}, kTexDimCUBE},
                                       {"_TexB", 4, {0.0f, 0.0f, 0.0f, 0.0f}, kTexDimCUBE},
                                       {"_value", 2, {0.0f, 0.0f, 0.0f, 0.0f}},
                                       {"_Level", 2, {0.0f, 0.0f, 0.0f, 0.0f}}},
                                      &MakeBlitPass)),
            NewLoose(NewProgramShader("Hidden/CubeCopy", GetCubeCopyShaderSource(), kGfxRendererOpenGLES3x, kPositionAndUVChannels,
                                      {{"_MainTex", 4, {0.0f, 0.0f, 0.0f, 0.0f}, kTexDimCUBE}, {"_Level", 2, {0.0f, 0.0f, 0.0f, 0.0f}}}, &MakeBlitPass)),
            NewLoose(NewProgramShader("Hidden/CubeBlur", GetCubeBlurShaderSource(), kGfxRendererOpenGLES3x, kPositionAndUVChannels,
                                      {{"_MainTex", 4, {0.0f, 0.0f, 0.0f, 0.0f}, kTexDimCUBE},
                                       {"_Level", 2, {0.0f, 0.0f, 0.0f, 0.0f}},
                                       {"_Texel", 2, {0.0f, 0.0f, 0.0f, 0.0f}},
                                       {"_Scale", 2, {1.0f, 0.0f, 0.0f, 0.0f}},
                                       {"_Radius", 2, {3.0f, 0.0f, 0.0f, 0.0f}}},
                                      &MakeBlitPass)),
            // The deferred lights mark the stencil inside their volumes with it.
            NewLoose(NewProgramShader("Hidden/Internal-StencilWrite", GetStencilWriteShaderSource(), kGfxRendererOpenGLES3x, kPositionChannels, {},
                                      &MakeStencilMarkPass)),
            NewLoose(NewDeferredShadingShader()),
            NewLoose(NewDeferredReflectionsShader()),
            NewLoose(NewPrePassLightingShader()),
            // A deferred camera's depth-normals, combined from its depth and G-buffer normals.
            NewLoose(NewProgramShader("Hidden/Internal-CombineDepthNormals", GetCombineDepthNormalsShaderSource(), kGfxRendererOpenGLES3x,
                                      kPositionAndUVChannels, {}, &MakeBlitPass)),
        };
        // The to-depth kinds of multisampled sources, whose programs only a device that
        // samples multisampled textures makes. They sit among the engine's own resources,
        // which are read object by object as they are first asked for: a device without
        // the feature finds them unsupported only when such a blit is asked of it.
        Shader* multisampledBlitKinds[] = {
            NewLoose(RequiringFeatures(NewProgramShader("Hidden/BlitToDepth_MSAA", GetBlitToDepthMSAAShaderSource(), kGfxRendererOpenGLES3x,
                                                        kPositionAndUVChannels, {{"_MainTex", 4, {0.0f, 0.0f, 0.0f, 0.0f}}}, &MakeDepthBlitPass),
                                       kShaderRequireMSAATexture)),
            NewLoose(RequiringFeatures(NewProgramShader("Hidden/VR/BlitTexArraySliceToDepth_MSAA", GetBlitTexArraySliceToDepthMSAAShaderSource(),
                                                        kGfxRendererOpenGLES3x, kPositionAndUVChannels,
                                                        {{"_MainTex", 4, {0.0f, 0.0f, 0.0f, 0.0f}, kTexDim2DArray},
                                                         {"_ArraySliceIndex", 2, {0.0f, 0.0f, 0.0f, 0.0f}}},
                                                        &MakeDepthBlitPass),
                                       kShaderRequireMSAATexture | kShaderRequire2DArray)),
        };
        constexpr uint32_t kGlowChannels = kPositionChannels | 1u << kShaderChannelColor | 1u << kShaderChannelTexCoord0;
        Shader* haloShader = NewLoose(NewProgramShader(kHaloShaderName, GetHaloShaderSource(), kGfxRendererOpenGLES3x, kGlowChannels, {}, &MakeGlowPass));
        Shader* flareShader = NewLoose(NewProgramShader(kLensFlareShaderName, GetLensFlareShaderSource(), kGfxRendererOpenGLES3x, kGlowChannels,
                                                        {{"_FlareTexture", 4, {0.0f, 0.0f, 0.0f, 0.0f}}}, &MakeFlarePass));
        // The canvases' default materials are made on their shaders, found by name.
        Shader* uiShader = NewLoose(NewUIShader("UI/Default", false));
        Shader* uiETC1Shader = NewLoose(NewUIShader("UI/DefaultETC1", true));
        // Video players convert and draw their frames through the video decode shader.
        Shader* videoDecodeShader = NewLoose(NewVideoDecodeShader());
        // The rich-text package's font and sprite assets make their materials on its shaders.
        std::vector<Shader*> richTextShaders;
        if (std::find(description.scriptAssemblies.begin(), description.scriptAssemblies.end(), kRichTextAssemblyName) != description.scriptAssemblies.end())
            for (Shader* shader : NewRichTextShaders())
                richTextShaders.push_back(NewLoose(shader));
        std::vector<Shader*> shaders;
        for (Shader* shader : {guiTexture, standardShader, cubeShader == standardShader ? nullptr : cubeShader, ownShader, spriteShader, shadowCollection, errorShader,
                               clearShader, textShader, blitCopy, haloShader, flareShader, uiShader, uiETC1Shader, videoDecodeShader})
            if (shader != nullptr)
                shaders.push_back(shader);
        shaders.insert(shaders.end(), std::begin(blitKinds), std::end(blitKinds));
        shaders.insert(shaders.end(), std::begin(multisampledBlitKinds), std::end(multisampledBlitKinds));
        shaders.insert(shaders.end(), richTextShaders.begin(), richTextShaders.end());
        // The content's materials draw with the bundle's shaders, found by name.
        m_Content.BindMaterialShaders(shaders);

        PlannedFile& managers = AddFile("globalgamemanagers");
        for (int slot = 0; slot < kGlobalManagerCount; ++slot)
        {
            const TypeRecord* type = GetManagerContext().expectedTypes[slot];
            if (type == nullptr || type->factory == nullptr)
                continue;
            Object* manager = Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefault);
            m_Loose.push_back(manager);
            FillManager(*manager, description, scripts, shaders, &m_Content);
            managers.objects.push_back({manager, slot + 1});
        }
        m_Content.RestoreLookup();

        PlannedFile& managerAssets = AddFile("globalgamemanagers.assets");
        managerAssets.objects.push_back({NewPreloadData(), 1});
        for (Object* script : scripts)
            AddSceneObject(managerAssets, script);
        if (guiTexture != nullptr)
            AddSceneObject(managerAssets, guiTexture);
        if (shadowCollection != nullptr)
            AddSceneObject(managerAssets, shadowCollection);
        AddSceneObject(managerAssets, blitCopy);
        for (Shader* blitKind : blitKinds)
            AddSceneObject(managerAssets, blitKind);
        AddSceneObject(managerAssets, haloShader);
        AddSceneObject(managerAssets, flareShader);
        AddSceneObject(managerAssets, uiShader);
        AddSceneObject(managerAssets, uiETC1Shader);
        AddSceneObject(managerAssets, videoDecodeShader);
        for (Shader* shader : richTextShaders)
            AddSceneObject(managerAssets, shader);

        m_SceneRoot = CreateGameObjectWithComponents(description.level0ObjectName.c_str(), "Transform", nullptr);
        PlannedFile& level = AddFile("level0");
        level.objects.push_back({m_SceneRoot, 1});
        level.objects.push_back({m_SceneRoot->GetTransformComponent(), 2});
        AudioClip* tone = nullptr;
        if (!description.camera.name.empty() && description.camera.tone.frequency > 0.0f)
            tone = NewLoose(NewToneClip(description.camera.tone, WriteToneWav(description.camera.tone).size()));
        if (!description.camera.name.empty())
            AddCamera(level, description.camera, tone);
        if (!description.behaviour.name.empty())
            AddBehaviour(level, description.behaviour, static_cast<NovaScript&>(*scripts.front()));
        if (!description.particles.name.empty())
            AddParticleSystem(level, description.particles);
        if (!description.label.name.empty())
            AddLabel(level, description.label);
        // The content's scenes, after the description's: level1 follows a single first scene.
        for (size_t scene = 0; scene < m_Content.Scenes().size(); ++scene)
        {
            const std::string name = "level" + std::to_string(description.scenes.size() + scene);
            PlannedFile& contentLevel = AddFile(name.c_str());
            for (Object* object : m_Content.Scenes()[scene].objects)
                AddSceneObject(contentLevel, object);
        }

        if (!m_Content.Assets().empty())
        {
            PlannedFile& resources = AddFile(kContentResourcesFile);
            for (const BundleContentAsset& asset : m_Content.Assets())
            {
                if (asset.prefabObjects.empty())
                    AddSceneObject(resources, asset.asset);
                for (Object* object : asset.prefabObjects)
                    AddSceneObject(resources, object);
            }
        }

        PlannedFile& shared = AddFile("sharedassets0.assets");
        shared.objects.push_back({NewPreloadData(), 1});
        // The shader goes first: writing a material may build the shader's runtime form,
        // which frees the description the shader writes.
        if (standardShader != nullptr)
            AddSceneObject(shared, standardShader);
        if (cubeShader != nullptr)
            AddCube(level, shared, cube, *cubeShader, cubeShader != standardShader);
        if (tone != nullptr)
            AddSceneObject(shared, tone);
        if (ownShader != nullptr)
            AddSceneObject(shared, ownShader);
        if (!description.ground.name.empty())
            AddGround(level, shared, description.ground, *standardShader);
        if (!description.directionalLight.name.empty())
            AddLight(level, description.directionalLight, kLightDirectional);
        if (!description.pointLight.name.empty())
            AddLight(level, description.pointLight, kLightPoint);
        if (!description.figure.name.empty())
            AddFigure(level, shared, description.figure, *standardShader);
        if (spriteShader != nullptr)
        {
            AddSceneObject(shared, spriteShader);
            Material* material = NewLoose(NewObject<Material>());
            material->SetName("Sprites");
            material->SetShaderReference(PPtr<Shader>(spriteShader));
            const float white[2][4] = {{255, 255, 255, 255}, {255, 255, 255, 255}};
            Texture2D* texture = NewLoose(NewCheckerTexture(white, false, false));
            AddSceneObject(shared, texture);
            AddSceneObject(shared, material);
            // The particles' quads carry their colour in their vertices, as the sprites'.
            if (m_ParticleRenderer != nullptr)
            {
                m_ParticleRenderer->SetMaterialCount(1);
                m_ParticleRenderer->SetMaterialID(material->GetInstanceID(), 0);
            }
            if (!description.sprite.name.empty())
            {
                const SceneSpriteDescription& sprite = description.sprite;
                AddSprite(level, shared, sprite.name, sprite.position, sprite.size, sprite.size, sprite.color, *texture, *material, true);
            }
            if (!description.boxCollider.name.empty())
            {
                const SceneBoxColliderDescription& box = description.boxCollider;
                AddSprite(level, shared, box.name, box.position, box.size[0], box.size[1], box.color, *texture, *material, false);
            }
        }

        // The engine's own resources, each where the built-in resource table looks for it.
        PlannedFile& resources = AddFile("nuvro default resources");
        resources.referencePath = kDefaultResourcesPath;
        const int32_t shaderClass = Shader::GetTypeStatic()->persistentTypeID;
        resources.objects.push_back({errorShader, GetBuiltinResourceLocalIdentifier("Internal-ErrorShader.shader", shaderClass)});
        resources.objects.push_back({clearShader, GetBuiltinResourceLocalIdentifier("Internal-Clear.shader", shaderClass)});
        // Beyond the identifiers of the built-in resource table: only the script mapper names them.
        int64_t multisampledBlitIdentifier = kMultisampledBlitResourceIdentifier;
        for (Shader* shader : multisampledBlitKinds)
            resources.objects.push_back({shader, multisampledBlitIdentifier++});
        for (int type = 0; type < kPrimitiveMeshCount; ++type)
        {
            const PrimitiveMeshInfo& primitive = GetPrimitiveMeshInfo(type);
            resources.objects.push_back({NewLoose(NewPrimitiveMesh(primitive.meshName, BuildPrimitiveMeshGeometry(type))),
                                         GetBuiltinResourceLocalIdentifier(primitive.resourceName, Mesh::GetTypeStatic()->persistentTypeID)});
        }
        // The deferred lights' volumes.
        for (int kind = 0; kind < kLightVolumeMeshCount; ++kind)
        {
            const PrimitiveMeshInfo& volume = GetLightVolumeMeshInfo(kind);
            resources.objects.push_back({NewLoose(NewPrimitiveMesh(volume.meshName, BuildLightVolumeGeometry(kind))),
                                         GetBuiltinResourceLocalIdentifier(volume.resourceName, Mesh::GetTypeStatic()->persistentTypeID)});
        }
        resources.objects.push_back(
            {NewLoose(NewSpotCookieTexture()), GetBuiltinResourceLocalIdentifier("Soft.psd", Texture2D::GetTypeStatic()->persistentTypeID)});
        AddDefaultFont(resources, *textShader, defaultFontFace);
    }

    // The built-in default font "Arial.ttf" that texts without a font of their own draw
    // with: a dynamic font over the given face, its atlas texture (which the font sizes
    // and fills when it loads) and its material of the text shader over that atlas. The
    // shader goes first, as for every material.
    void AddDefaultFont(PlannedFile& resources, Shader& textShader, const std::vector<uint8_t>& face)
    {
        Texture2D* texture = NewLoose(NewObject<Texture2D>());
        texture->SetName("Font Texture");
        texture->InitializeStorage(1, 1, kTexFormatAlpha8, 0, 1, 1);
        texture->SetFilterMode(kTexFilterBilinear);
        texture->SetWrapMode(kTexWrapClamp);
        Material* material = NewLoose(NewObject<Material>());
        material->SetName("Font Material");
        material->SetShaderReference(PPtr<Shader>(&textShader));
        material->GetSavedProperties().m_TexEnvs[GetPropertyNameID("_MainTex")].m_Texture = texture->GetInstanceID();
        TextRendering::Font* font = NewLoose(NewObject<TextRendering::Font>());
        font->ResetToDefaults();
        font->SetName("Arial");
        font->m_ConvertCase = TextRendering::kFontDynamic;
        font->m_FontSize = kDefaultFontSize;
        font->m_Texture = PPtr<Texture>(texture);
        font->m_DefaultMaterial = PPtr<Material>(material);
        font->GetFaceSource().fontData = face;
        font->GetFaceSource().names = {"Arial"};
        const char* const resource = "Arial.ttf";
        resources.objects.push_back({&textShader, GetBuiltinResourceLocalIdentifier("Font.shader", Shader::GetTypeStatic()->persistentTypeID)});
        resources.objects.push_back({texture, GetBuiltinResourceLocalIdentifier(resource, Texture2D::GetTypeStatic()->persistentTypeID)});
        resources.objects.push_back({material, GetBuiltinResourceLocalIdentifier(resource, Material::GetTypeStatic()->persistentTypeID)});
        resources.objects.push_back({font, GetBuiltinResourceLocalIdentifier(resource, TextRendering::Font::GetTypeStatic()->persistentTypeID)});
    }

    ~BundleObjects()
    {
        for (GameObject* root : m_SceneObjects)
            DestroyObjectImmediate(root, true);
        DestroyObjectImmediate(m_SceneRoot, true);
        for (Object* object : m_Loose)
            Object::DestroyPersistentAware(object);
    }

    BundleObjects(const BundleObjects&) = delete;
    BundleObjects& operator=(const BundleObjects&) = delete;

    const std::vector<PlannedFile>& Files() const { return m_Files; }
    const std::vector<BundleStreamingAsset>& StreamingAssets() const { return m_Content.StreamingAssets(); }
    // The content's errors and the figure's, if any: nothing is written with one.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors = m_Content.Errors();
        if (!m_FigureError.empty())
            errors.push_back(m_FigureError);
        return errors;
    }

private:
    static constexpr size_t kLargestBundleFileCount = 6;
    PlannedFile& AddFile(const char* name)
    {
        DebugAssert(m_Files.size() < m_Files.capacity());
        m_Files.push_back(PlannedFile{name, name, {}});
        return m_Files.back();
    }
    // The camera's game object with its Transform and Camera, after the file's objects;
    // with a tone clip also the listener and a source that plays the clip on awake.
    void AddCamera(PlannedFile& level, const SceneCameraDescription& description, AudioClip* tone)
    {
        GameObject* object = tone != nullptr ? CreateGameObjectWithComponents(description.name.c_str(), "Transform", "Camera", "AudioListener", "AudioSource", nullptr)
                                             : CreateGameObjectWithComponents(description.name.c_str(), "Transform", "Camera", nullptr);
        m_SceneObjects.push_back(object);
        // The tag the main-camera lookup finds.
        object->SetTagInternal(uint16_t(BuiltinTagNumber("MainCamera")));
        Transform& transform = *object->QueryComponent<Transform>();
        const Vector3f position(description.position[0], description.position[1], description.position[2]);
        transform.SetPosition(position);
        transform.LookAt(Vector3f(description.target[0], description.target[1], description.target[2]), Vector3f(0.0f, 1.0f, 0.0f));
        Camera& camera = *object->QueryComponent<Camera>();
        camera.SetClearFlags(kCameraClearSolidColor);
        const float* color = description.background;
        camera.SetBackgroundColor(ColorRGBAf(color[0], color[1], color[2], color[3]));
        camera.SetFov(description.fieldOfView);
        camera.SetNear(description.nearClip);
        camera.SetFar(description.farClip);
        camera.SetForceIntoRenderTexture(description.forceIntoTexture);
        AddSceneObject(level, object);
        AddSceneObject(level, &transform);
        AddSceneObject(level, &camera);
        if (tone != nullptr)
        {
            AudioSource& source = *object->QueryComponent<AudioSource>();
            source.m_AudioClip = tone;
            source.m_PlayOnAwake = true;
            AddSceneObject(level, object->QueryComponent<AudioListener>());
            AddSceneObject(level, &source);
        }
    }
    // The label's screen-space canvas (a game object of its name with a rect transform and
    // an overlay canvas) and below it "Text", a rect transform of the label's size at the
    // canvas's top right corner, the margin in from both edges, with a canvas renderer that
    // scripts fill.
    void AddLabel(PlannedFile& level, const SceneLabelDescription& label)
    {
        GameObject* canvasObject = CreateGameObjectWithComponents(label.name.c_str(), "RectTransform", "Canvas", nullptr);
        m_SceneObjects.push_back(canvasObject);
        UI::Canvas& canvas = *canvasObject->QueryComponent<UI::Canvas>();
        canvas.SetRenderMode(UI::kScreenSpaceOverlay);
        GameObject* textObject = CreateGameObjectWithComponents(kLabelTextName, "RectTransform", "CanvasRenderer", nullptr);
        UI::RectTransform& text = *static_cast<UI::RectTransform*>(textObject->QueryComponent<Transform>());
        text.SetParent(canvasObject->QueryComponent<Transform>());
        const Vector2f corner(1.0f, 1.0f);
        text.SetAnchorMin(corner);
        text.SetAnchorMax(corner);
        text.SetPivot(corner);
        text.SetSizeDelta(Vector2f(label.size[0], label.size[1]));
        text.SetAnchoredPosition(Vector2f(-label.margin, -label.margin));
        AddSceneObject(level, canvasObject);
        AddSceneObject(level, canvasObject->QueryComponent<Transform>());
        AddSceneObject(level, &canvas);
        AddSceneObject(level, textObject);
        AddSceneObject(level, &text);
        AddSceneObject(level, textObject->QueryComponent<UI::CanvasRenderer>());
    }
    // A script asset naming the behaviour's class, with the default execution order.
    static NovaScript* NewScriptAsset(const SceneBehaviourDescription& description)
    {
        NovaScript* script = NewObject<NovaScript>();
        script->SetName(description.className.c_str());
        script->SetNames(description.className.c_str(), description.nameSpace.c_str(), description.assemblyName.c_str());
        return script;
    }
    // The behaviour's game object with its Transform and a script behaviour naming the
    // script asset. The tool runs no scripts, so the behaviour gets no instance here;
    // the player makes it when the scene loads.
    void AddBehaviour(PlannedFile& level, const SceneBehaviourDescription& description, NovaScript& script)
    {
        GameObject* object = CreateGameObjectWithComponents(description.name.c_str(), "Transform", "NovaBehaviour", nullptr);
        m_SceneObjects.push_back(object);
        NovaBehaviour& behaviour = *object->QueryComponent<NovaBehaviour>();
        behaviour.GetManagedReference().SetScriptByID(behaviour, script.GetInstanceID(), nullptr);
        AddSceneObject(level, object);
        AddSceneObject(level, object->QueryComponent<Transform>());
        AddSceneObject(level, &behaviour);
    }
    // The particle system's game object with its Transform, the system and its renderer
    // (the system adds the renderer it requires): a fixed seed, the burst at time 0 and the
    // rate over time, and the start values of its particles.
    void AddParticleSystem(PlannedFile& level, const SceneParticlesDescription& particles)
    {
        GameObject* object = CreateGameObjectWithComponents(particles.name.c_str(), "Transform", "ParticleSystem", nullptr);
        m_SceneObjects.push_back(object);
        Transform& transform = *object->QueryComponent<Transform>();
        transform.SetPosition(Vector3f(particles.position[0], particles.position[1], particles.position[2]));
        ParticleSystem& system = *object->QueryComponent<ParticleSystem>();
        ParticleSystemReadOnlyState& header = system.GetReadOnlyState();
        header.autoRandomSeed = false;
        header.randomSeed = particles.seed;
        ParticleSystemModuleSet& modules = system.GetModules();
        ParticleSystemEmissionData& emission = modules.emission.GetData();
        emission.rateOverTime.SetScalar(particles.rate);
        emission.burstCount = particles.burst > 0 ? 1 : 0;
        if (particles.burst > 0)
        {
            ParticleSystemEmissionBurst& burst = emission.bursts[0];
            burst.Reset();
            burst.time = 0.0f;
            burst.countCurve.SetScalar(float(particles.burst));
            burst.cycleCount = 1;
        }
        InitialModule& initial = modules.initial;
        initial.startLifetime.SetScalar(particles.lifetime);
        initial.startSpeed.SetScalar(particles.speed);
        initial.startSize.SetScalar(particles.size);
        initial.startColor.Reset(kMMGColor);
        initial.startColor.maxColor = ColorRGBAf(particles.color[0], particles.color[1], particles.color[2], particles.color[3]);
        m_ParticleRenderer = object->QueryComponent<ParticleSystemRenderer>();
        AddSceneObject(level, object);
        AddSceneObject(level, &transform);
        AddSceneObject(level, &system);
        AddSceneObject(level, m_ParticleRenderer);
    }
    // The cube's game object in the first scene, its mesh, texture, material and shader
    // in the shared assets.
    void AddCube(PlannedFile& level, PlannedFile& shared, const SceneCubeDescription& cube, Shader& cubeShader, bool writeShader)
    {
        Shader* shader = &cubeShader;
        Texture2D* texture = NewLoose(NewCheckerTexture(cube.checker, cube.bilinear, cube.mipMaps));
        Material* material = NewLoose(NewObject<Material>());
        material->SetName("Cube");
        material->SetShaderReference(PPtr<Shader>(shader));
        NuvroPropertySheet& saved = material->GetSavedProperties();
        saved.m_TexEnvs[GetPropertyNameID("_MainTex")].m_Texture = texture->GetInstanceID();
        saved.m_Colors[GetPropertyNameID("_Color")] = ColorRGBAf(cube.color[0], cube.color[1], cube.color[2], cube.color[3]);

        GameObject* object = CreateGameObjectWithComponents(cube.name.c_str(), "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_SceneObjects.push_back(object);
        Transform& transform = *object->QueryComponent<Transform>();
        transform.SetPosition(Vector3f(cube.position[0], cube.position[1], cube.position[2]));
        transform.SetLocalEulerAngles(Vector3f(cube.rotation[0], cube.rotation[1], cube.rotation[2]), kOrderDefault);
        MeshRenderer& renderer = *object->QueryComponent<MeshRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterialID(material->GetInstanceID(), 0);
        MeshFilter& filter = *object->QueryComponent<MeshFilter>();
        AddSceneObject(level, object);
        AddSceneObject(level, &transform);
        AddSceneObject(level, &filter);
        AddSceneObject(level, &renderer);

        // The shader goes first: writing the material may build the shader's runtime form,
        // which frees the description the shader writes.
        if (writeShader)
            AddSceneObject(shared, shader);
        AddSceneObject(shared, texture);
        AddSceneObject(shared, material);
        if (cube.hasMesh)
        {
            Mesh* mesh = NewLoose(NewCubeMesh(cube.size));
            filter.SetMesh(mesh);
            AddSceneObject(shared, mesh);
        }
    }
    // The ground's game object with a plane mesh (the primitive plane scaled to its size)
    // and a material of the lit shader; it receives shadows and casts none.
    void AddGround(PlannedFile& level, PlannedFile& shared, const SceneGroundDescription& ground, Shader& shader)
    {
        Texture2D* texture = NewLoose(NewCheckerTexture(ground.checker, true, true));
        Material* material = NewLoose(NewObject<Material>());
        material->SetName("Ground");
        material->SetShaderReference(PPtr<Shader>(&shader));
        NuvroPropertySheet& saved = material->GetSavedProperties();
        saved.m_TexEnvs[GetPropertyNameID("_MainTex")].m_Texture = texture->GetInstanceID();
        saved.m_Colors[GetPropertyNameID("_Color")] = ColorRGBAf(ground.color[0], ground.color[1], ground.color[2], ground.color[3]);
        constexpr int kPlanePrimitive = 4;
        Mesh* mesh = NewLoose(NewPrimitiveMesh("Ground", BuildPrimitiveMeshGeometry(kPlanePrimitive)));

        GameObject* object = CreateGameObjectWithComponents(ground.name.c_str(), "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_SceneObjects.push_back(object);
        Transform& transform = *object->QueryComponent<Transform>();
        transform.SetPosition(Vector3f(ground.position[0], ground.position[1], ground.position[2]));
        // The primitive plane is 10 units on a side.
        const float scale = ground.size / 10.0f;
        transform.SetLocalScale(Vector3f(scale, 1.0f, scale));
        MeshRenderer& renderer = *object->QueryComponent<MeshRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterialID(material->GetInstanceID(), 0);
        renderer.SetShadowCastingMode(0);
        renderer.SetReceiveShadows(true);
        MeshFilter& filter = *object->QueryComponent<MeshFilter>();
        filter.SetMesh(mesh);
        AddSceneObject(level, object);
        AddSceneObject(level, &transform);
        AddSceneObject(level, &filter);
        AddSceneObject(level, &renderer);
        AddSceneObject(shared, texture);
        AddSceneObject(shared, material);
        AddSceneObject(shared, mesh);
    }
    // A sprite of width x height world units over the whole texture, its game object with a
    // sprite renderer in the colour and a box collider of its size; a dynamic 2D rigid
    // body when it falls, none (a static collider) when it does not.
    void AddSprite(PlannedFile& level, PlannedFile& shared, const std::string& name, const float (&position)[3], float width, float height,
                   const float (&color)[4], Texture2D& texture, Material& material, bool falls)
    {
        Sprite* sprite = NewLoose(NewObject<Sprite>());
        sprite->SetName(name.c_str());
        const float texels = float(texture.GetDataWidth());
        sprite->GetStored().m_Rect = Rectf(0, 0, texels, texels);
        sprite->GetStored().m_Pivot = Vector2f(0.5f, 0.5f);
        sprite->GetStored().m_PixelsToUnits = texels / width;
        SpriteRenderRecord& record = sprite->GetRenderRecord();
        record.texture = PPtr<Texture2D>(texture.GetInstanceID());
        record.textureRect = Rectf(0, 0, texels, texels);
        // The UVs below are final: the whole texture over the quad.
        record.settingsRaw = kSpriteSettingsFinalUVs;
        SharedMeshData* mesh = record.AcquireWritableMesh();
        mesh->m_VertexData.Resize(4, (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0), 0, DefaultStreamsLayout, DefaultChannelsLayout);
        const float corners[4][2] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
        for (uint32_t i = 0; i < 4; ++i)
        {
            *mesh->m_VertexData.GetChannelIterator(kShaderChannelVertex).As<Vector3f>(i) = Vector3f(corners[i][0] * width, corners[i][1] * height, 0.0f);
            *mesh->m_VertexData.GetChannelIterator(kShaderChannelTexCoord0).As<Vector2f>(i) = Vector2f(corners[i][0] + 0.5f, corners[i][1] + 0.5f);
        }
        mesh->m_IndexFormat = kMeshIndexFormat16;
        const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
        mesh->m_IndexBuffer.resize_initialized(sizeof(indices), 0);
        std::memcpy(mesh->m_IndexBuffer.data(), indices, sizeof(indices));
        SharedMeshSubMesh subMesh;
        subMesh.indexCount = 6;
        subMesh.vertexCount = 4;
        mesh->subMeshes.push_back(subMesh);
        mesh->RefreshView();
        mesh->Release();

        GameObject* object = falls ? CreateGameObjectWithComponents(name.c_str(), "Transform", "SpriteRenderer", "Rigidbody2D", "BoxCollider2D", nullptr)
                                   : CreateGameObjectWithComponents(name.c_str(), "Transform", "SpriteRenderer", "BoxCollider2D", nullptr);
        m_SceneObjects.push_back(object);
        Transform& transform = *object->QueryComponent<Transform>();
        transform.SetPosition(Vector3f(position[0], position[1], position[2]));
        SpriteRenderer& renderer = *object->QueryComponent<SpriteRenderer>();
        renderer.SetSprite(sprite->GetInstanceID());
        renderer.SetColor(ColorRGBAf(color[0], color[1], color[2], color[3]));
        renderer.SetMaterialCount(1);
        renderer.SetMaterialID(material.GetInstanceID(), 0);
        BoxCollider2D& collider = *object->QueryComponent<BoxCollider2D>();
        collider.SetSize(Vector2f(width, height));
        AddSceneObject(level, object);
        AddSceneObject(level, &transform);
        AddSceneObject(level, &renderer);
        if (falls)
            AddSceneObject(level, object->QueryComponent<Rigidbody2D>());
        AddSceneObject(level, &collider);
        AddSceneObject(shared, sprite);
    }
    // The skinned figure's hierarchy in the first scene; its white texture, mesh, material,
    // clips and controller in the shared assets.
    void AddFigure(PlannedFile& level, PlannedFile& shared, const SceneFigureDescription& figure, Shader& litShader)
    {
        const float white[2][4] = {{255, 255, 255, 255}, {255, 255, 255, 255}};
        Texture2D* texture = NewLoose(NewCheckerTexture(white, true, false));
        SceneFigureObjects objects;
        if (!NewSceneFigure(figure, litShader, *texture, objects, m_FigureError))
            return;
        m_SceneObjects.push_back(objects.root);
        for (Object* object : objects.sceneObjects)
            AddSceneObject(level, object);
        AddSceneObject(shared, texture);
        for (Object* asset : objects.assets)
            AddSceneObject(shared, NewLoose(asset));
    }
    // A light's game object with its Transform and Light.
    void AddLight(PlannedFile& level, const SceneLightDescription& description, int type)
    {
        GameObject* object = CreateGameObjectWithComponents(description.name.c_str(), "Transform", "Light", nullptr);
        m_SceneObjects.push_back(object);
        Transform& transform = *object->QueryComponent<Transform>();
        transform.SetPosition(Vector3f(description.position[0], description.position[1], description.position[2]));
        transform.SetLocalEulerAngles(Vector3f(description.rotation[0], description.rotation[1], description.rotation[2]), kOrderDefault);
        Light& light = *object->QueryComponent<Light>();
        light.SetType(type);
        light.SetColor(ColorRGBAf(description.color[0], description.color[1], description.color[2], 1.0f));
        light.SetIntensity(description.intensity);
        light.SetRange(description.range);
        light.SetShadowStrength(description.shadowStrength);
        light.EditSharedData().shadowType = description.shadows;
        light.RefreshDerivedState();
        AddSceneObject(level, object);
        AddSceneObject(level, &transform);
        AddSceneObject(level, &light);
    }
    template<typename T>
    T* NewLoose(T* object)
    {
        m_Loose.push_back(object);
        return object;
    }
    void AddSceneObject(PlannedFile& level, Object* object)
    {
        level.objects.push_back({object, int64_t(level.objects.size()) + 1});
    }
    Object* NewPreloadData()
    {
        Object* preload = NewObject<PreloadData>();
        m_Loose.push_back(preload);
        return preload;
    }

    // Made first and destroyed last: the managers list its scripts and assets.
    BundleContent m_Content;
    std::vector<PlannedFile> m_Files;
    std::vector<Object*> m_Loose;
    GameObject* m_SceneRoot = nullptr;
    std::vector<GameObject*> m_SceneObjects;
    std::string m_FigureError;
    // Drawn with the sprites' material, made after the scene's objects.
    ParticleSystemRenderer* m_ParticleRenderer = nullptr;
};

std::vector<uint8_t> BootConfigText(const BundleDescription& description)
{
    std::string text;
    for (const std::string& line : description.bootLines)
        text += line + "\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    file.close();
    return !file.fail();
}
} // namespace

std::span<const BundleEngineAssembly> GetBundleEngineAssemblies()
{
    return kEngineAssemblies;
}

namespace
{
// The face of the built-in default font, from the system's font package.
bool ReadDefaultFontFace(std::vector<uint8_t>& face, std::string* error)
{
    std::ifstream file(kDefaultFontFaceFile, std::ios::binary);
    face.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad() || face.empty())
    {
        if (error != nullptr)
            *error = std::string("cannot read the default font's face ") + kDefaultFontFaceFile;
        return false;
    }
    return true;
}
} // namespace

std::vector<BundleFile> BuildBundleFiles(const BundleDescription& description, std::string* error)
{
    std::vector<BundleFile> result;
    result.push_back({"boot.config", BootConfigText(description)});

    PersistentManager& previous = GetPersistentManager();
    {
        std::vector<uint8_t> defaultFontFace;
        if (!ReadDefaultFontFace(defaultFontFace, error))
            return {};
        BundleObjects objects(description, defaultFontFace);
        if (const std::vector<std::string> errors = objects.Errors(); !errors.empty())
        {
            if (error != nullptr)
            {
                error->clear();
                for (const std::string& line : errors)
                    *error += (error->empty() ? "" : "\n") + line;
            }
            return {};
        }
        BundleReferenceWriter references(objects.Files());
        SetPersistentManager(&references);
        // The content's resources are written last: a material written before its shader
        // would build the shader's runtime form, which frees the description the shader
        // writes, and the content's materials draw with shaders of every other file.
        const size_t first = result.size();
        size_t resourcesIndex = objects.Files().size();
        for (size_t index = 0; index < objects.Files().size(); ++index)
        {
            result.push_back({objects.Files()[index].name, {}});
            if (objects.Files()[index].name == kContentResourcesFile)
                resourcesIndex = index;
            else
                result.back().bytes = WriteSerializedFile(objects.Files()[index], index, references);
        }
        if (resourcesIndex < objects.Files().size())
            result[first + resourcesIndex].bytes = WriteSerializedFile(objects.Files()[resourcesIndex], resourcesIndex, references);
        SetPersistentManager(&previous);
        if (!description.camera.name.empty() && description.camera.tone.frequency > 0.0f)
            result.push_back({kToneResourceName, WriteToneWav(description.camera.tone)});
        for (const BundleStreamingAsset& asset : objects.StreamingAssets())
            result.push_back({std::string(kBundleStreamingAssetsFolder) + "/" + asset.name, asset.bytes});
    }
    return result;
}

std::vector<uint8_t> BuildInfoFile(const PlayerSettings& settings)
{
    // By the settings' orientation numbers (portrait, portrait upside down, landscape
    // right, landscape left; 4 rotates automatically). The Info file names interface
    // orientations, in which the two landscapes are each other's device orientation.
    const char* const kInterfaceOrientations[] = {"UIInterfaceOrientationPortrait", "UIInterfaceOrientationPortraitUpsideDown",
                                                  "UIInterfaceOrientationLandscapeLeft", "UIInterfaceOrientationLandscapeRight"};
    constexpr int kAutoRotation = 4;
    plist_t orientations = plist_new_array();
    for (int orientation = 0; orientation < 4; ++orientation)
        if (settings.m_DefaultScreenOrientation == kAutoRotation ? settings.GetAllowedAutorotation(orientation)
                                                                 : settings.m_DefaultScreenOrientation == orientation)
            plist_array_append_item(orientations, plist_new_string(kInterfaceOrientations[orientation]));
    PropertyListDictionary info;
    info["UISupportedInterfaceOrientations"] = FoundationObject::OtherWithNode(orientations);
    const std::vector<char> bytes = SerializePropertyListDictionary(info);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<BundleFile> BuildBundleDataFolder(const BundleDescription& description, bool archive, std::string* error)
{
    std::vector<BundleFile> files = BuildBundleFiles(description, error);
    if (!archive || files.empty())
        return files;

    // "boot.config" is read before the archive is mounted, so it stays loose, and so do
    // the streaming assets, which the player opens by their path.
    const std::string streamingPrefix = std::string(kBundleStreamingAssetsFolder) + "/";
    ArchiveBuilder builder;
    std::vector<BundleFile> loose;
    loose.push_back(std::move(files[0]));
    for (size_t i = 1; i < files.size(); ++i)
    {
        if (files[i].name.rfind(streamingPrefix, 0) == 0)
            loose.push_back(std::move(files[i]));
        else
            builder.AddFile(files[i].name, std::string_view(reinterpret_cast<const char*>(files[i].bytes.data()), files[i].bytes.size()));
    }
    ArchiveBuildOptions options;
    options.blockCompression = kCompressionLz4;
    options.engineVersion = EngineVersionText();
    loose.insert(loose.begin() + 1, BundleFile{kPlayerDataArchiveName, builder.Build(options)});
    return loose;
}

bool WriteBundle(const BundleDescription& description, const std::string& bundlePath, bool archive, std::string& error)
{
    namespace fs = std::filesystem;
    const std::vector<BundleFile> files = BuildBundleDataFolder(description, archive, &error);
    if (files.empty())
        return false;

    const fs::path target = fs::absolute(fs::path(bundlePath)).lexically_normal();
    const std::string suffix = "-" + std::to_string(getpid());
    const fs::path partial = target.string() + ".partial" + suffix;
    const fs::path previous = target.string() + ".previous" + suffix;
    std::error_code ec;
    fs::remove_all(partial, ec);
    fs::create_directories(partial / kBundleDataFolder, ec);
    if (ec)
    {
        error = "cannot create " + (partial / kBundleDataFolder).string() + ": " + ec.message();
        return false;
    }
    for (const BundleFile& file : files)
    {
        fs::create_directories((partial / kBundleDataFolder / file.name).parent_path(), ec);
        if (ec || !WriteFile(partial / kBundleDataFolder / file.name, file.bytes))
        {
            error = "cannot write " + (partial / kBundleDataFolder / file.name).string();
            fs::remove_all(partial, ec);
            return false;
        }
    }

    // The player settings as the bundle holds them.
    PlayerSettings* settings = NewObject<PlayerSettings>();
    FillManager(*settings, description, {}, {}, nullptr);
    const std::vector<uint8_t> info = BuildInfoFile(*settings);
    Object::DestroyPersistentAware(settings);
    if (!WriteFile(partial / kBundleInfoFile, info))
    {
        error = "cannot write " + (partial / kBundleInfoFile).string();
        fs::remove_all(partial, ec);
        return false;
    }

    // A bundle already in place steps aside first: a folder cannot be renamed over a
    // folder that still holds files.
    const bool replacing = fs::exists(target, ec);
    if (replacing)
    {
        fs::rename(target, previous, ec);
        if (ec)
        {
            error = "cannot move the old bundle " + target.string() + " aside: " + ec.message();
            fs::remove_all(partial, ec);
            return false;
        }
    }
    fs::rename(partial, target, ec);
    if (ec)
    {
        error = "cannot move the new bundle to " + target.string() + ": " + ec.message();
        std::error_code ignored;
        if (replacing)
            fs::rename(previous, target, ignored);
        fs::remove_all(partial, ignored);
        return false;
    }
    if (replacing)
        fs::remove_all(previous, ec);
    return true;
}
