// Writes the seed corpora of the fuzz targets. Each folder with fuzz targets keeps the
// writer of their seeds beside them (<Name>FuzzSeeds.cpp), built with the project's own
// writers: serialized files of every format version in both byte orders, archives of every
// layout and block compression, type trees, shader records, stored objects of every class
// that has a target, packets, property lists, boot configurations and the inputs of the
// other targets. This program registers the classes and calls each writer.
//
//   nuvro-fuzz-seeds <source root>
//
// Each target's seeds go to <its folder>/FuzzSeeds/<target>/, replacing what is there.
// The output depends on nothing but the writers, so running it again after a format
// change gives a diff of the seeds that changed.

#include <cstdio>
#include <filesystem>

#include "Game/Core/Localization/LocalizationFuzzSeeds.h"
#include "Game/Core/SpriteAnimation/SpriteAnimationFuzzSeeds.h"
#include "Game/Figures/SaveSystemFuzzSeeds.h"
#include "Modules/AI/AIFuzzSeeds.h"
#include "Modules/AI/Manager/NavMeshAgent.h"
#include "Modules/AI/Manager/NavMeshData.h"
#include "Modules/AI/Manager/NavMeshObstacle.h"
#include "Modules/AI/Manager/OffMeshLink.h"
#include "Modules/Audio/AudioFuzzSeeds.h"
#include "Modules/Audio/AudioListener.h"
#include "Modules/Audio/AudioMixer.h"
#include "Modules/Audio/AudioSource.h"
#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleFuzzSeeds.h"
#include "Modules/Director/DirectorFuzzSeeds.h"
#include "Modules/Director/PlayableDirector.h"
#include "Modules/JSONSerialize/JSONSerializeFuzzSeeds.h"
#include "Modules/Localization/LocalizationAsset.h"
#include "Modules/Localization/LocalizationFuzzSeeds.h"
#include "Modules/NuvroAnalytics/NuvroAnalyticsFuzzSeeds.h"
#include "Modules/NuvroWebRequest/WebRequestFuzzSeeds.h"
#include "Modules/Physics2D/Physics2DFuzzSeeds.h"
#include "Modules/Physics2D/Public/Physics2DRegistration.h"
#include "Modules/Terrain/TerrainFuzzSeeds.h"
#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/TextMesh.h"
#include "Modules/TextRendering/TextRenderingFuzzSeeds.h"
#include "Modules/UI/UIFuzzSeeds.h"
#include "Modules/UI/UIRegistration.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Modules/VFX/VFXFuzzSeeds.h"
#include "Modules/Grid/Grid.h"
#include "Modules/Tilemap/Tilemap.h"
#include "Modules/Tilemap/TilemapFuzzSeeds.h"
#include "Platform/ArabicShaping/ArabicShapingFuzzSeeds.h"
#include "Platform/Foundation/FoundationFuzzSeeds.h"
#include "Platform/ScriptRuntime/ScriptBinaryFormatterFuzzSeeds.h"
#include "Platform/SoundKit/SoundKitFuzzSeeds.h"
#include "PlatformDependent/iPhonePlayer/iPhonePlayerFuzzSeeds.h"
#include "Runtime/2D/Sprite/Sprite.h"
#include "Runtime/2D/Sprite/SpriteFuzzSeeds.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Clip/ClipFuzzSeeds.h"
#include "Runtime/Animation/Controller/ControllerFuzzSeeds.h"
#include "Runtime/Animation/Evaluation/EvaluationFuzzSeeds.h"
#include "Runtime/Archive/ArchiveFuzzSeeds.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager/TagManagerFuzzSeeds.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraFuzzSeeds.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/OcclusionCullingSettings.h"
#include "Runtime/Cloth/ClothFuzzSeeds.h"
#include "Runtime/Cloth/ClothModule.h"
#include "Runtime/Dynamics/DynamicsFuzzSeeds.h"
#include "Runtime/Dynamics/PhysicsRegistration.h"
#include "Runtime/File/FileFuzzSeeds.h"
#include "Runtime/Graphics/BillboardAsset.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/CustomRenderTexture.h"
#include "Runtime/Graphics/GraphicsFuzzSeeds.h"
#include "Runtime/Graphics/Lighting/LightProbes/LightProbes.h"
#include "Runtime/Graphics/Lighting/LightmapSettings/LightingDataFuzzSeeds.h"
#include "Runtime/Graphics/Lighting/LightmapSettings/LightmapSettingsManager.h"
#include "Runtime/Graphics/Lighting/RenderSettings/RenderSettings.h"
#include "Runtime/Graphics/Lighting/RenderSettings/RenderSettingsFuzzSeeds.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFuzzSeeds.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureArrays.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/MiscFuzzSeeds.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Networking/NetworkingFuzzSeeds.h"
#include "Runtime/Networking/TLS/TlsFuzzSeeds.h"
#include "Runtime/Nova/NovaFuzzSeeds.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemFuzzSeeds.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/PreloadManager/PreloadManagerFuzzSeeds.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptingFuzzSeeds.h"
#include "Runtime/Serialization/SerializationFuzzSeeds.h"
#include "Runtime/Shaders/Asset/ComputeShader.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Asset/ShaderAssetFuzzSeeds.h"
#include "Runtime/Shaders/GpuPrograms/GpuProgramsFuzzSeeds.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Material/MaterialFuzzSeeds.h"
#include "Runtime/Shaders/Material/ShaderVariantCollection.h"
#include "Runtime/Shaders/ShadersFuzzSeeds.h"
#include "Runtime/Streaming/StreamingController.h"
#include "Runtime/Streaming/StreamingFuzzSeeds.h"
#include "Runtime/Utilities/UtilitiesFuzzSeeds.h"
#include "Tools/GIDataWriter/GIDataFuzzSeeds.h"
#include "Tools/NuvroPack/NuvroPackFuzzSeeds.h"
#include "Tools/OcclusionDataWriter/OcclusionDataFuzzSeeds.h"
#include "Tools/RealtimeServer/RealtimeServerFuzzSeeds.h"

