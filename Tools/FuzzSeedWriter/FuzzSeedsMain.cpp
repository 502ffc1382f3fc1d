// Writes the seed corpora of the fuzz targets with the project's own writers: serialized
// files of every format version in both byte orders, archives of every layout and block
// compression, type-tree blobs and nested trees, property sheets, sub-program records,
// tag manager, settings, localization, resource-index and preload streams, property
// lists, boot configurations and the inputs of the other targets.
//
//   nuvro-fuzz-seeds <source root>
//
// Each target's seeds go to <its folder>/FuzzSeeds/<target>/, replacing what is there.
// The output depends on nothing but this program, so running it again after a format
// change gives a diff of the seeds that changed.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include <lz4.h>
#include <jpeglib.h>

#include "Modules/Physics2D/Public/CompositeCollider2D.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/MeshCooking.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsRegistration.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Modules/Physics2D/Public/ConstantForce2D.h"
#include "Modules/Physics2D/Public/Physics2DRegistration.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/AI/NavMesh/NavMeshTileBuilder.h"
#include "Modules/Terrain/Public/DetailDatabase.h"
#include "Modules/Terrain/Public/Heightmap.h"
#include "Modules/Terrain/Public/SplatDatabase.h"
#include "Modules/Terrain/Public/TreeDatabase.h"
#include "Modules/Terrain/Public/SpeedTreeWind.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/Director/PlayableDirector.h"
#include "Modules/AssetBundle/AssetBundleManifest.h"
#include "Modules/Localization/LocalizationAsset.h"
#include "Modules/NuvroAnalytics/CrashReportingState.h"
#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Modules/UI/UIRegistration.h"
#include "Platform/CrashKit/CrashKitReport.h"
#include "Platform/CrashKit/CrashWire.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/SoundKit/SoundKitFormats.h"
#include "PlatformDependent/iPhonePlayer/CrashReporter.h"
#include "Runtime/Archive/ArchiveBuilder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/OcclusionCullingSettings.h"
#include "Runtime/Camera/OcclusionKitGlue.h"
#include "Runtime/Streaming/StreamingController.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ParticleSystem/ColorModule.h"
#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/ParticleSystem/ForceModule.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemForceField.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/RotationBySpeedModule.h"
#include "Runtime/ParticleSystem/SizeBySpeedModule.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/CustomRenderTexture.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureArrays.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Networking/PacketFormat.h"
#include "Modules/JSONSerialize/JsonUtility.h"
#include "Modules/JSONSerialize/ScriptJsonTransfer.h"
#include "Runtime/Nova/ScriptFieldFuzzRecord.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Serialization/SerializedFileWriter.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Clip/ClipMuscleConstantTransfer.h"
#include "Runtime/Animation/Controller/ControllerBlobBuilder.h"
#include "Tools/OcclusionDataWriter/OcclusionDataWriter.h"
#include "Tools/GIDataWriter/GIDataWriter.h"
#include "Runtime/Animation/Controller/ControllerConstantTransfer.h"
#include "Runtime/Animation/Evaluation/AvatarConstantTransfer.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Shaders/Asset/ComputeShader.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GpuPrograms/ProgramBlobTestSupport.h"
#include "Runtime/Shaders/GpuPrograms/SerializedShader.h"
#include "Runtime/Shaders/GpuPrograms/SerializedSubProgram.h"
#include "Runtime/Shaders/GpuPrograms/SubProgramBlobEntry.h"
#include "Runtime/Shaders/GpuPrograms/SubProgramRecordStream.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Material/ShaderVariantCollection.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/TextureProperty.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

class SeedFolder
{
public:
    SeedFolder(const std::filesystem::path& root, const char* folder, const char* target) : m_Path(root / folder / "FuzzSeeds" / target)
    {
        std::filesystem::remove_all(m_Path);
        std::filesystem::create_directories(m_Path);
    }
    void Add(const std::string& name, const Bytes& bytes) const
    {
        std::ofstream(m_Path / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void Add(const std::string& name, const std::string& text) const { Add(name, Bytes(text.begin(), text.end())); }

private:
    std::filesystem::path m_Path;
};

std::string Number(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%02u", value);
    return text;
}

void AddField(TypeTree& tree, const TypeTreeIterator& parent, const char* type, const char* name, int32_t size, uint32_t flags = 0)
{
    const TypeTreeIterator node = tree.AddChild(parent);
    tree.SetTypeName(node, type);
    tree.SetName(node, name);
    tree.GetNode(node).m_ByteSize = size;
    tree.GetNode(node).m_MetaFlag = flags;
}

// A script object's layout: fixed fields, its script reference, then a string and an
// array of ints, so that both the fixed walk and the array paths are seeded.
std::unique_ptr<TypeTree> MakeScriptTree()
{
    auto tree = std::make_unique<TypeTree>();
    tree->SetTypeName(tree->Root(), "NovaBehaviour");
    tree->SetName(tree->Root(), "Base");
    AddField(*tree, tree->Root(), "int", "m_Enabled", 4);
    AddField(*tree, tree->Root(), "bool", "m_Flag", 1, kTypeTreeAlignBytesFlag);
    AddField(*tree, tree->Root(), "PPtr<NovaScript>", "m_Script", 8);
    AddField(*tree, tree->Root(), "string", "m_Name", -1);
    const TypeTreeIterator items = tree->AddChild(tree->Root());
    tree->SetTypeName(items, "vector");
    tree->SetName(items, "m_Items");
    tree->GetNode(items).m_ByteSize = -1;
    const TypeTreeIterator array = tree->AddChild(items);
    tree->SetTypeName(array, "Array");
    tree->SetName(array, "Array");
    tree->GetNode(array).m_TypeFlags = 1;
    tree->GetNode(array).m_ByteSize = -1;
    AddField(*tree, array, "int", "size", 4);
    AddField(*tree, array, "int", "data", 4);
    return tree;
}

// The bytes of one object of MakeScriptTree's layout.
Bytes ScriptObjectBytes(bool bigEndian, int32_t fileIndex, int32_t pathID)
{
    StreamWriteTransfer writer;
    writer.Write<int32_t>(1);
    writer.Write<uint8_t>(1);
    writer.Align();
    writer.Write<int32_t>(fileIndex);
    writer.Write<int32_t>(pathID);
    writer.WriteString(std::string("seed"));
    writer.Align();
    writer.WriteCount(2);
    writer.Write<int32_t>(7);
    writer.Write<int32_t>(8);
    Bytes bytes(writer.GetData().begin(), writer.GetData().end());
    if (bigEndian)
        for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
            std::swap(bytes[at], bytes[at + 3]), std::swap(bytes[at + 1], bytes[at + 2]);
    return bytes;
}

SerializedFileWriter MakeFileWriter(uint32_t version, bool bigEndian, const TypeTree* tree)
{
    SerializedFileWriter writer;
    writer.version = version;
    writer.bigEndian = bigEndian;
    writer.engineVersion = "1.0.0f1";
    SerializedFileWriterType type;
    type.classID = kScriptBehaviourClassID;
    type.scriptTypeIndex = version >= 17 ? 0 : -1;
    type.typeHash[0] = 0x11223344;
    type.tree = tree;
    writer.types.push_back(type);
    SerializedFileWriterType plain;
    plain.classID = 1;
    plain.tree = tree;
    writer.types.push_back(plain);
    for (int64_t id : {1, 2, 3})
    {
        SerializedFileWriterObject object;
        object.pathID = id;
        object.type = version >= 16 ? uint32_t(id == 3) : uint32_t(id == 3 ? 1 : kScriptBehaviourClassID);
        object.classID = int16_t(id == 3 ? 1 : kScriptBehaviourClassID);
        object.scriptTypeIndex = int16_t(id == 3 ? -1 : 0);
        object.data = ScriptObjectBytes(bigEndian, 1, int32_t(100 + id));
        writer.objects.push_back(object);
    }
    writer.scriptTypes.push_back({1, 100});
    SerializedFileWriterExternal external;
    external.guid[2] = 14;
    external.type = 3;
    external.pathName = "library/other.assets";
    writer.externals.push_back(external);
    writer.userInformation = "seed";
    return writer;
}

void WriteSerializedFileSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Runtime/Serialization", "SerializedFileFuzz");
    std::unique_ptr<TypeTree> tree = MakeScriptTree();
    for (uint32_t version = 2; version <= uint32_t(kSerializedFileNewestVersion); ++version)
        for (bool bigEndian : {false, true})
            seeds.Add("v" + Number(version) + (bigEndian ? "-big" : "-little"), MakeFileWriter(version, bigEndian, tree.get()).Write());

    // Without type trees; objects whose class or script differs from their record's;
    // a script from the default resources, which becomes a terrain.
    SerializedFileWriter bare = MakeFileWriter(17, false, nullptr);
    bare.typeTreesEnabled = false;
    seeds.Add("v17-no-trees", bare.Write());
    for (uint32_t version : {13u, 15u, 16u})
    {
        SerializedFileWriter deriving = MakeFileWriter(version, false, tree.get());
        deriving.objects[1].classID = 4;
        deriving.objects[2].scriptTypeIndex = 1;
        deriving.scriptTypes.push_back({0, 5});
        seeds.Add("v" + Number(version) + "-deriving", deriving.Write());
    }
    SerializedFileWriter terrain = MakeFileWriter(17, false, tree.get());
    terrain.scriptTypes[0].pathID = 12000;
    terrain.externals[0].pathName = "library/nuvro default resources";
    seeds.Add("v17-default-resources", terrain.Write());
}

// Descriptions in SerializedFileStructureFuzz's input form: 12 header bytes, then the pool.
void WriteSerializedFileStructureSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Runtime/Serialization", "SerializedFileStructureFuzz");
    struct Description { const char* name; uint8_t version; uint8_t flags; uint16_t types; uint16_t nodes; uint16_t objects; uint8_t scripts; uint8_t externals; };
    const Description descriptions[] = {
        {"v17-small", 17, 0, 3, 12, 20, 2, 1},
        {"v17-big-endian-no-trees", 17, 3, 2, 1, 200, 1, 2},
        {"v16-many-scripts", 16, 0, 4, 40, 3000, 64, 1},
        {"v15-other-classes", 15, 0, 2, 300, 10000, 0, 0},
        {"v10-scripts", 10, 1, 2, 20, 100, 0, 1},
        {"v8-old-layout", 8, 0, 3, 8, 50, 0, 1},
    };
    for (const Description& description : descriptions)
    {
        Bytes bytes = {uint8_t(description.version - 2), description.flags, uint8_t(description.types), uint8_t(description.types >> 8),
                       uint8_t(description.nodes), uint8_t(description.nodes >> 8), uint8_t(description.objects), uint8_t(description.objects >> 8), 0,
                       description.scripts, description.externals, 0};
        // A pool that walks every choice once: shapes, names, class IDs, sizes.
        for (int value = 0; value < 256; ++value)
            bytes.push_back(uint8_t(value * 37 + 11));
        seeds.Add(description.name, bytes);
    }
}

void WriteTypeTreeSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Runtime/Serialization", "TypeTreeFuzz");
    std::unique_ptr<TypeTree> tree = MakeScriptTree();
    for (bool bigEndian : {false, true})
    {
        // The first byte picks the form: bit 7 the blob, else the nested version; bit 6 swaps.
        Bytes blob = {uint8_t(0x80 | (bigEndian ? 0x40 : 0))};
        WriteTypeTreeBlob(*tree, bigEndian, blob);
        seeds.Add(std::string("blob") + (bigEndian ? "-big" : "-little"), blob);
        for (uint32_t version : {2u, 3u, 9u, 11u})
        {
            Bytes nested = {uint8_t(version | (bigEndian ? 0x40 : 0))};
            WriteTypeTreeNested(*tree, version, bigEndian, nested);
            seeds.Add("nested-v" + Number(version) + (bigEndian ? "-big" : "-little"), nested);
        }
    }
}

void WriteCheckedReadSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Runtime/Serialization", "CheckedReadFuzz");
    // The fixed class of the target asks for m_Level, m_Speed, m_Name and m_Items.
    auto tree = std::make_unique<TypeTree>();
    tree->SetTypeName(tree->Root(), "Seed");
    tree->SetName(tree->Root(), "Base");
    AddField(*tree, tree->Root(), "int", "m_Level", 4);
    AddField(*tree, tree->Root(), "float", "m_Speed", 4);
    AddField(*tree, tree->Root(), "string", "m_Name", -1);
    std::unique_ptr<TypeTree> script = MakeScriptTree();
    for (bool bigEndian : {false, true})
    {
        for (const TypeTree* stored : {tree.get(), script.get()})
        {
            Bytes bytes = {uint8_t(bigEndian ? 1 : 0)};
            WriteTypeTreeBlob(*stored, bigEndian, bytes);
            StreamWriteTransfer object;
            if (stored == tree.get())
            {
                object.Write<int32_t>(3);
                object.Write<float>(1.5f);
                object.WriteString(std::string("seed"));
                object.Align();
                Bytes data(object.GetData().begin(), object.GetData().end());
                if (bigEndian)
                    for (size_t at = 0; at + 4 <= data.size(); at += 4)
                        std::swap(data[at], data[at + 3]), std::swap(data[at + 1], data[at + 2]);
                bytes.insert(bytes.end(), data.begin(), data.end());
            }
            else
            {
                const Bytes data = ScriptObjectBytes(bigEndian, 0, 9);
                bytes.insert(bytes.end(), data.begin(), data.end());
            }
            seeds.Add(std::string(stored == tree.get() ? "fields" : "script") + (bigEndian ? "-big" : "-little"), bytes);
        }
    }
}

void WriteFileCacherReadSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Runtime/Serialization", "FileCacherReadFuzz");
    // Block size - 1, prefetch, file length, the file, then reads (kind, position, size).
    for (uint8_t blockSize : {uint8_t(3), uint8_t(63), uint8_t(255)})
    {
        Bytes bytes = {blockSize, uint8_t(blockSize & 1), 200, 0};
        for (int index = 0; index < 200; ++index)
            bytes.push_back(uint8_t(index * 7));
        const uint16_t reads[][3] = {{0, 0, 200}, {1, 3, 64}, {2, 190, 20}, {3, 150, 100}, {2, 0, 0}};
        for (const auto& read : reads)
            bytes.insert(bytes.end(), {uint8_t(read[0]), uint8_t(read[1]), uint8_t(read[1] >> 8), uint8_t(read[2]), uint8_t(read[2] >> 8)});
        seeds.Add("blocks-" + Number(blockSize + 1u), bytes);
    }
}

void WriteParticleValueSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Runtime/ParticleSystem", "MinMaxValueTransferFuzz");
    // A kind byte (even: curve, odd: gradient), then the value's stream form.
    auto add = [&](const std::string& name, uint8_t kind, auto write) {
        StreamWriteTransfer writer;
        write(writer);
        Bytes bytes = {kind};
        bytes.insert(bytes.end(), writer.GetData().begin(), writer.GetData().end());
        seeds.Add(name, bytes);
    };
    for (MinMaxCurveState state : {kMMCScalar, kMMCCurve, kMMCTwoCurves, kMMCTwoConstants})
    {
        MinMaxCurve curve;
        curve.Reset(state, 2.5f);
        if (state == kMMCCurve)
        {
            const Keyframe keys[4] = {Keyframe(0, 0), Keyframe(0.2f, 1), Keyframe(0.7f, -1), Keyframe(1, 0)};
            curve.GetOrCreateMaxCurve().AssignKeys(keys, keys + 4);
        }
        add("curve-state-" + Number(unsigned(state)), 0, [&](StreamWriteTransfer& w) { curve.TransferWrite(w); });
    }
    for (MinMaxGradientState state : {kMMGColor, kMMGGradient, kMMGTwoColors, kMMGTwoGradients, kMMGRandomColor})
    {
        MinMaxGradient gradient;
        gradient.Reset(state);
        add("gradient-state-" + Number(unsigned(state)), 1, [&](StreamWriteTransfer& w) { gradient.TransferWrite(w); });
    }

    // Particle modules: a kind byte (module in the low three bits, bit 3 the checked
    // read), then the module's stream form.
    const SeedFolder modules(root, "Runtime/ParticleSystem", "ParticleModuleTransferFuzz");
    auto addModule = [&](const std::string& name, uint8_t kind, auto& module) {
        StreamWriteTransfer writer;
        StreamWriteFields fields(writer);
        module.TransferFields(fields);
        for (uint8_t reader : {uint8_t(0), uint8_t(8)})
        {
            Bytes bytes = {uint8_t(kind | reader)};
            bytes.insert(bytes.end(), writer.GetData().begin(), writer.GetData().end());
            modules.Add(name + (reader != 0 ? "-checked" : "-fast"), bytes);
        }
    };
    EmissionModule emission;
    ParticleSystemEmissionData& emissionData = emission.GetData();
    emissionData.burstCount = 2;
    emissionData.bursts[0].time = 0.2f;
    emissionData.bursts[0].cycleCount = 3;
    emissionData.bursts[1].countCurve.Reset(kMMCTwoConstants, 6.0f);
    emissionData.bursts[1].countCurve.SetMinScalar(2.0f);
    emissionData.rateOverDistance.Reset(kMMCCurve, 2.0f);
    addModule("emission", 0, emission);
    ColorModule color;
    color.gradient.Reset(kMMGGradient);
    addModule("color", 1, color);
    ForceModule force;
    force.x.Reset(kMMCTwoCurves, 3.0f);
    force.randomizePerFrame = true;
    addModule("force", 2, force);
    SizeBySpeedModule size;
    size.separateAxes = true;
    addModule("size-by-speed", 3, size);
    RotationBySpeedModule rotation;
    rotation.curve.Reset(kMMCCurve, 1.0f);
    addModule("rotation-by-speed", 4, rotation);
    ParticleSystemForceFieldParameters* forceField = ParticleSystemForceFieldParameters::Create(kMemParticles);
    forceField->m_DragCurve.Reset(kMMCTwoCurves, 2.0f);
    forceField->m_VectorFieldSpeedCurve.Reset(kMMCCurve, 0.5f);
    addModule("force-field", 5, *forceField);
    forceField->Release();
}

void WriteArchiveSeeds(const std::filesystem::path& root)
{
    ArchiveBuilder builder;
    builder.AddFile("globalgamemanagers", std::string(300, 'g') + "end");
    builder.AddDirectory("sub");
    builder.AddFile("sub/level0", "level zero contents, level zero contents, level zero contents");
    builder.AddFile("sub/.hidden", "h", kNodeSerializedFile);
    struct Layout { const char* name; ArchiveBuildOptions options; };
    std::vector<Layout> layouts;
    for (uint32_t compression : {uint32_t(kCompressionNone), uint32_t(kCompressionLzma), uint32_t(kCompressionLz4), uint32_t(kCompressionLz4Alt)})
    {
        ArchiveBuildOptions options;
        options.blockCompression = compression;
        options.blockSize = 128;
        options.headerFlags = kArchiveBlocksAndDirectoryCombined | compression;
        layouts.push_back({"fs", options});
    }
    {
        ArchiveBuildOptions atEnd;
        atEnd.headerFlags = kArchiveBlocksAndDirectoryCombined | kArchiveBlocksInfoAtEnd;
        atEnd.blockSize = 128;
        layouts.push_back({"fs-info-at-end", atEnd});
        ArchiveBuildOptions streamed;
        streamed.blockCompression = kCompressionLzma;
        streamed.streamedBlocks = true;
        streamed.blockSize = 128;
        layouts.push_back({"fs-streamed", streamed});
        ArchiveBuildOptions web;
        web.signature = kArchiveSignatureWeb;
        web.blockSize = 128;
        layouts.push_back({"web-v6", web});
        ArchiveBuildOptions prefixed;
        prefixed.startOffset = 16;
        layouts.push_back({"fs-inside-a-file", prefixed});
    }
    for (ArchiveLayout layout : {ArchiveLayout::kWebCompressed, ArchiveLayout::kWebRaw, ArchiveLayout::kLegacyArchive})
    {
        ArchiveBuildOptions options;
        options.layout = layout;
        layouts.push_back({layout == ArchiveLayout::kWebCompressed ? "web-compressed" : layout == ArchiveLayout::kWebRaw ? "web-raw" : "legacy-archive", options});
    }
    static const char* const kCompressionNames[] = {"none", "lzma", "lz4", "lz4-alt"};
    for (const char* target : {"ArchiveStorageReaderFuzz", "ArchiveHeaderFuzz"})
    {
        const SeedFolder seeds(root, "Runtime/Archive", target);
        for (const Layout& layout : layouts)
        {
            std::string name = layout.name;
            if (name == "fs")
                name += std::string("-") + kCompressionNames[layout.options.blockCompression];
            seeds.Add(name, builder.Build(layout.options));
        }
    }
}

void WriteFileSystemSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Runtime/File", "FileSystemFuzz");
    // Records: operation, path length, path.
    struct Step { uint8_t operation; const char* path; };
    const std::vector<std::vector<Step>> scripts = {
        {{0, "mem:/dir"}, {1, "mem:/dir/file"}, {2, "mem:/dir/file"}, {7 | 0x80, "mem:/"}, {5, "mem:/dir/moved"}, {4 | 0x80, "mem:/dir"}},
        {{1, "mem:/a"}, {3, "mem:/a"}, {8, "mem:/a"}, {6, "mem:/b"}, {9, "mem:/a/../b"}, {7, "mem:/"}},
        {{0, "mem:/x"}, {0, "mem:/x/y"}, {1, "mem:/x/y/z.tmp"}, {7 | 0x80 | 0x20, "mem:/x"}, {4, "mem:/x/y/z.tmp"}},
    };
    for (size_t index = 0; index < scripts.size(); ++index)
    {
        Bytes bytes;
        for (const Step& step : scripts[index])
        {
            bytes.push_back(step.operation);
            bytes.push_back(uint8_t(std::strlen(step.path)));
            bytes.insert(bytes.end(), step.path, step.path + std::strlen(step.path));
        }
        seeds.Add("steps-" + Number(uint32_t(index)), bytes);
    }
}

void WriteBootConfigSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Runtime/Misc", "BootConfigFuzz");
    seeds.Add("boot.config", std::string("gfx-enable-gfx-jobs=1\nwait-for-native-debugger=0\nscripting-runtime-version = latest\r\nvr-enabled\n"
                                         "player-connection-ip=127.0.0.1\nkey=a=b\n\x0b" "key=second\n"));
    // Zero bytes split the input into the arguments given on top of the text.
    const std::string arguments[] = {"-batchmode", "-logFile", "log.txt", "-frames", "10", "-stackTraceLogType", "Full", "-forceFullStacktrace", "-1"};
    std::string joined = "headless\n";
    for (const std::string& argument : arguments)
        joined += argument + std::string(1, '\0');
    seeds.Add("arguments", joined);
}

void WriteShaderSeeds(const std::filesystem::path& root)
{
    {
        const SeedFolder seeds(root, "Runtime/Shaders", "ShaderPropertySheetFlatFuzz");
        ShaderPropertySheet sheet(kMemShader);
        sheet.SetFloat(GetPropertyNameID("_Cutoff"), 0.5f);
        sheet.SetVector(GetPropertyNameID("_Color"), Vector4f(1, 0.5f, 0.25f, 1));
        const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        sheet.SetMatrix(GetPropertyNameID("_Matrix"), matrix);
        sheet.SetTexture(TexturePropertyName(GetPropertyNameID("_MainTex")), nullptr);
        sheet.SetBuffer(GetPropertyNameID("_Buffer"), 7);
        sheet.SetFlag(1);
        sheet.ComputeHash();
        Bytes flat(sheet.GetFlatSize());
        std::vector<uint32_t> aligned((flat.size() + 3) / 4);
        sheet.WriteFlat(aligned.data());
        std::memcpy(flat.data(), aligned.data(), flat.size());
        seeds.Add("sheet", flat);
        ShaderPropertySheet empty(kMemShader);
        Bytes none(empty.GetFlatSize());
        std::vector<uint32_t> emptyAligned((none.size() + 3) / 4 + 1);
        empty.WriteFlat(emptyAligned.data());
        std::memcpy(none.data(), emptyAligned.data(), none.size());
        seeds.Add("empty", none);
    }
    {
        const SeedFolder seeds(root, "Runtime/Shaders/GpuPrograms", "SubProgramRecordFuzz");
        SerializedSubProgram subProgram;
        subProgram.m_BlobIndex = 5;
        subProgram.m_Channels.Bind(0, 0, 0, nullptr);
        subProgram.m_Channels.Bind(3, 4, 0, nullptr);
        subProgram.m_KeywordIndices.push_back(7);
        subProgram.m_ShaderHardwareTier = 1;
        subProgram.m_GpuProgramType = 25;
        subProgram.AddVectorParam("v", 16, 1, 0, 4);
        subProgram.AddTextureParam("t", 1, -1, true, 2);
        subProgram.AddBufferParam("b", 2);
        subProgram.AddConstantBuffer("cb", 64);
        subProgram.AddStructParam("s", 0, 2, 32);
        subProgram.AddMatrixParam("s.m", 0, 1, 0, 4);
        subProgram.AddVectorParam("cv", 48, 1, 0, 4);
        subProgram.AddConstantBufferBinding("cb", 0);
        subProgram.AddUAVParam("u", 1, 2);
        subProgram.AddSampler(3, 7);
        subProgram.m_ShaderRequirements = 0x21;
        dynamic_array<uint8_t> one;
        WriteSubProgramRecord(subProgram, one);
        seeds.Add("one", Bytes(one.begin(), one.end()));
        // Two records end to end, the second the empty one.
        WriteSubProgramRecord(SerializedSubProgram(), one);
        seeds.Add("two", Bytes(one.begin(), one.end()));
    }
    {
        const SeedFolder seeds(root, "Runtime/Shaders/GpuPrograms", "SubProgramBlobEntryFuzz");
        seeds.Add("minimal", program_blob_test::MinimalEntry(kSubProgramBlobEntrySeparateSamplerAfter + 1, 9, "void main(){}"));
        // Keywords, bindings, a struct-carrying constant buffer and every binding kind.
        for (uint32_t version : {uint32_t(kSubProgramBlobEntryStructsAfter), uint32_t(kSubProgramBlobEntrySeparateSamplerAfter + 1)})
        {
            const bool newer = version > kSubProgramBlobEntryStructsAfter;
            program_blob_test::EntryBytes entry;
            entry.Header(version, 9, {"FOG_LINEAR"}).Code("code").Word(0x3).Word(1).Word(0).Word(0);
            entry.Word(2).String("").Word(0).Word(1).Uniform("_Color", 0, 1, 4, false, 1, 0);
            if (newer)
                entry.Word(0);
            entry.String("CB").Word(64).Word(1).Uniform("_M", 0, 4, 4, true, 1, 0);
            if (newer)
                entry.Word(1).String("s").Word(0).Word(1).Word(16).Word(1).Uniform("m", 0, 1, 4, false, 1, 0);
            entry.Word(5);
            entry.String("_MainTex").Word(0).Word(0).Word(0);
            if (newer)
                entry.Word(4);
            entry.String("CB").Word(1).Word(0).Word(0);
            entry.String("B").Word(2).Word(1).Word(0);
            entry.String("U").Word(3).Word(0).Word(1);
            entry.String("").Word(4).Word(0).Word(2);
            seeds.Add(newer ? "full" : "older", entry.data);
        }
    }
    {
        // A description with a property, a tagged subshader and a pass with a state value
        // taken from a property and one sub-program; and an empty description.
        const SeedFolder seeds(root, "Runtime/Shaders/GpuPrograms", "SerializedShaderFuzz");
        ShaderKeywordRegistry::Create();
        ShaderTag::InitializeRegistry();
        SerializedShader shader;
        shader.m_Name = "Custom/Seed";
        SerializedProperty& property = shader.m_PropInfo.m_Props.emplace_back();
        property.m_Name = "_MainTex";
        property.m_Type = 4;
        property.m_DefTexture.m_DefaultName = "white";
        SerializedSubShader& subShader = shader.m_SubShaders.emplace_back();
        subShader.m_Tags.m_Tags[ShaderTag::GetTagID("RenderType")] = ShaderTag::GetTagID("Opaque");
        SerializedPass& pass = subShader.m_Passes.emplace_back();
        pass.m_State.culling.name = GetPropertyNameID("_Cull");
        pass.m_ProgramMask = 1u << 1;
        SerializedSubProgram& vertex = pass.m_Programs[1].m_SubPrograms.emplace_back();
        vertex.m_BlobIndex = 0;
        vertex.AddVectorParam("_Color", 0, 1, 0, 4);
        vertex.m_KeywordSet.Enable(ShaderKeywordRegistry::GetOrCreate("FOG_LINEAR"));
        for (SerializedShader* description : {&shader, static_cast<SerializedShader*>(nullptr)})
        {
            SerializedShader empty;
            StreamWriteTransfer writer;
            StreamWriteFields fields(writer);
            TransferSerializedShader(fields, "m_ParsedForm", description != nullptr ? *description : empty);
            seeds.Add(description != nullptr ? "shader" : "empty", Bytes(writer.GetData().begin(), writer.GetData().end()));
        }
        ShaderTag::CleanupRegistry();
        ShaderKeywordRegistry::Destroy();
    }
    {
        // Decompressed length and offset, then the bytes: an LZ4 block of a two-entry
        // program blob, and the same blob stored plain (read as a blob of its own).
        const SeedFolder seeds(root, "Runtime/Shaders/Asset", "ShaderProgramBlobFuzz");
        const uint32_t version = kSubProgramBlobEntrySeparateSamplerAfter + 1;
        const Bytes blob = program_blob_test::ProgramBlob({program_blob_test::MinimalEntry(version, 9, "void main(){}"), program_blob_test::MinimalEntry(version, 25, "")});
        std::vector<char> compressed(size_t(LZ4_compressBound(int(blob.size()))));
        const int length = LZ4_compress_default(reinterpret_cast<const char*>(blob.data()), compressed.data(), int(blob.size()), int(compressed.size()));
        program_blob_test::EntryBytes packed;
        packed.Word(uint32_t(blob.size())).Word(0);
        packed.data.insert(packed.data.end(), compressed.begin(), compressed.begin() + length);
        seeds.Add("compressed", packed.data);
        program_blob_test::EntryBytes plain;
        plain.Word(0).Word(0);
        plain.data.insert(plain.data.end(), blob.begin(), blob.end());
        seeds.Add("plain", plain.data);
    }
}