namespace
{
// The classes whose stored records seed their targets.
void RegisterClasses()
{
    // The object model comes up before the first class is registered, and the three steps at the
    // end work on the finished set, so the registration of a new class belongs between the two.
    // main calls this function once, after the few writers that go ahead without it.
    InitializeObjectModel();
    RegisterCoreClasses();
    RegisterLocalizationClasses();
    TextRendering::RegisterFontClass();
    TextRendering::RegisterTextMeshClass();
    RegisterAssetBundleClasses();
    // This only registers the class. InitializePlayerSettingsClass is a separate step at the very
    // end, after the type indices are assigned and the manager slots resolved.
    RegisterPlayerSettingsClass();
    RegisterBuildSettingsClass();
    RegisterRuntimeInitializeOnLoadManagerClass();
    RegisterNovaManagerClass();
    RegisterPreloadDataClass();
    RegisterAnimationClipClasses();
    RegisterCameraClass();
    RegisterGraphicsSettingsClass();
    RegisterStreamingClasses();
    RegisterOcclusionCullingClasses();
    // The general texture class goes first, ahead of the 2D, cube, array and render textures, and
    // RenderTexture likewise goes ahead of CustomRenderTexture. Keep a general class ahead of the
    // ones that build on it when inserting another.
    RegisterTextureClass();
    RegisterBillboardAssetClass();
    RegisterTexture2DClass();
    RegisterCubemapClass();
    RegisterTextureArrayClasses();
    RegisterRenderTextureClass();
    RegisterCustomRenderTextureClass();
    RegisterShaderClasses();
    RegisterComputeShaderClass();
    RegisterMaterialClass();
    RegisterShaderVariantCollectionClass();
    RegisterVisualEffectAssetClass();
    RegisterMeshClass();
    RegisterSpriteClass();
    // The grid layout, the grid and the tilemap are registered from the general to the specific,
    // like the textures above.
    RegisterGridLayoutClass();
    RegisterGridClass();
    RegisterTilemapClass();
    RegisterPhysics2DClasses();
    RegisterNavMeshObstacleClass();
    RegisterOffMeshLinkClass();
    RegisterNavMeshDataClass();
    RegisterNavMeshAgentClass();
    // The general renderer class goes ahead of the particle system's registration.
    RegisterRendererClass();
    RegisterParticleSystemClass();
    RegisterPhysicsClasses();
    RegisterClothClasses();
    RegisterGameObjectClasses();
    RegisterPlayableDirectorClass();
    UI::RegisterUIClasses();
    RegisterLightProbesClass();
    RegisterLightmapSettingsClass();
    RegisterRenderSettingsClass();
    RegisterAudioListenerClasses();
    RegisterAudioSourceClass();
    RegisterAudioMixerClasses();
    // The indices are assigned in one go over the registry, so this has to follow the last
    // Register call: a class registered after it would have missed the assignment.
    GetTypeRegistry()->AssignRuntimeTypeIndices();
    // The slots are resolved once the runtime type indices are there, so the order of these two
    // lines matters.
    ManagerSlots::Resolve();
    InitializePlayerSettingsClass();
}
}  // namespace