// The classes whose stored records seed their targets.
void RegisterClasses()
{
    InitializeObjectModel();
    RegisterCoreClasses();
    RegisterLocalizationClasses();
    RegisterAssetBundleClasses();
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
    RegisterTextureClass();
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
    RegisterPhysics2DClasses();
    RegisterParticleSystemClass();
    RegisterPhysicsClasses();
    RegisterGameObjectClasses();
    RegisterPlayableDirectorClass();
    UI::RegisterUIClasses();
    GetTypeRegistry()->AssignRuntimeTypeIndices();
    ManagerSlots::Resolve();
    InitializePlayerSettingsClass();
}

Bytes StreamOf(Object& object, bool bigEndian)
{
    StreamWriteTransfer writer(kSerializedFile | (bigEndian ? kSwapEndianess : 0));
    object.WriteToStream(writer);
    return Bytes(writer.GetData().begin(), writer.GetData().end());
}

void WriteShaderAssetSeeds(const std::filesystem::path& root)
{
    // The first byte picks the asset (bit 0: the compute shader) and, with bit 1, the byte order.
    const SeedFolder seeds(root, "Runtime/Shaders/Asset", "ShaderAssetFuzz");
    ShaderKeywordRegistry::Create();
    ShaderTag::InitializeRegistry();
    auto seedOf = [](uint8_t selector, const Bytes& stream) {
        Bytes seed(1, selector);
        seed.insert(seed.end(), stream.begin(), stream.end());
        return seed;
    };
    Shader* shader = NewObject<Shader>();
    shader->SetName("Custom/Seed");
    shader->GetParsedForm()->m_Name = "Custom/Seed";
    shader->GetParsedForm()->m_SubShaders.emplace_back().m_Passes.emplace_back().m_Name = "FORWARD";
    seeds.Add("shader", seedOf(0, StreamOf(*shader, false)));
    {
        // The same shader with one compressed platform entry, written field by field.
        StreamWriteTransfer writer;
        writer.WriteString(std::string("Custom/Seed"));
        StreamWriteFields fields(writer);
        TransferSerializedShader(fields, "m_ParsedForm", *shader->GetParsedForm());
        const Bytes blob = program_blob_test::ProgramBlob({program_blob_test::MinimalEntry(kSubProgramBlobEntrySeparateSamplerAfter + 1, 9, "main")});
        std::vector<char> compressed(size_t(LZ4_compressBound(int(blob.size()))));
        const int length = LZ4_compress_default(reinterpret_cast<const char*>(blob.data()), compressed.data(), int(blob.size()), int(compressed.size()));
        for (uint32_t value : {14u, 0u, uint32_t(length), uint32_t(blob.size())})
        {
            writer.WriteCount(1);
            writer.Write<uint32_t>(value);
        }
        writer.WriteCount(length);
        writer.WriteDirect(compressed.data(), size_t(length));
        writer.Align();
        writer.WriteCount(0);
        writer.WriteCount(0);
        writer.Write<uint8_t>(1);
        writer.Align();
        seeds.Add("shader-programs", seedOf(0, Bytes(writer.GetData().begin(), writer.GetData().end())));
    }
    Object::DestroyPersistentAware(shader);

    ComputeShader* compute = NewObject<ComputeShader>();
    ComputeShaderVariant& variant = compute->GetVariants().emplace_back();
    variant.targetRenderer = 16;
    ComputeShaderKernel& kernel = variant.kernels.emplace_back();
    kernel.name = GetPropertyNameID("CSMain");
    ComputeShaderResource output;
    output.name = GetPropertyNameID("_Output");
    kernel.outBuffers.push_back(output);
    const uint8_t code[4] = {0xAB, 0xAB, 0xAB, 0xAB};
    kernel.code.assign(code, code + 4);
    kernel.threadGroupSize[0] = 64;
    ComputeShaderCB& buffer = variant.constantBuffers.emplace_back();
    buffer.name = GetPropertyNameID("Globals");
    buffer.byteSize = 16;
    buffer.params.push_back(ComputeShaderParam{GetPropertyNameID("_Scale"), 0, 0, 0, 1, 1});
    for (bool bigEndian : {false, true})
        seeds.Add(std::string("compute") + (bigEndian ? "-big" : "-little"), seedOf(bigEndian ? 3 : 1, StreamOf(*compute, bigEndian)));
    Object::DestroyPersistentAware(compute);
    ShaderTag::CleanupRegistry();
    ShaderKeywordRegistry::Destroy();
}

// A compiled effect behind the target's mode byte (bit 0 big-endian, bit 1 the checked read):
// expressions with defaults, exposed names, a CPU and a GPU buffer, an event and a spawner.
void WriteVisualEffectAssetSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Modules/VFX", "VisualEffectAssetFuzz");
    VisualEffectAsset* asset = NewObject<VisualEffectAsset>();
    asset->SetName("Seed");
    VisualEffectInfo& infos = asset->GetInfos();
    infos.m_RuntimeVersion = kVFXRuntimeVersion;
    VFXExpression rate;
    rate.op = 1;
    rate.valueIndex = 0;
    rate.data[3] = VFXValueType::kFloat;
    VFXExpression curve = rate;
    curve.valueIndex = 1;
    curve.data[3] = VFXValueType::kAnimationCurve;
    infos.m_Expressions.m_Expressions.push_back(rate);
    infos.m_Expressions.m_Expressions.push_back(curve);
    infos.m_PropertySheet.m_Float.push_back({10.0f, 0});
    infos.m_PropertySheet.m_AnimationCurve.emplace_back().m_ExpressionIndex = 1;
    infos.m_ExposedExpressions.push_back({GetPropertyNameID("Rate"), 0});
    infos.m_ExposedExpressions.push_back({GetPropertyNameID("Size"), 1});
    VFXCPUBufferDesc& cpu = infos.m_CPUBuffers.emplace_back();
    cpu.layout.push_back({GetPropertyNameID("spawnCount"), VFXValueType::kFloat, {0, 0, 0}});
    cpu.capacity = 1;
    cpu.stride = 1;
    VFXGPUBufferDesc& gpu = infos.m_Buffers.emplace_back();
    gpu.layout.push_back({GetPropertyNameID("position"), VFXValueType::kVector3f, {0, 3, 0}});
    gpu.capacity = 16;
    gpu.size = 48;
    gpu.stride = 4;
    infos.m_Events.emplace_back().name = GetPropertyNameID("OnPlay");
    infos.m_Events.back().playSystems.push_back(0);
    VFXSystemDesc& system = asset->GetSystems().emplace_back();
    system.buffers.push_back({GetPropertyNameID("spawner_output"), 0});
    system.tasks.emplace_back().type = kVFXSpawnerConstantRate;
    system.tasks.back().values.push_back({GetPropertyNameID("Rate"), 0});
    for (uint8_t mode = 0; mode < 4; ++mode)
    {
        Bytes seed(1, mode);
        const Bytes stream = StreamOf(*asset, (mode & 1) != 0);
        seed.insert(seed.end(), stream.begin(), stream.end());
        seeds.Add(std::string("effect") + ((mode & 1) != 0 ? "-big" : "-little") + ((mode & 2) != 0 ? "-checked" : ""), seed);
    }
    Object::DestroyPersistentAware(asset);
}

void WriteMaterialAssetSeeds(const std::filesystem::path& root)
{
    // The first byte picks the asset (bit 0: the variant collection) and, with bit 1, the byte order.
    const SeedFolder seeds(root, "Runtime/Shaders/Material", "MaterialAssetFuzz");
    ShaderKeywordRegistry::Create();
    ShaderTag::InitializeRegistry();
    Material* material = NewObject<Material>();
    material->SetName("Seed");
    material->SetShaderKeywordString("_EMISSION _FOG");
    material->SetRenderQueue(2450);
    material->SetTagOverride(ShaderTag::GetTagID("RenderType"), ShaderTag::GetTagID("Opaque"));
    NuvroPropertySheet& saved = material->GetSavedProperties();
    saved.m_Floats[GetPropertyNameID("_Glossiness")] = 0.5f;
    saved.m_Colors[GetPropertyNameID("_Color")] = ColorRGBAf(1, 0.5f, 0.25f, 1);
    saved.GetOrAddTexEnv(GetPropertyNameID("_MainTex")).m_Offset = Vector2f(0.5f, 0);
    ShaderVariantCollection* collection = NewObject<ShaderVariantCollection>();
    ShaderVariantCollection::VariantInfo variant;
    ShaderKeywordSet::FromString("_FOG SHADOWS_SCREEN", variant.keywords);
    variant.passType = 4;
    collection->AddVariant(0, variant);
    for (bool bigEndian : {false, true})
    {
        const char* order = bigEndian ? "-big" : "-little";
        for (int which = 0; which < 2; ++which)
        {
            Bytes seed(1, uint8_t(which | (bigEndian ? 2 : 0)));
            const Bytes stream = StreamOf(which == 0 ? static_cast<Object&>(*material) : static_cast<Object&>(*collection), bigEndian);
            seed.insert(seed.end(), stream.begin(), stream.end());
            seeds.Add(std::string(which == 0 ? "material" : "collection") + order, seed);
        }
    }
    Object::DestroyPersistentAware(material);
    Object::DestroyPersistentAware(collection);
    ShaderTag::CleanupRegistry();
    ShaderKeywordRegistry::Destroy();
}

void WriteSettingsSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Runtime/Misc", "SettingsReadFuzz");
    // The first byte picks the record (% 3) and, with bit 7, the byte order.
    static const char* const kRecords[] = {"player-settings", "build-settings", "run-on-load"};
    for (uint8_t record = 0; record < 3; ++record)
        for (bool bigEndian : {false, true})
        {
            Object* object = record == 0 ? static_cast<Object*>(NewObject<PlayerSettings>())
                           : record == 1 ? static_cast<Object*>(NewObject<BuildSettings>())
                                         : static_cast<Object*>(NewObject<RuntimeInitializeOnLoadManager>());
            Bytes bytes = {uint8_t(record | (bigEndian ? 0x80 : 0))};
            const Bytes stream = StreamOf(*object, bigEndian);
            bytes.insert(bytes.end(), stream.begin(), stream.end());
            seeds.Add(std::string(kRecords[record]) + (bigEndian ? "-big" : "-little"), bytes);
            Object::DestroyPersistentAware(object);
        }
}

void WriteParticleSystemSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Runtime/ParticleSystem", "ParticleSystemReadFuzz");
    // The first byte's bit 0 picks the byte order; the rest is the system's record.
    for (bool bigEndian : {false, true})
    {
        ParticleSystem* system = NewObject<ParticleSystem>();
        ParticleSystemReadOnlyState& header = system->GetReadOnlyState();
        header.autoRandomSeed = false;
        header.randomSeed = 12;
        header.ringBufferMode = 2;
        header.startDelay.Reset(kMMCCurve, 0.5f);
        ParticleSystemModuleSet& modules = system->GetModules();
        modules.initial.startColor.Reset(kMMGTwoGradients);
        modules.initial.size3D = true;
        modules.emission.GetData().burstCount = 1;
        modules.force.enabled = true;
        modules.force.x.Reset(kMMCTwoCurves, 2.0f);
        Bytes bytes = {uint8_t(bigEndian ? 1 : 0)};
        const Bytes stream = StreamOf(*system, bigEndian);
        bytes.insert(bytes.end(), stream.begin(), stream.end());
        seeds.Add(bigEndian ? "system-big" : "system-little", bytes);
        Object::DestroyPersistentAware(system);
    }
}

// Cooked collision-mesh bytes of a unit cube (a hull, or its 12 triangles), from the kit's
// own cooking on a foundation of its own.
Bytes CookedCubeBytes(bool convex)
{
    PhysicsKitBlock& block = GetPhysicsKitBlock();
    PhysicsKit::Foundation* foundation = PhysicsKit::CreateFoundation(PhysicsKit::kFoundationVersion, block.allocator, block.errorStream);
    PhysicsKit::Cooking* cooking = PhysicsKit::CreateCooking(PhysicsKit::kPhysicsVersion, *foundation, FastCookerParams());
    std::vector<Vector3f> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(Vector3f(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
    const uint32_t triangles[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    MemoryStream stream(nullptr, 256, kMemTempAlloc);
    const PhysicsKit::BoundedData points{8, sizeof(Vector3f), corners.data()};
    if (convex)
    {
        PhysicsKit::ConvexMeshDesc desc;
        desc.points = points;
        desc.flags = PhysicsKit::kConvexComputeConvex;
        cooking->cookConvexMesh(desc, stream);
    }
    else
    {
        PhysicsKit::TriangleMeshDesc desc;
        desc.points = points;
        desc.triangles = PhysicsKit::BoundedData{12, 3 * sizeof(uint32_t), triangles};
        cooking->cookTriangleMesh(desc, stream);
    }
    cooking->release();
    foundation->release();
    return Bytes(stream.GetData(), stream.GetData() + stream.getLength());
}

void WritePhysicsSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Runtime/Dynamics", "PhysicsReadFuzz");
    // The first byte picks the record (bits 0-6 % 10, the target's order) and, with bit 7,
    // the byte order; record 9 is cooked bytes after a byte that is odd for a hull.
    static const char* const kRecords[] = {"manager", "rigidbody", "constant-force", "material", "box", "sphere", "capsule", "terrain", "mesh"};
    for (uint8_t record = 0; record < 9; ++record)
        for (bool bigEndian : {false, true})
        {
            Object* object = nullptr;
            switch (record)
            {
                case 0: object = NewObject<PhysicsManager>(); break;
                case 1: object = NewObject<Rigidbody>(); break;
                case 2: object = NewObject<ConstantForce>(); break;
                case 3: object = NewObject<PhysicMaterial>(); break;
                case 4: object = NewObject<BoxCollider>(); break;
                case 5: object = NewObject<SphereCollider>(); break;
                case 6: object = NewObject<CapsuleCollider>(); break;
                case 7: object = NewObject<TerrainCollider>(); break;
                default: object = NewObject<MeshCollider>(); break;
            }
            object->ResetToDefaults();
            if (record == 2)
                static_cast<ConstantForce*>(object)->m_Force = Vector3f(0, 10, 0);
            if (record == 8)
                static_cast<MeshCollider*>(object)->SetConvex(true);
            Bytes bytes = {uint8_t(record | (bigEndian ? 0x80 : 0))};
            const Bytes stream = StreamOf(*object, bigEndian);
            bytes.insert(bytes.end(), stream.begin(), stream.end());
            seeds.Add(std::string(kRecords[record]) + (bigEndian ? "-big" : "-little"), bytes);
            Object::DestroyPersistentAware(object);
        }
    for (bool convex : {true, false})
    {
        Bytes bytes = {9, uint8_t(convex ? 1 : 0)};
        const Bytes cooked = CookedCubeBytes(convex);
        bytes.insert(bytes.end(), cooked.begin(), cooked.end());
        seeds.Add(convex ? "cooked-convex" : "cooked-triangles", bytes);
    }
}

void WritePhysics2DSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Modules/Physics2D", "Physics2DReadFuzz");
    // The first byte picks the record (% 10, the target's order) and, with bit 7, the byte order.
    static const char* const kRecords[] = {"settings", "rigidbody", "circle", "box", "capsule", "edge", "polygon", "composite", "constant-force", "material"};
    for (uint8_t record = 0; record < 10; ++record)
        for (bool bigEndian : {false, true})
        {
            Object* object = nullptr;
            switch (record)
            {
                case 0: object = NewObject<Physics2DSettings>(); break;
                case 1: object = NewObject<Rigidbody2D>(); break;
                case 2: object = NewObject<CircleCollider2D>(); break;
                case 3: object = NewObject<BoxCollider2D>(); break;
                case 4: object = NewObject<CapsuleCollider2D>(); break;
                case 5: object = NewObject<EdgeCollider2D>(); break;
                case 6: object = NewObject<PolygonCollider2D>(); break;
                case 7: object = NewObject<CompositeCollider2D>(); break;
                case 8: object = NewObject<ConstantForce2D>(); break;
                default: object = NewObject<PhysicsMaterial2D>(); break;
            }
            object->ResetToDefaults();
            if (record == 6)
                static_cast<PolygonCollider2D*>(object)->m_Points.GenerateRegularPolygon(5, Vector2f(1, 1), Vector2f(0, 0));
            if (record == 7)
            {
                CompositeCollider2D& composite = *static_cast<CompositeCollider2D*>(object);
                composite.m_ColliderPaths.push_back(CompositeSubCollider2D{PPtr<Collider2D>(), {{{0, 0}, {10000000, 0}, {10000000, 10000000}}}});
                composite.m_CompositePaths.GenerateRegularPolygon(4, Vector2f(1, 1), Vector2f(0, 0));
            }
            Bytes bytes = {uint8_t(record | (bigEndian ? 0x80 : 0))};
            const Bytes stream = StreamOf(*object, bigEndian);
            bytes.insert(bytes.end(), stream.begin(), stream.end());
            seeds.Add(std::string(kRecords[record]) + (bigEndian ? "-big" : "-little"), bytes);
            Object::DestroyPersistentAware(object);
        }
    // A sliver with one point about 381 away from the other two: its area over a fan from
    // its first hull point sums to 0 in float.
    const Vector2f sliver[3] = {Vector2f(3.01142836f, 4.39284229f), Vector2f(371.642151f, 100.658989f), Vector2f(3.00479054f, 4.39111376f)};
    for (bool bigEndian : {false, true})
    {
        PolygonCollider2D* polygon = NewObject<PolygonCollider2D>();
        polygon->ResetToDefaults();
        polygon->m_Points.SetPoints(sliver, 3);
        Bytes bytes = {uint8_t(6 | (bigEndian ? 0x80 : 0))};
        const Bytes stream = StreamOf(*polygon, bigEndian);
        bytes.insert(bytes.end(), stream.begin(), stream.end());
        seeds.Add(std::string("polygon-sliver") + (bigEndian ? "-big" : "-little"), bytes);
        Object::DestroyPersistentAware(polygon);
    }
}

void WriteLocalizationSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Modules/Localization", "LocalizationAssetFuzz");
    LocalizationAsset* asset = NewObject<LocalizationAsset>();
    asset->SetLocaleCode("fr-FR");
    asset->SetEditorAsset(false);
    asset->SetString("greeting", "bonjour");
    asset->SetString("farewell", "au revoir");
    // The target swaps the byte order when the first byte is odd.
    for (bool bigEndian : {false, true})
        seeds.Add(std::string("strings") + (bigEndian ? "-big" : "-little"), StreamOf(*asset, bigEndian));
    Object::DestroyPersistentAware(asset);
}

// Four polygons, one of them a pentagon and one with its own detail mesh.
Bytes NavMeshSeedTile(bool tree)
{
    NavMeshTileBuilder builder;
    builder.buildTree = tree;
    builder.SetBounds(Vector3f(0, -1, 0), Vector3f(2, 1, 2));
    builder.AddQuad(0, 0, 1, 1);
    builder.AddQuad(1, 0, 2, 1, 0.0f, 3);
    builder.AddPolygon({Vector3f(0, 0, 1), Vector3f(0, 0, 2), Vector3f(1, 0, 2), Vector3f(1.5f, 0, 1.5f), Vector3f(1, 0, 1)});
    const int detailed = builder.AddQuad(1, 1, 2, 2, 0.2f);
    builder.SetDetail(detailed, {Vector3f(1.5f, 0.5f, 1.5f), Vector3f(2, 0.1f, 1.5f)}, {{0, 1, 4}, {1, 2, 5}, {1, 5, 4}, {5, 3, 4}, {3, 0, 4}});
    return builder.Build();
}

void WriteSoundKitSeeds(const std::filesystem::path& root)
{
    std::vector<float> tone(960);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<float>((i % 48) / 24.0 - 1.0) * 0.5f;
    Bytes vorbis;
    SoundKit::EncodeVorbis(tone.data(), tone.size() / 2, 2, 48000, 0.1f, vorbis);
    const SeedFolder wav(root, "Platform/SoundKit", "SoundKitWavFuzz");
    wav.Add("pcm16-stereo", SoundKit::WriteWav(tone.data(), tone.size() / 2, 2, 48000, FMOD::SOUND_FORMAT_PCM16));
    wav.Add("float-mono", SoundKit::WriteWav(tone.data(), 64, 1, 22050, FMOD::SOUND_FORMAT_PCMFLOAT));
    wav.Add("vorbis-stereo", vorbis);
    std::vector<SoundKit::SoundBankEntry> entries(3);
    entries[0].format = FMOD::SOUND_FORMAT_PCM16;
    entries[0].samples.assign(tone.begin(), tone.begin() + 100);
    entries[1].format = FMOD::SOUND_FORMAT_PCMFLOAT;
    entries[1].channels = 2;
    entries[1].samples.assign(tone.begin(), tone.begin() + 64);
    entries[2].format = FMOD::SOUND_FORMAT_VORBIS;
    entries[2].channels = 2;
    entries[2].vorbis = vorbis;
    const SeedFolder bank(root, "Platform/SoundKit", "SoundKitBankFuzz");
    bank.Add("three-formats", SoundKit::WriteSoundBank(entries));
    entries.resize(1);
    bank.Add("one-pcm16", SoundKit::WriteSoundBank(entries));
}

void WriteNavMeshTileSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Modules/AI", "NavMeshTileDataFuzz");
    for (bool tree : {false, true})
    {
        Bytes block = NavMeshSeedTile(tree);
        seeds.Add(tree ? "tile-tree" : "tile-flat", block);
        // The same tile in the other byte order: sections first, then the header.
        NavMeshDataSwapEndian(block.data(), block.size());
        NavMeshHeaderSwapEndian(block.data());
        seeds.Add(tree ? "tile-tree-swapped" : "tile-flat-swapped", block);
    }
    // Two quads sharing an edge, with quad 0 naming itself across its -z border edge (its
    // link to itself then follows its link to quad 1), and with quad 1 walling the shared
    // edge off while quad 0 still names it.
    NavMeshTileBuilder builder;
    builder.SetBounds(Vector3f(0, -1, 0), Vector3f(2, 1, 1));
    builder.AddQuad(0, 0, 1, 1);
    builder.AddQuad(1, 0, 2, 1);
    Bytes ownNeighbour = builder.Build();
    GetNavMeshTileSections(ownNeighbour.data()).polys[0].neis[3] = 1;
    seeds.Add("tile-own-neighbour", ownNeighbour);
    Bytes oneSided = builder.Build();
    GetNavMeshTileSections(oneSided.data()).polys[1].neis[0] = 0;
    seeds.Add("tile-one-sided-neighbour", oneSided);
}

// Terrain data behind the target's selector byte (bits 0 and 2: heightmap, wind record,
// detail block, splat block; bit 1 big-endian): a small hilly heightmap with its patch
// tables, a wind record with curves and options, a detail block with two patches, a
// prototype and trees, and a splat block, each in both byte orders.
void WriteTerrainReadSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Modules/Terrain", "TerrainReadFuzz");
    Heightmap map(nullptr);
    map.SetResolution(33);
    map.SetScale(Vector3f(2, 40, 2));
    for (int z = 0; z < map.GetHeight(); ++z)
        for (int x = 0; x < map.GetWidth(); ++x)
            map.SetSample(x, z, int16_t((x * 733 + z * 1201) % 30000));
    map.UpdatePatchData(0, 0, map.GetWidth(), map.GetHeight());
    SpeedTreeWind wind;
    for (int m = 0; m < 10; ++m)
        for (int k = 0; k < 10; ++k)
            wind.m_sParams.m_afOscillation[m][k] = 0.25f * float(m + k);
    wind.m_sParams.m_afGlobalDistance[9] = 0.5f;
    wind.m_fMaxBranchLevel1Length = 3.0f;
    wind.m_abOptions[kWindOptionBranchDirectional1] = true;
    TreeDatabase trees;
    trees.GetTreePrototypes().push_back(TreePrototype());
    TreeInstance tree;
    tree.position = Vector3f(0.25f, 0.0f, 0.75f);
    trees.GetTreeInstances().push_back(tree);
    DetailDatabase details(0, &trees);
    details.SetDetailResolution(2, 2);
    details.GetDetailPrototypes().push_back(DetailPrototype());
    details.GetPatches()[0].layerIndices.push_back(0);
    details.GetPatches()[0].numberOfObjects = dynamic_array<uint8_t>{1, 2, 3, 4};
    SplatDatabase splats;
    splats.GetTerrainLayers().push_back(PPtr<TerrainLayer>(2));
    splats.GetAlphaTextures().push_back(PPtr<Texture2D>(4));
    for (int order = 0; order < 2; ++order)
    {
        const int options = order != 0 ? int(kSwapEndianess) : 0;
        const std::string suffix = order != 0 ? "-swapped" : "";
        {
            StreamWriteTransfer writer(options);
            StreamWriteFields fields(writer);
            map.TransferFields(fields);
            Bytes bytes{uint8_t(order << 1)};
            bytes.insert(bytes.end(), writer.GetData().begin(), writer.GetData().end());
            seeds.Add("heightmap-33" + suffix, bytes);
        }
        {
            StreamWriteTransfer writer(options);
            StreamWriteFields fields(writer);
            wind.TransferFields(fields);
            Bytes bytes{uint8_t(1 | (order << 1))};
            bytes.insert(bytes.end(), writer.GetData().begin(), writer.GetData().end());
            seeds.Add("wind" + suffix, bytes);
        }
        {
            StreamWriteTransfer writer(options);
            StreamWriteFields fields(writer);
            details.TransferFields(fields);
            Bytes bytes{uint8_t(4 | (order << 1))};
            bytes.insert(bytes.end(), writer.GetData().begin(), writer.GetData().end());
            seeds.Add("details" + suffix, bytes);
        }
        {
            // Patch samples of -2^31: their square wraps to 2^62 cells and four layers of
            // them to 0 counts, and layer 9 has no prototype to keep it.
            constexpr int32_t kMarker = 0x1EADBEEF;
            DetailDatabase negative(0, &trees);
            negative.SetDetailResolution(1, kMarker);
            negative.GetDetailPrototypes().push_back(DetailPrototype());
            negative.GetPatches()[0].layerIndices = dynamic_array<uint8_t>{0, 0, 0, 9};
            StreamWriteTransfer writer(options);
            StreamWriteFields fields(writer);
            negative.TransferFields(fields);
            Bytes bytes{uint8_t(4 | (order << 1))};
            bytes.insert(bytes.end(), writer.GetData().begin(), writer.GetData().end());
            uint8_t marker[4];
            std::memcpy(marker, &kMarker, 4);
            if (order != 0)
                std::reverse(marker, marker + 4);
            const auto at = std::search(bytes.begin(), bytes.end(), marker, marker + 4);
            if (at != bytes.end())
            {
                const uint8_t mostNegative[4] = {0, 0, 0, 0x80};
                std::copy(mostNegative, mostNegative + 4, at);
                if (order != 0)
                    std::reverse(at, at + 4);
                seeds.Add("details-negative-samples" + suffix, bytes);
            }
        }
        {
            StreamWriteTransfer writer(options);
            StreamWriteFields fields(writer);
            splats.TransferFields(fields);
            Bytes bytes{uint8_t(5 | (order << 1))};
            bytes.insert(bytes.end(), writer.GetData().begin(), writer.GetData().end());
            seeds.Add("splats" + suffix, bytes);
        }
    }
}

// Transport datagrams behind the target's selector byte (acknowledgement block size in
// bits 0-2, highest channel in bits 3-7): a user packet with plain, combined and reliable
// messages, and the system requests.
void WritePacketFormatSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Runtime/Networking", "PacketFormatFuzz");
    const uint8_t selector = uint8_t(1 | (3 << 3));
    uint8_t buffer[64] = {};
    Bytes user = {selector};
    NNET::WriteUserPacketHeader(buffer, {2, 0x1234, 0x5678});
    user.insert(user.end(), buffer, buffer + NNET::kUserPacketHeaderSize);
    const Bytes acknowledgements = {0x00, 0x20, 0xff, 0xff, 0xff, 0x7f};
    user.insert(user.end(), acknowledgements.begin(), acknowledgements.end());
    const Bytes messages = {0, 2, 'h', 'i', NNET::kCombinedMessageMarker, 2, 7, 9, 2, 'a', 'b', 2, 'c', 'd',
                            NNET::kReliableUnitMarker, 7, 0, 1, 3, 3, 'r', 'e', 'l'};
    user.insert(user.end(), messages.begin(), messages.end());
    seeds.Add("user-packet", user);

    const auto add = [&](const char* name, size_t length) {
        Bytes bytes = {selector};
        bytes.insert(bytes.end(), buffer, buffer + length);
        seeds.Add(name, bytes);
    };
    NNET::ConnectRequest connect;
    connect.header = {NNET::kRequestConnect, 7, 0x1357, 3, 0};
    connect.version = NNET::kLibraryVersion;
    connect.checksum = 0xdeadbeef;
    add("connect", NNET::WriteConnectRequest(buffer, connect));
    connect.header.type = NNET::kRequestConnectViaRelay;
    connect.relayNetwork = 42;
    add("connect-via-relay", NNET::WriteConnectRequest(buffer, connect));
    NNET::DisconnectRequest disconnect;
    disconnect.header = {NNET::kRequestDisconnect, 0, 0, 3, 2};
    disconnect.reason = 4;
    add("disconnect", NNET::WriteDisconnectRequest(buffer, disconnect));
    NNET::PingRequest ping;
    ping.header = {NNET::kRequestPing, 8, 0x1357, 3, 2};
    ping.sendTime = 1000;
    ping.peerSession = 0x2468;
    add("ping", NNET::WritePingRequest(buffer, ping));
    add("relay-connect", NNET::WriteRelayConnectRequest(buffer, 42, 43, 5, 2));
}

void WriteCarveNavMeshTileSeeds(const std::filesystem::path& root)
{
    // The first byte picks the obstacles: bit 0 a box in the middle, 1 a capsule, 2 a tilted
    // box on the +x border, 3 a box over everything, 4 a finer tolerance.
    const SeedFolder seeds(root, "Modules/AI", "CarveNavMeshTileFuzz");
    NavMeshTileBuilder grid;
    grid.SetBounds(Vector3f(0, -1, 0), Vector3f(4, 1, 4));
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x)
            grid.AddQuad(float(x), float(z), float(x + 1), float(z + 1), 0.05f * float(x));
    const struct
    {
        const char* name;
        uint8_t selector;
        Bytes tile;
    } cases[] = {
        {"grid-box", 1, grid.Build()},         {"grid-all", 7, grid.Build()},  {"grid-cover", 8, grid.Build()},
        {"detail-box-fine", 17, NavMeshSeedTile(false)}, {"detail-capsule-tilted", 6, NavMeshSeedTile(true)},
    };
    for (const auto& c : cases)
    {
        Bytes bytes = {c.selector};
        bytes.insert(bytes.end(), c.tile.begin(), c.tile.end());
        seeds.Add(c.name, bytes);
    }
}

void WriteAssetBundleSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Modules/AssetBundle", "AssetBundleReadFuzz");
    // The first byte picks the record (bit 0: the manifest) and, with bit 7, the byte order.
    for (uint8_t record = 0; record < 2; ++record)
        for (bool bigEndian : {false, true})
        {
            Object* object = record == 0 ? static_cast<Object*>(NewObject<AssetBundle>()) : static_cast<Object*>(NewObject<AssetBundleManifest>());
            Bytes bytes = {uint8_t(record | (bigEndian ? 0x80 : 0))};
            const Bytes stream = StreamOf(*object, bigEndian);
            bytes.insert(bytes.end(), stream.begin(), stream.end());
            seeds.Add(std::string(record == 0 ? "bundle" : "manifest") + (bigEndian ? "-big" : "-little"), bytes);
            Object::DestroyPersistentAware(object);
        }
}

void WriteScriptManagerSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Runtime/Scripting", "NovaManagerFuzz");
    NovaManager* manager = NewObject<NovaManager>();
    dynamic_array<core::string> names(kMemTempAlloc);
    names.push_back(core::string("Assembly-CSharp.dll"));
    names.push_back(core::string("Nuvro.Core.dll"));
    dynamic_array<int32_t> types(kMemTempAlloc);
    types.push_back(16);
    types.push_back(2);
    manager->SetAssemblies(names, types);
    seeds.Add("assemblies", StreamOf(*manager, false));
    Object::DestroyPersistentAware(manager);
}

// The fields of a filled and of an empty script record as the field stream writer writes
// them; the checked read's seeds start with the byte that picks the byte order.
void WriteScriptFieldSeeds(const std::filesystem::path& root)
{
    using ScriptFieldFuzz::Record;
    ScriptFieldFuzz::StartDomain();
    const SeedFolder stream(root, "Runtime/Nova", "ScriptFieldStreamReadFuzz");
    const SeedFolder checked(root, "Runtime/Nova", "ScriptFieldCheckedReadFuzz");
    const std::pair<const char*, ScriptRuntime::Ref<Record>> records[] = {{"filled", ScriptFieldFuzz::MakeFilledRecord()},
                                                                         {"empty", ScriptRuntime::New<Record>()}};
    for (const auto& [name, record] : records)
        for (bool bigEndian : {false, true})
        {
            StreamWriteTransfer writer(bigEndian ? kSwapEndianess : 0);
            TransferScriptInstance(kScriptTransferStreamWrite, &writer, record.Get(), ScriptRuntime::ClassOf<Record>(), nullptr);
            const Bytes bytes(writer.GetData().begin(), writer.GetData().end());
            if (!bigEndian)
                stream.Add(name, bytes);
            Bytes prefixed(1, bigEndian ? 1 : 0);
            prefixed.insert(prefixed.end(), bytes.begin(), bytes.end());
            checked.Add(std::string(name) + (bigEndian ? "-big" : "-little"), prefixed);
        }
}

// The JSON utility's text of a filled and of an empty script record, written by the
// engine's writer, beside a few texts of their own: nesting past any recursion limit,
// flagged-looking hex words, numbers of every kind and a text that does not parse.
void WriteFromJsonSeeds(const std::filesystem::path& root)
{
    using ScriptFieldFuzz::Record;
    RegisterJsonTransferHandlers();
    const SeedFolder seeds(root, "Modules/JSONSerialize", "JsonFromJsonFuzz");
    seeds.Add("filled", std::string(JsonUtility::ToJson(ScriptFieldFuzz::MakeFilledRecord().Get(), false).c_str()));
    seeds.Add("filled-pretty", std::string(JsonUtility::ToJson(ScriptFieldFuzz::MakeFilledRecord().Get(), true).c_str()));
    seeds.Add("empty", std::string("{}"));
    std::string deep;
    for (int i = 0; i < 2000; ++i)
        deep += "{\"m_Span\":";
    deep += "1";
    for (int i = 0; i < 2000; ++i)
        deep += "}";
    seeds.Add("deep", deep);
    seeds.Add("numbers", std::string("{\"m_Flag\":\"TRUE\",\"m_Ratio\":-Infinity,\"m_Numbers\":[1e10,-5.9,\"12abc\",NaN,true,null],"
                                     "\"m_Span\":{\"m_Low\":70000,\"m_High\":\"0100000000000000\"},\"m_Values\":{}}"));
    seeds.Add("broken", std::string("{\"m_Text\":\"\\uD800\",\"m_Items\":[{\"m_Count\":"));
}

// No encoder of these formats exists here: blocks of a repeating pattern, sized for a
// 16 x 16 image, one seed per source format the target picks from.
void WriteTextureDecompressionSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Runtime/Graphics", "TextureDecompressionFuzz");
    for (uint8_t source = 0; source < 22; ++source)
    {
        Bytes bytes = {source, 15, 15, uint8_t(source % 5)};
        for (int index = 0; index < 256; ++index)
            bytes.push_back(uint8_t(index * 29 + source));
        seeds.Add("format-" + Number(source), bytes);
    }
}