// Checks the argument, then runs the writers one after another in this one process, with the class
// registration as the dividing line between them. The exit code is 2 for a wrong command line and
// 0 once the last writer has returned. A new target needs its writer's header above, its call here
// and, when its seeds are stored objects, the registration of their classes in RegisterClasses.
int main(int argc, char** argv)
{
    // The count is tested first, so argv[1] is read only when there is exactly one argument. The
    // folder must hold a directory named Runtime, which stops a mistyped path before a seed is
    // written: run with "." the program goes on from the source root, but gives the usage text
    // from a folder without Runtime.
    if (argc != 2 || !std::filesystem::is_directory(std::filesystem::path(argv[1]) / "Runtime"))
    {
        std::fprintf(stderr, "usage: nuvro-fuzz-seeds <source root>\n");
        return 2;
    }
    // The path is kept as it was given, so a relative root is resolved against the working
    // directory. Each writer gets this same root and finds its own folder below it, as the GI data
    // writer does with "Runtime/GI/Enlighten".
    const std::filesystem::path root(argv[1]);
    // These first five writers run before RegisterClasses, so they must not count on a class it
    // registers, a type index or a resolved manager slot. A writer that comes to need one has to
    // move below that call.
    WriteSerializationFuzzSeeds(root);
    WriteArchiveFuzzSeeds(root);
    WriteFileFuzzSeeds(root);
    WriteShadersFuzzSeeds(root);
    WriteGpuProgramsFuzzSeeds(root);
    // From here on the registry is complete and its indices are assigned, which the writers of
    // stored objects below can rely on. Registering once for all of them keeps the indices the
    // same from one writer to the next.
    RegisterClasses();
    WriteTagManagerFuzzSeeds(root);
    WriteMiscFuzzSeeds(root);
    WritePhysics2DFuzzSeeds(root);
    WriteDynamicsFuzzSeeds(root);
    WriteClothFuzzSeeds(root);
    // Not the same writer as WriteLocalizationTableFuzzSeeds further down: the two are separate
    // functions, and both calls are needed.
    WriteLocalizationFuzzSeeds(root);
    WriteShaderAssetFuzzSeeds(root);
    WriteMaterialFuzzSeeds(root);
    WriteVFXFuzzSeeds(root);
    WriteAssetBundleFuzzSeeds(root);
    WriteAIFuzzSeeds(root);
    WriteTerrainFuzzSeeds(root);
    WriteNetworkingFuzzSeeds(root);
    WriteRealtimeServerFuzzSeeds(root);
    WriteTlsFuzzSeeds(root);
    WriteWebRequestFuzzSeeds(root);
    WriteScriptingFuzzSeeds(root);
    WriteGraphicsFuzzSeeds(root);
    WriteSpriteFuzzSeeds(root);
    WriteTilemapFuzzSeeds(root);
    WriteMeshFuzzSeeds(root);
    WritePreloadManagerFuzzSeeds(root);
    WriteFoundationFuzzSeeds(root);
    WriteScriptBinaryFormatterFuzzSeeds(root);
    WriteArabicShapingFuzzSeeds(root);
    WriteSpriteAnimationFuzzSeeds(root);
    WriteLocalizationTableFuzzSeeds(root);
    WriteSaveSystemFuzzSeeds(root);
    WriteUtilitiesFuzzSeeds(root);
    WriteNuvroPackFuzzSeeds(root);
    // The one writer that takes more than the root. The occlusion data is described by
    // SeedOcclusionData and serialized by WriteOcclusionData before the camera writer starts, so
    // its seeds can hold data made by the real occlusion writer. The call does not depend on
    // WriteOcclusionDataFuzzSeeds below, which writes its own seeds, so the two can stand in
    // either order.
    WriteCameraFuzzSeeds(root, WriteOcclusionData(SeedOcclusionData()));
    WriteUIFuzzSeeds(root);
    WriteTextRenderingFuzzSeeds(root);
    WriteDirectorFuzzSeeds(root);
    WriteStreamingFuzzSeeds(root);
    WriteOcclusionDataFuzzSeeds(root);
    WriteiPhonePlayerFuzzSeeds(root);
    WriteControllerFuzzSeeds(root);
    WriteEvaluationFuzzSeeds(root);
    WriteClipFuzzSeeds(root);
    WriteSoundKitFuzzSeeds(root);
    WriteAudioFuzzSeeds(root);
    WriteNovaFuzzSeeds(root);
    WriteJSONSerializeFuzzSeeds(root);
    WriteNuvroAnalyticsFuzzSeeds(root);
    // Its seeds go to Runtime/GI/Enlighten, beside the target that reads them, and not to the
    // folder of the writer under Tools. It builds its files from plain descriptions and uses none
    // of the registered classes.
    WriteGIDataFuzzSeeds(root);
    WriteParticleSystemFuzzSeeds(root);
    WriteLightingDataFuzzSeeds(root);
    WriteRenderSettingsFuzzSeeds(root);
    // Reached only when every writer has returned. Nothing here catches exceptions, so one that
    // leaves a writer ends the program, and the seeds of the writers after it stay as they were.
    return 0;
}