// The first byte picks the reader (0 stream, 1 checked, 2 legacy list, 3 legacy mask).
void WriteMeshTransferSeeds(const std::filesystem::path& root)
{
    // The first byte picks the byte order (bit 0: big-endian).
    const SeedFolder seeds(root, "Runtime/Graphics/Mesh", "MeshTransferFuzz");
    Mesh* mesh = NewObject<Mesh>();
    mesh->SetName("Seed");
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
    mesh->ResizeVertices(4, channels, 0, DefaultChannelsLayout, DefaultStreamsLayout);
    const StrideIterator positions = mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelVertex);
    const Vector3f corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (uint32_t v = 0; v < 4; ++v)
        *positions.As<Vector3f>(v) = corners[v];
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    SubMesh subMesh;
    subMesh.indexCount = 6;
    mesh->SetIndexData(kMeshIndexFormat16, indices, 6, &subMesh, 1);
    mesh->RecalculateBounds();
    mesh->GetBindPoses().push_back(Matrix4x4f::identity);
    BlendShapeData& shapes = mesh->GetBlendShapes();
    BlendShapeVertex delta;
    delta.index = 2;
    delta.vertex = Vector3f(0, 0, 1);
    shapes.vertices.push_back(delta);
    MeshBlendShape frame;
    frame.vertexCount = 1;
    shapes.shapes.push_back(frame);
    MeshBlendShapeChannel channel;
    channel.name = "Seed";
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    shapes.fullWeights.push_back(100.0f);
    for (bool bigEndian : {false, true})
    {
        Bytes seed(1, uint8_t(bigEndian ? 1 : 0));
        const Bytes stream = StreamOf(*mesh, bigEndian);
        seed.insert(seed.end(), stream.begin(), stream.end());
        seeds.Add(bigEndian ? "quad-big" : "quad-little", seed);
    }
    // An input the target once crashed on: the quad's vertex block (count, 14 channel
    // records) turned into 2^26 vertices of one byte-format channel of dimension 0 with an
    // alternate dimension of 4, which stores no bytes and asked for a gigabyte once widened
    // to floats for a device.
    Bytes flat(1, 0);
    const Bytes little = StreamOf(*mesh, false);
    const uint8_t vertexBlock[] = {4, 0, 0, 0, kShaderChannelCount, 0, 0, 0};
    const auto at = std::search(little.begin(), little.end(), std::begin(vertexBlock), std::end(vertexBlock));
    if (at != little.end())
    {
        Bytes crafted = little;
        const size_t count = size_t(at - little.begin());
        const uint32_t vertices = 1u << 26;
        std::memcpy(crafted.data() + count, &vertices, sizeof(vertices));
        uint8_t* channels = crafted.data() + count + 8;
        std::memset(channels, 0, kShaderChannelCount * 4);
        channels[kShaderChannelColor * 4 + 2] = kVertexFormatUNorm8;
        channels[kShaderChannelColor * 4 + 3] = 0x40;
        flat.insert(flat.end(), crafted.begin(), crafted.end());
        seeds.Add("zero-dimension-channel", flat);
    }
    Object::DestroyPersistentAware(mesh);
}

void WriteVertexDataSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Runtime/Graphics/Mesh", "VertexDataFuzz");
    const auto bit = [](int channel) { return 1u << channel; };
    const auto withReader = [](uint8_t reader, const StreamWriteTransfer& payload) {
        Bytes bytes = {reader};
        bytes.insert(bytes.end(), payload.GetData().begin(), payload.GetData().end());
        return bytes;
    };
    VertexStreamsLayout twoStreams = DefaultStreamsLayout;
    twoStreams.channels[kShaderChannelTexCoord0] = uint8_t(kShaderChannelTexCoord0 | 0x10);
    const struct { const char* name; uint32_t mask; uint32_t vertices; const VertexStreamsLayout* streams; } layouts[] = {
        {"position-normal-uv", bit(kShaderChannelVertex) | bit(kShaderChannelNormal) | bit(kShaderChannelTexCoord0), 3, &DefaultStreamsLayout},
        {"two-streams", bit(kShaderChannelVertex) | bit(kShaderChannelTexCoord0), 3, &twoStreams},
        {"color-tangent", bit(kShaderChannelVertex) | bit(kShaderChannelColor) | bit(kShaderChannelTangent), 4, &DefaultStreamsLayout},
        {"skin", bit(kShaderChannelVertex) | bit(kShaderChannelBlendWeights) | bit(kShaderChannelBlendIndices), 2, &DefaultStreamsLayout},
        {"empty", 0, 0, &DefaultStreamsLayout},
    };
    for (const auto& layout : layouts)
    {
        VertexData data;
        data.Resize(layout.vertices, layout.mask, 0, *layout.streams, DefaultChannelsLayout);
        for (uint64_t i = 0; i < data.GetDataSize(); ++i)
            data.GetData()[i] = uint8_t(i * 7 + 1);
        StreamWriteTransfer writer;
        data.TransferWrite(writer);
        seeds.Add(std::string("stream-") + layout.name, withReader(0, writer));
        seeds.Add(std::string("checked-") + layout.name, withReader(1, writer));
    }

    // Version 1: two vertices of position, normal and tangent in legacy order, as a
    // seven-entry channel list and as the six-channel mask.
    Bytes vertexBytes;
    for (int i = 0; i < 2 * 40; ++i)
        vertexBytes.push_back(uint8_t(i));
    StreamWriteTransfer list;
    list.Write<uint32_t>(2);
    list.WriteCount(7);
    const uint8_t entries[7][4] = {{0, 0, kVertexFormatFloat, 3}, {0, 12, kVertexFormatFloat, 3}, {}, {}, {}, {}, {0, 24, kVertexFormatFloat, 4}};
    for (const auto& entry : entries)
        for (uint8_t b : entry)
            list.Write<uint8_t>(b);
    list.Align();
    list.TransferTypelessData(int32_t(vertexBytes.size()), vertexBytes.data());
    seeds.Add("legacy-list", withReader(2, list));
    StreamWriteTransfer mask;
    mask.Write<uint32_t>(2);
    mask.Write<uint32_t>(1u | 2u | 32u);
    mask.TransferTypelessData(int32_t(vertexBytes.size()), vertexBytes.data());
    seeds.Add("legacy-mask", withReader(3, mask));
}

// The first byte picks the decoder (bit 0: 0 PNG, 1 JPEG) and the target format; PNG
// files come from the engine's encoder, the JPEG from the library's compressor.
void WriteImageDecoderSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Runtime/Graphics", "ImageDecoderFuzz");
    for (TextureFormat format : {kTexFormatRGB24, kTexFormatRGBA32})
    {
        Image image(8, 6, format);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < image.GetRowBytes(); ++x)
                image.GetRowPtr(y)[x] = uint8_t(x * 17 + y * 5);
        std::vector<uint8_t> png;
        EncodeImageToPNG(image, png);
        for (uint8_t selector : {0, 2, 4})
        {
            Bytes bytes = {selector};
            bytes.insert(bytes.end(), png.begin(), png.end());
            seeds.Add("png-" + Number(format) + "-target-" + Number(selector >> 1), bytes);
        }
    }
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 16;
    info.image_height = 16;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(16 * 3);
    while (info.next_scanline < info.image_height)
    {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = uint8_t(i * 11 + info.next_scanline * 13);
        JSAMPROW rowPointer = row.data();
        jpeg_write_scanlines(&info, &rowPointer, 1);
    }
    jpeg_finish_compress(&info);
    const Bytes jpeg(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    for (uint8_t selector : {1, 3, 5})
    {
        Bytes bytes = {selector};
        bytes.insert(bytes.end(), jpeg.begin(), jpeg.end());
        seeds.Add("jpeg-target-" + Number(selector >> 1), bytes);
    }
}

// The first byte: bits 0-2 the class, bit 3 the checked read, bit 7 big-endian data.
void WriteTextureReadSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Runtime/Graphics", "TextureReadFuzz");
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.maxTextureSize = 2048;
    caps.maxTextureArraySlices = 64;
    caps.maxCubeMapSize = 2048;
    const auto add = [&](const char* name, uint8_t kind, Object& texture) {
        for (bool bigEndian : {false, true})
        {
            const Bytes stream = StreamOf(texture, bigEndian);
            for (bool checked : {false, true})
            {
                Bytes bytes = {uint8_t(kind | (checked ? 8 : 0) | (bigEndian ? 0x80 : 0))};
                bytes.insert(bytes.end(), stream.begin(), stream.end());
                seeds.Add(std::string(name) + (checked ? "-checked" : "-stream") + (bigEndian ? "-big-endian" : ""), bytes);
            }
        }
        Object::DestroyPersistentAware(&texture);
    };
    Texture2D* plain = NewObject<Texture2D>();
    plain->ResetToDefaults();
    plain->InitializeStorage(8, 4, 4, kTex2DCreateMips);
    add("texture2d-rgba32-mips", 0, *plain);
    Texture2D* compressed = NewObject<Texture2D>();
    compressed->ResetToDefaults();
    compressed->InitializeStorage(8, 8, 10, 0);
    add("texture2d-dxt1", 0, *compressed);
    Cubemap* cube = NewObject<Cubemap>();
    cube->ResetToDefaults();
    cube->InitializeStorage(4, 4, 4, 0);
    add("cubemap", 1, *cube);
    Texture2DArray* array = NewObject<Texture2DArray>();
    array->ResetToDefaults();
    array->Create(4, 4, 3, 4, true);
    add("texture2darray", 2, *array);
    CubemapArray* cubeArray = NewObject<CubemapArray>();
    cubeArray->ResetToDefaults();
    cubeArray->InitializeStorage(4, 4, 2, 4, false);
    add("cubemaparray", 3, *cubeArray);
    Texture3D* volume = NewObject<Texture3D>();
    volume->ResetToDefaults();
    volume->InitializeStorage(4, 4, 4, 4, true);
    add("texture3d", 4, *volume);
    RenderTexture* target = NewObject<RenderTexture>();
    target->ResetToDefaults();
    target->SetWidth(64);
    target->SetHeight(32);
    add("rendertexture", 5, *target);
    CustomRenderTexture* custom = NewObject<CustomRenderTexture>();
    custom->ResetToDefaults();
    custom->m_UpdateZoneSpace = custom->m_CurrentUpdateZoneSpace = 1;
    custom->m_UpdateZones.resize(2);
    custom->m_UpdateZones[1].passIndex = 2;
    custom->m_UpdateZones[1].needSwap = true;
    custom->m_DoubleBuffered = true;
    custom->m_WrapUpdateZones = true;
    add("customrendertexture", 6, *custom);
}

void WriteTagManagerSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Runtime/BaseClasses/TagManager", "TagManagerFuzz");
    TagManager* manager = NewObject<TagManager>();
    StreamWriteTransfer defaults(kSerializedFile);
    manager->WriteToStream(defaults);
    seeds.Add("defaults", Bytes(defaults.GetData().begin(), defaults.GetData().end()));
    manager->RegisterTag(20000, "Enemy");
    manager->RegisterTag(20001, "Boss");
    manager->RegisterLayer(8, "Props");
    dynamic_array<SortingLayerEntry> layers;
    layers.push_back(SortingLayerEntry{"Default", 0});
    layers.push_back(SortingLayerEntry{"Foreground", 7});
    manager->SetSortingLayers(layers);
    StreamWriteTransfer named(kSerializedFile);
    manager->WriteToStream(named);
    seeds.Add("user-tags-and-layers", Bytes(named.GetData().begin(), named.GetData().end()));
    Object::DestroyPersistentAware(manager);
}

// The streaming controller target's first byte picks the form (see
// StreamingControllerFuzz.cpp); the rest is the controller as its writer stores it.
void WriteStreamingControllerSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Runtime/Streaming", "StreamingControllerFuzz");
    StreamingController* controller = NewObject<StreamingController>();
    controller->ResetToDefaults();
    controller->SetStreamingMipmapBias(-0.5f);
    StreamWriteTransfer writer(kSerializedFile);
    controller->WriteToStream(writer);
    for (const auto& [name, mode] : {std::pair<const char*, uint8_t>{"controller-stream", 0}, {"controller-type-tree", 2}})
    {
        Bytes bytes{mode};
        bytes.insert(bytes.end(), writer.GetData().begin(), writer.GetData().end());
        seeds.Add(name, bytes);
    }
    Object::DestroyPersistentAware(controller);
}

// The camera target's first byte picks the form (see CameraSerializationFuzz.cpp); the
// rest is the object as its writer stores it.
OcclusionDataDescription SeedOcclusionData()
{
    OcclusionDataDescription description;
    description.clusterCount = 2;
    description.objects = {{0, 0, MakeOcclusionBox(0, 0, 10, 1, 1, 1)}, {1, 1, MakeOcclusionBox(5, 0, 20, 1, 1, 1)}};
    description.portals = {{2, MakeOcclusionBox(0, 0, 5, 2, 2, 0.1f)}};
    description.occluders = {MakeOcclusionBox(5, 0, 10, 2, 2, 0.5f)};
    return description;
}

// A seed of a target whose first byte is its mode: the mode, then the object as its
// stream writer stores it.
void AddStoredObjectSeed(const SeedFolder& seeds, const char* name, uint8_t mode, Object& object)
{
    StreamWriteTransfer writer(kSerializedFile);
    object.WriteToStream(writer);
    Bytes bytes{mode};
    bytes.insert(bytes.end(), writer.GetData().begin(), writer.GetData().end());
    seeds.Add(name, bytes);
}

void WriteCameraSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Runtime/Camera", "CameraSerializationFuzz");
    auto add = [&](const char* name, uint8_t mode, Object& object) { AddStoredObjectSeed(seeds, name, mode, object); };
    Camera* camera = NewObject<Camera>();
    camera->ResetToDefaults();
    add("camera-stream", 0, *camera);
    add("camera-type-tree", 2, *camera);
    camera->SetPhysicalMode(true);
    camera->SetOrthographic(true);
    add("camera-physical-orthographic", 2, *camera);
    GraphicsSettings* settings = NewObject<GraphicsSettings>();
    settings->ResetToDefaults();
    settings->SetLightsUseLinearIntensity(true);
    add("settings-stream", 4, *settings);
    add("settings-type-tree", 6, *settings);
    Object::DestroyPersistentAware(camera);
    Object::DestroyPersistentAware(settings);

    // The occlusion data asset with a kit block of two objects, a portal and an occluder.
    InitializeUmbraModule();
    OcclusionCullingData* data = NewObject<OcclusionCullingData>();
    const Bytes block = WriteOcclusionData(SeedOcclusionData());
    data->LoadKitData(block.data(), block.size());
    data->GetScenes().push_back(OcclusionScene{0, 2, 0, 1, GUID(1, 2, 3, 4)});
    add("occlusion-data-stream", 8, *data);
    add("occlusion-data-type-tree", 10, *data);
    Object::DestroyPersistentAware(data);
    CleanupUmbraModule();
}

// The canvas target's first byte picks the byte order, the form and the class (see
// CanvasSerializationFuzz.cpp); the rest is the object as its writer stores it.
void WriteCanvasSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Modules/UI", "CanvasSerializationFuzz");
    auto add = [&](const char* name, uint8_t mode, Object& object) { AddStoredObjectSeed(seeds, name, mode, object); };
    UI::Canvas* canvas = NewObject<UI::Canvas>();
    canvas->SetRenderMode(UI::kScreenSpaceCamera);
    canvas->SetAdditionalShaderChannels(UI::kCanvasShaderChannelNormal);
    add("canvas-stream", 0, *canvas);
    add("canvas-type-tree", 2, *canvas);
    UI::CanvasGroup* group = NewObject<UI::CanvasGroup>();
    group->SetAlpha(0.5f);
    add("group-stream", 4, *group);
    add("group-type-tree", 6, *group);
    UI::CanvasRenderer* renderer = NewObject<UI::CanvasRenderer>();
    renderer->SetCullTransparentMesh(true);
    add("renderer-stream", 8, *renderer);
    add("renderer-type-tree", 10, *renderer);
    Object::DestroyPersistentAware(canvas);
    Object::DestroyPersistentAware(group);
    Object::DestroyPersistentAware(renderer);
}

// The director's stored form: defaults and one with scene bindings and exposed references,
// each as a stream and through the type tree; and the two older stored versions (see
// PlayableDirectorFuzz.cpp for their layout), each with two scene-reference records.
void WriteDirectorSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Modules/Director", "PlayableDirectorFuzz");
    auto add = [&](const char* name, uint8_t mode, Object& object) { AddStoredObjectSeed(seeds, name, mode, object); };
    PlayableDirector* director = NewObject<PlayableDirector>();
    director->ResetToDefaults();
    add("defaults-stream", 0, *director);
    add("defaults-type-tree", 2, *director);
    GameObject* key = NewObject<GameObject>();
    GameObject* bound = NewObject<GameObject>();
    director->m_InitialTime = 1.5;
    director->m_WrapMode = 1;
    director->m_SceneBindings.push_back(DirectorGenericBinding{PPtr<Object>(key), PPtr<Object>(bound)});
    director->m_SceneBindings.push_back(DirectorGenericBinding{PPtr<Object>(bound), PPtr<Object>()});
    director->m_ExposedReferences.push_back(DirectorExposedReference{3, PPtr<Object>(bound)});
    director->m_ExposedReferences.push_back(DirectorExposedReference{9, PPtr<Object>()});
    add("bindings-stream", 0, *director);
    add("bindings-type-tree", 2, *director);
    for (uint8_t version : {1, 2})
    {
        StreamWriteTransfer writer;
        PPtr<Object>().TransferStreamWrite(writer);
        writer.Write<int32_t>(1);
        writer.Write<int32_t>(version == 1 ? 0 : 1);
        writer.WriteCount(2);
        PPtr<Object>(key).TransferStreamWrite(writer);
        writer.WriteCount(1);
        PPtr<GameObject>(bound).TransferStreamWrite(writer);
        PPtr<Object>().TransferStreamWrite(writer);
        writer.WriteCount(0);
        writer.Write<int32_t>(1);
        writer.Write<double>(0.5);
        Bytes bytes{uint8_t(version << 2)};
        bytes.insert(bytes.end(), writer.GetData().begin(), writer.GetData().end());
        seeds.Add(version == 1 ? "version-1" : "version-2", bytes);
    }
    Object::DestroyPersistentAware(director);
    Object::DestroyPersistentAware(key);
    Object::DestroyPersistentAware(bound);
}

// Occlusion kit blocks: a scene with portals and occluders, all-visible data, the
// deprecated version and failing queries.
void WriteOcclusionKitSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Platform/OcclusionKit", "OcclusionKitFuzz");
    OcclusionDataDescription description = SeedOcclusionData();
    seeds.Add("scene", WriteOcclusionData(description));
    description.flags = OcclusionKit::kDataAllVisible;
    seeds.Add("all-visible", WriteOcclusionData(description));
    description.flags = OcclusionKit::kDataFailQueries;
    seeds.Add("failing", WriteOcclusionData(description));
    description.version = OcclusionKit::kDeprecatedVersion;
    seeds.Add("deprecated", WriteOcclusionData(description));
}

// Crash reports: the kit's header and time, then the fields the engine appends at crash
// time, written by the crash writer itself into a file and read back.
void WriteCrashReportSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "PlatformDependent/iPhonePlayer", "CrashReportFuzz");
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "nuvro-crash-seed";
    auto written = [&](bool exception, int logCount) {
        const int file = open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        {
            CrashWireWriter writer(file);
            writer.Bytes(kCrashKitMagic, sizeof(kCrashKitMagic));
            writer.Byte(kCrashKitFormat);
            writer.VarintField(0x08, 1700000000);
            if (exception)
                CrashReporter::WriteManagedExceptionField(writer, "NullReferenceException", "Object reference not set", "Game.Battle.Update ()");
            CrashReportingState state(4);
            for (int i = 0; i < logCount; ++i)
                state.AddLogMessage(CrashLogEntry(("message " + std::to_string(i)).c_str(), uint64_t(100 + i), uint32_t(i), int16_t(i % 2 == 0 ? 3 : -1)));
            state.SetUserMetadata(core::string("district"), core::string("harbour"));
            CrashReporter::WriteLogAndMetadataFields(writer, state);
        }
        close(file);
        std::ifstream in(scratch, std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::filesystem::remove(scratch);
        return bytes;
    };
    seeds.Add("metadata-only", written(false, 0));
    seeds.Add("exception-and-wrapped-log", written(true, 6));
}

void WritePlayerUtilitySeeds(const std::filesystem::path& root)
{
    {
        const SeedFolder seeds(root, "Runtime/Misc", "ResourceManagerFuzz");
        ResourceManager* manager = NewObject<ResourceManager>();
        seeds.Add("empty", StreamOf(*manager, false));
        manager->AddResource("textures/a", PPtr<Object>(10));
        manager->AddResource("textures/a", PPtr<Object>(12));
        manager->AddResource("sounds/click", PPtr<Object>(14));
        dynamic_array<ResourceManager_Dependency> rows(kMemTempAlloc);
        rows.resize_initialized(3);
        rows[0].m_Object = PPtr<Object>(10);
        rows[0].m_Dependencies.push_back(PPtr<Object>(12));
        rows[1].m_Object = PPtr<Object>(12);
        rows[1].m_Dependencies.push_back(PPtr<Object>(10));
        rows[1].m_Dependencies.push_back(PPtr<Object>(14));
        rows[2].m_Object = PPtr<Object>(14);
        manager->SetDependentAssets(rows);
        seeds.Add("entries-and-a-cycle", StreamOf(*manager, false));
        seeds.Add("entries-and-a-cycle-big-endian", StreamOf(*manager, true));
        Object::DestroyPersistentAware(manager);
    }
    {
        const SeedFolder seeds(root, "Runtime/PreloadManager", "PreloadDataFuzz");
        PreloadData* preload = NewObject<PreloadData>();
        seeds.Add("empty", StreamOf(*preload, false));
        preload->SetName("sharedassets0.assets");
        preload->GetAssets().push_back(PPtr<Object>(20));
        preload->GetAssets().push_back(PPtr<Object>(22));
        preload->GetDependencies().emplace_back("characters");
        preload->GetDependencies().emplace_back("ui-atlas");
        preload->SetExplicitDataLayout(true);
        seeds.Add("assets-and-bundles", StreamOf(*preload, false));
        seeds.Add("assets-and-bundles-big-endian", StreamOf(*preload, true));
        Object::DestroyPersistentAware(preload);
    }
    {
        const SeedFolder seeds(root, "Platform/Foundation", "PropertyListFuzz");
        PropertyListDictionary preferences;
        preferences["NuvroGraphicsQuality"] = FoundationObject::NumberWithLongLong(2);
        preferences["wide"] = FoundationObject::NumberWithLongLong(-0x123456789ll);
        preferences["volume"] = FoundationObject::NumberWithFloat(0.75f);
        preferences["flag"] = FoundationObject::NumberWithBool(true);
        preferences["nuvro.cloud_userid"] = FoundationObject::StringWithUTF8String("caf\xc3\xa9");
        preferences["blob"] = FoundationObject::DataWithBytes("\x00\x01\x02", 3);
        const std::vector<char> binary = SerializePropertyListDictionary(preferences);
        seeds.Add("preferences-binary", Bytes(binary.begin(), binary.end()));
        seeds.Add("info-xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                  "  <key>CFBundleIdentifier</key><string>com.example.game</string>\n"
                  "  <key>CFBundleVersion</key><string>412</string>\n"
                  "  <key>UISupportedInterfaceOrientations</key><array><string>UIInterfaceOrientationPortrait</string></array>\n"
                  "  <key>when</key><date>2020-01-02T03:04:05Z</date>\n"
                  "</dict>\n</plist>\n");
    }
}

// Bundle descriptions: the default bundle's, one with every kind of scene object and
// repeated keys, and a few that are refused (a line without "=", a value out of range,
// a cube whose program file is missing, a tag listed twice).
void WriteBundleDescriptionSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Tools/NuvroPack", "BundleDescriptionFuzz");
    std::ifstream defaultBundle(root / "Tools/NuvroPack/DefaultBundle.txt", std::ios::binary);
    seeds.Add("default-bundle", std::string(std::istreambuf_iterator<char>(defaultBundle), std::istreambuf_iterator<char>()));
    seeds.Add("scene-objects", "scene = Assets/Main.nuvro\nscene = Assets/Arena.nuvro\ntag = Enemy\nboot = a=b\ngraphics-api = gles3\n"
                               "graphics-api = metal\ncamera = Eye\ncamera-position = 1 2 -4\n"
                               "camera-target = 0 0 0\ncamera-background = 0.2 0.4 0.6 1\nscript-assembly = Game.dll\nbehaviour = Probe\n"
                               "behaviour-class = Game.Probe\nbehaviour-assembly = Game.dll\nparticle-system = Sparks\n"
                               "fixed-timestep = 0.0125\nmaximum-timestep = 0.25\n");
    seeds.Add("refused", "# refused at line 3\nscene = Assets/Main.nuvro\njust words\ncamera = Eye\ncamera-fov = 180\n");
    seeds.Add("cube-without-program", "scene = Assets/Main.nuvro\ncube = Box\ncube-shader-source = Missing.glsl\ntag = A\ntag = A\n");
}

void WriteUtilitySeeds(const std::filesystem::path& root)
{
    {
        const SeedFolder seeds(root, "Runtime/Utilities", "CoreStringFuzz");
        StreamWriteTransfer writer;
        for (const char* text : {"", "a", "four", "a longer string that does not fit inline", "caf\xc3\xa9"})
        {
            writer.WriteString(std::string(text));
            writer.Align();
        }
        seeds.Add("strings", Bytes(writer.GetData().begin(), writer.GetData().end()));
    }
    {
        const SeedFolder seeds(root, "Runtime/Utilities", "TextParsingFuzz");
        seeds.Add("numbers", "-2147483648");
        seeds.Add("float", "3.25e-7");
        seeds.Add("hex", "00ff7fA0");
        seeds.Add("utf8", "h\xc3\xa9llo \xe2\x82\xac \xf0\x9f\x98\x80");
        seeds.Add("composite", "{0} and {1,5:D3} and {{literal}} {2}");
        seeds.Add("positional", "%s then %s then %%, a,b,c");
    }
}

// Controllers: the stored form of small controllers built record by record, one with
// every blend kind, transitions on a trigger, an exit time and a selector, and one bare.
void WriteControllerSeeds(const std::filesystem::path& root)
{
    using namespace kolvex::animation;
    const SeedFolder seeds(root, "Runtime/Animation/Controller", "ControllerConstantFuzz");
    ControllerBlobBuilder b;
    auto write = [&](const char* name, const ControllerConstant& constant) {
        StreamWriteTransfer writer(0);
        WriteControllerConstant(writer, constant);
        seeds.Add(name, Bytes(writer.GetData().begin(), writer.GetData().end()));
    };

    ControllerConstant* bare = b.New<ControllerConstant>();
    bare->m_Values.Set(b.New<ValueArrayConstant>());
    bare->m_DefaultValues.Set(b.New<ParameterValueArray>());
    write("bare", *bare);

    ControllerConstant* controller = b.New<ControllerConstant>();
    ValueArrayConstant* parameters = b.New<ValueArrayConstant>();
    b.Fill(parameters->m_ValueArray, {ValueConstant{1, kFloatType, 0}, ValueConstant{2, kFloatType, 1}, ValueConstant{3, kTriggerType, 0},
                                    ValueConstant{4, kIntType, 0}});
    controller->m_Values.Set(parameters);
    ParameterValueArray* defaults = b.New<ParameterValueArray>();
    b.Fill(defaults->m_FloatValues, {0.5f, 0.25f});
    b.Fill(defaults->m_BoolValues, {true});
    b.Fill(defaults->m_IntValues, {2});
    controller->m_DefaultValues.Set(defaults);

    BlendTreeNodeConstant* blend = b.New<BlendTreeNodeConstant>();
    blend->m_BlendEventID = 1;
    b.Fill(blend->m_ChildIndices, {1u, 2u, 3u});
    Blend1dDataConstant* thresholds = b.New<Blend1dDataConstant>();
    b.Fill(thresholds->m_ChildThresholdArray, {0.0f, 0.5f, 1.0f});
    blend->m_Blend1dData.Set(thresholds);
    BlendTreeNodeConstant* plane = b.New<BlendTreeNodeConstant>();
    plane->m_BlendType = kBlendFreeformCartesian2D;
    plane->m_BlendEventID = 1;
    plane->m_BlendEventYID = 2;
    b.Fill(plane->m_ChildIndices, {4u, 5u});
    Blend2dDataConstant* positions = b.New<Blend2dDataConstant>();
    b.Fill(positions->m_ChildPositionArray, {kolvex::animation::Vector2f{0, 0}, kolvex::animation::Vector2f{1, 0}});
    b.Fill(positions->m_ChildPairVectorArray, {kolvex::animation::Vector2f{0, 0}, kolvex::animation::Vector2f{1, 0}, kolvex::animation::Vector2f{-1, 0}, kolvex::animation::Vector2f{0, 0}});
    b.Fill(positions->m_ChildPairAvgMagInvArray, {0.0f, 1.0f, 1.0f, 0.0f});
    b.Fill(positions->m_ChildMagnitudeArray, {0.0f, 1.0f});
    kolvex::AllocateCountedArray(positions->m_ChildNeighborListArray, 2, b.allocator, 8);
    MotionNeighborList* lists = positions->m_ChildNeighborListArray.begin();
    b.Fill(lists[0].m_NeighborArray, {1u});
    b.Fill(lists[1].m_NeighborArray, {0u});
    plane->m_Blend2dData.Set(positions);
    BlendTreeNodeConstant* direct = b.New<BlendTreeNodeConstant>();
    direct->m_BlendType = kBlendDirect;
    b.Fill(direct->m_ChildIndices, {6u});
    BlendDirectDataConstant* directData = b.New<BlendDirectDataConstant>();
    b.Fill(directData->m_ChildBlendEventIDArray, {2u});
    directData->m_NormalizedBlendValues = true;
    direct->m_BlendDirectData.Set(directData);
    BlendTreeConstant* tree = b.New<BlendTreeConstant>();
    b.Link(tree->m_NodeArray, {blend, b.Leaf(0), plane, direct, b.Leaf(1), b.Leaf(2), b.Leaf(3)});

    ConditionConstant* onTrigger = b.New<ConditionConstant>();
    onTrigger->m_EventID = 3;
    ConditionConstant* fast = b.New<ConditionConstant>();
    fast->m_ConditionMode = 3;
    fast->m_EventID = 1;
    fast->m_EventThreshold = 0.1f;
    StateConstant* idle = b.New<StateConstant>();
    idle->m_NameID = 10;
    b.Link(idle->m_BlendTreeConstantArray, {tree});
    b.Fill(idle->m_BlendTreeConstantIndexArray, {0});
    StateConstant* run = b.New<StateConstant>();
    run->m_NameID = 11;
    run->m_SpeedParamID = 1;
    TransitionConstant* toRun = b.New<TransitionConstant>();
    toRun->m_DestinationState = 1;
    toRun->m_TransitionDuration = 0.25f;
    toRun->m_InterruptionSource = 4;
    b.Link(toRun->m_ConditionConstantArray, {fast});
    b.Link(idle->m_TransitionConstantArray, {toRun});
    TransitionConstant* back = b.New<TransitionConstant>();
    back->m_HasExitTime = true;
    back->m_ExitTime = 0.75f;
    b.Link(run->m_TransitionConstantArray, {back});
    TransitionConstant* jump = b.New<TransitionConstant>();
    jump->m_DestinationState = kSelectorStateBase;
    b.Link(jump->m_ConditionConstantArray, {onTrigger});
    SelectorTransitionConstant* entry = b.New<SelectorTransitionConstant>();
    entry->m_Destination = 1;
    SelectorStateConstant* selector = b.New<SelectorStateConstant>();
    selector->m_IsEntry = true;
    b.Link(selector->m_TransitionConstantArray, {entry});
    StateMachineConstant* machine = b.New<StateMachineConstant>();
    machine->m_SynchronizedLayerCount = 1;
    b.Link(machine->m_StateConstantArray, {idle, run});
    b.Link(machine->m_AnyStateTransitionConstantArray, {jump});
    b.Link(machine->m_SelectorStateConstantArray, {selector});
    LayerConstant* layer = b.New<LayerConstant>();
    layer->m_DefaultWeight = 1;
    b.Link(controller->m_LayerArray, {layer});
    b.Link(controller->m_StateMachineArray, {machine});
    write("two-states", *controller);
}

// Avatars: a humanoid one over a three-node skeleton, an empty one and one with a second
// root; a clip muscle constant; animation clips with rotation, float and object-reference
// curves and events.
void WriteAnimationSeeds(const std::filesystem::path& root)
{
    using namespace kolvex;
    {
        const SeedFolder seeds(root, "Runtime/Animation/Evaluation", "AvatarConstantFuzz");
        memory::ChainedAllocator allocator;
        Skeleton* skeleton = CreateSkeleton(3, 1, allocator);
        for (uint32_t i = 0; i < 3; ++i)
        {
            skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
            skeleton->m_ID[i] = 10 * (i + 1);
        }
        skeleton->m_Node[1].m_AxesId = 0;
        SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
        Skeleton* humanSkeleton = CreateSkeleton(2, 0, allocator);
        humanSkeleton->m_Node[1].m_ParentId = 0;
        humanSkeleton->m_ID[0] = 20;
        humanSkeleton->m_ID[1] = 30;
        Human* human = NewRecord<Human>(allocator);
        InitHuman(*human);
        human->m_Skeleton.Set(humanSkeleton);
        human->m_SkeletonPose.Set(CreateSkeletonPose(*humanSkeleton, allocator));
        human->m_HumanBoneIndex[human::kHips] = 0;
        human->m_HumanBoneIndex[human::kSpine] = 1;
        auto write = [&](const char* name, const AvatarConstant& avatar) {
            StreamWriteTransfer writer(0);
            WriteAvatarRecord(writer, avatar);
            seeds.Add(name, Bytes(writer.GetData().begin(), writer.GetData().end()));
        };
        write("human", *CreateAvatarConstant(skeleton, pose, pose, human, nullptr, -1, xform{}, allocator));
        write("generic", *CreateAvatarConstant(skeleton, pose, pose, nullptr, skeleton, 1, xform{}, allocator));
        write("empty", *CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform{}, allocator));
        // A skeleton whose last node is a second root: the read refuses it before any pose
        // pass would compose that node from a parent at index -1.
        skeleton->m_Node[2].m_ParentId = -1;
        write("second-root", *CreateAvatarConstant(skeleton, pose, pose, nullptr, nullptr, -1, xform{}, allocator));
    }
    {
        const SeedFolder seeds(root, "Runtime/Animation/Clip", "ClipMuscleConstantFuzz");
        memory::ChainedAllocator allocator;
        ClipMuscleConstant* constant = CreateClipMuscleConstant(allocator);
        StreamWriteTransfer writer(0);
        WriteClipMuscleConstant(writer, *constant);
        seeds.Add("default", Bytes(writer.GetData().begin(), writer.GetData().end()));
    }
    const SeedFolder seeds(root, "Runtime/Animation/Clip", "AnimationClipFuzz");
    auto write = [&](const char* name, AnimationClip& clip) {
        StreamWriteTransfer writer(0);
        clip.WriteToStream(writer);
        seeds.Add(name, Bytes(writer.GetData().begin(), writer.GetData().end()));
        Object::DestroyPersistentAware(&clip);
    };
    write("empty", *NewObject<AnimationClip>());
    for (bool compressed : {false, true})
    {
        AnimationClip* clip = NewObject<AnimationClip>();
        clip->SetName("Walk");
        clip->m_Compressed = compressed;
        AnimationCurveQuat rotation;
        for (float time : {0.0f, 0.5f, 1.0f})
            rotation.AppendKey(KeyframeTpl<Quaternionf>(time, Quaternionf(0, 0, 0, 1)));
        clip->AddRotationCurve(rotation, core::string("Hips"));
        AnimationCurve curve;
        curve.AddKey(Keyframe(0, 1));
        curve.AddKey(Keyframe(2, 0));
        clip->AddFloatCurve(curve, core::string("Hips/Spine"), FindTypeByName("Transform"), core::string("m_LocalScale.x"), 0);
        write(compressed ? "compressed" : "curves", *clip);
    }
}

// Realtime GI data files: one kind byte, then a file of that kind (Runtime/GI/Enlighten/GIDataFilesFuzz.cpp).
void WriteGIDataFileSeeds(const std::filesystem::path& root)
{
    const SeedFolder seeds(root, "Runtime/GI/Enlighten", "GIDataFilesFuzz");
    GISystemDescription system = MakeGISystem(Geo::GeoGuid{0x0123456789abcdefull, 0xfedcba9876543210ull}, 4, 2);
    system.materialOfCluster = {0, 1};
    system.materials.push_back(Geo::GeoGuid{7, 8});
    system.points[1].m_Cluster = 1;
    auto add = [&](const char* name, uint8_t kind, const GIFileBytes& file) {
        Bytes bytes{kind};
        bytes.insert(bytes.end(), file.begin(), file.end());
        seeds.Add(name, bytes);
    };
    add("workspace", 0, WriteInputWorkspaceFile(system));
    add("core", 1, WriteRadSystemCoreFile(system));
    add("core-all-sections", 0x81, WriteRadSystemCoreFile(system));
    add("probe-set", 2, WriteProbeSetCoreFile(system.guid, 3));
    add("materials", 3, WriteClusterAlbedoFile(system));
    add("visibility", 4, WriteVisibilityFile(GIFileBytes(20, 0x55)));
    add("chart-map", 5, WriteChartIndexMapFile(2, 2, {0, 1, 1, 0}));
    add("positions", 6, WriteProbePositionsFile({0, 1, 2, 1, 3, 4, 5, 1}));
    add("rgbx", 7, WriteRGBXTextureFile(2, 2, GIFileBytes(16, 0x80)));
    GIFileBytes shortCore = WriteRadSystemCoreFile(system);
    shortCore.resize(shortCore.size() / 2);
    add("core-truncated", 1, shortCore);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || !std::filesystem::is_directory(std::filesystem::path(argv[1]) / "Runtime"))
    {
        std::fprintf(stderr, "usage: nuvro-fuzz-seeds <source root>\n");
        return 2;
    }
    const std::filesystem::path root(argv[1]);
    WriteSerializedFileSeeds(root);
    WriteSerializedFileStructureSeeds(root);
    WriteTypeTreeSeeds(root);
    WriteCheckedReadSeeds(root);
    WriteFileCacherReadSeeds(root);
    WriteArchiveSeeds(root);
    WriteFileSystemSeeds(root);
    WriteBootConfigSeeds(root);
    WriteShaderSeeds(root);
    RegisterClasses();
    WriteTagManagerSeeds(root);
    WriteSettingsSeeds(root);
    WritePhysics2DSeeds(root);
    WritePhysicsSeeds(root);
    WriteLocalizationSeeds(root);
    WriteShaderAssetSeeds(root);
    WriteMaterialAssetSeeds(root);
    WriteVisualEffectAssetSeeds(root);
    WriteAssetBundleSeeds(root);
    WriteNavMeshTileSeeds(root);
    WriteCarveNavMeshTileSeeds(root);
    WriteTerrainReadSeeds(root);
    WritePacketFormatSeeds(root);
    WriteScriptManagerSeeds(root);
    WriteTextureDecompressionSeeds(root);
    WriteVertexDataSeeds(root);
    WriteMeshTransferSeeds(root);
    WriteTextureReadSeeds(root);
    WriteImageDecoderSeeds(root);
    WritePlayerUtilitySeeds(root);
    WriteUtilitySeeds(root);
    WriteBundleDescriptionSeeds(root);
    WriteCameraSeeds(root);
    WriteCanvasSeeds(root);
    WriteDirectorSeeds(root);
    WriteStreamingControllerSeeds(root);
    WriteOcclusionKitSeeds(root);
    WriteCrashReportSeeds(root);
    WriteControllerSeeds(root);
    WriteAnimationSeeds(root);
    WriteSoundKitSeeds(root);
    WriteScriptFieldSeeds(root);
    WriteFromJsonSeeds(root);
    WriteGIDataFileSeeds(root);
    WriteParticleValueSeeds(root);
    WriteParticleSystemSeeds(root);
    return 0;
}
