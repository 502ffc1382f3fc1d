#include "Tools/NuvroPack/BundleWriter.h"

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>

#include "Runtime/Archive/ArchiveBuilder.h"
#include "Runtime/Archive/PlayerDataArchive.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager/TagManager.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/PathNamePersistentManager.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Serialization/SerializedFileWriter.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Tools/NuvroPack/BundleDescription.h"

namespace
{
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

    // One type record per class, its tree kept alive until the file is written.
    std::deque<TypeTree> trees;
    std::map<int32_t, uint32_t> typeIndices;
    for (const PlannedObject& planned : file.objects)
    {
        Object& object = *planned.object;
        const TypeRecord* type = object.GetTypeInfo();
        const auto [typeIndex, inserted] = typeIndices.emplace(type->persistentTypeID, uint32_t(writer.types.size()));
        if (inserted)
        {
            BuildTypeTreeForObject(object, trees.emplace_back(kMemTypeTree), kSerializedFile);
            SerializedFileWriterType record;
            record.classID = type->persistentTypeID;
            record.tree = &trees.back();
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

void FillManager(Object& manager, const BundleDescription& description)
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
    }
    else if (manager.Is<BuildSettings>())
    {
        BuildSettings& settings = static_cast<BuildSettings&>(manager);
        dynamic_array<core::string> scenes(kMemTempAlloc);
        for (const std::string& scene : description.scenes)
            scenes.push_back(core::string(scene.c_str()));
        settings.SetScenes(scenes);
        settings.SetVersion(description.dataVersion.c_str());
    }
    else if (manager.Is<TagManager>())
    {
        TagManager& tags = static_cast<TagManager&>(manager);
        for (size_t i = 0; i < description.tags.size(); ++i)
            tags.RegisterTag(TagManager::kFirstUserTag + int32_t(i), description.tags[i].c_str());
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

// The objects of every file, created for writing and destroyed afterwards.
class BundleObjects
{
public:
    explicit BundleObjects(const BundleDescription& description)
    {
        PlannedFile& managers = AddFile("globalgamemanagers");
        for (int slot = 0; slot < kGlobalManagerCount; ++slot)
        {
            const TypeRecord* type = GetManagerContext().expectedTypes[slot];
            if (type == nullptr || type->factory == nullptr)
                continue;
            Object* manager = Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefault);
            m_Loose.push_back(manager);
            FillManager(*manager, description);
            managers.objects.push_back({manager, slot + 1});
        }

        AddFile("globalgamemanagers.assets").objects.push_back({NewPreloadData(), 1});

        m_SceneRoot = CreateGameObjectWithComponents(description.level0ObjectName.c_str(), "Transform", nullptr);
        PlannedFile& level = AddFile("level0");
        level.objects.push_back({m_SceneRoot, 1});
        level.objects.push_back({m_SceneRoot->GetTransformComponent(), 2});

        AddFile("sharedassets0.assets").objects.push_back({NewPreloadData(), 1});
        AddFile("nuvro default resources").referencePath = kDefaultResourcesPath;
    }

    ~BundleObjects()
    {
        DestroyObjectImmediate(m_SceneRoot, true);
        for (Object* object : m_Loose)
            Object::DestroyPersistentAware(object);
    }

    BundleObjects(const BundleObjects&) = delete;
    BundleObjects& operator=(const BundleObjects&) = delete;

    const std::vector<PlannedFile>& Files() const { return m_Files; }

private:
    PlannedFile& AddFile(const char* name)
    {
        m_Files.push_back(PlannedFile{name, name, {}});
        return m_Files.back();
    }
    Object* NewPreloadData()
    {
        Object* preload = NewObject<PreloadData>();
        m_Loose.push_back(preload);
        return preload;
    }

    std::vector<PlannedFile> m_Files;
    std::vector<Object*> m_Loose;
    GameObject* m_SceneRoot = nullptr;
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

std::vector<BundleFile> BuildBundleFiles(const BundleDescription& description)
{
    std::vector<BundleFile> result;
    result.push_back({"boot.config", BootConfigText(description)});

    PersistentManager& previous = GetPersistentManager();
    {
        BundleObjects objects(description);
        BundleReferenceWriter references(objects.Files());
        SetPersistentManager(&references);
        for (size_t index = 0; index < objects.Files().size(); ++index)
            result.push_back({objects.Files()[index].name, WriteSerializedFile(objects.Files()[index], index, references)});
        SetPersistentManager(&previous);
    }
    return result;
}

std::vector<BundleFile> BuildBundleDataFolder(const BundleDescription& description, bool archive)
{
    std::vector<BundleFile> files = BuildBundleFiles(description);
    if (!archive)
        return files;

    // "boot.config" is read before the archive is mounted, so it stays loose.
    ArchiveBuilder builder;
    for (size_t i = 1; i < files.size(); ++i)
        builder.AddFile(files[i].name, std::string_view(reinterpret_cast<const char*>(files[i].bytes.data()), files[i].bytes.size()));
    ArchiveBuildOptions options;
    options.blockCompression = kCompressionLz4;
    options.engineVersion = EngineVersionText();
    files.resize(1);
    files.push_back({kPlayerDataArchiveName, builder.Build(options)});
    return files;
}

bool WriteBundle(const BundleDescription& description, const std::string& bundlePath, bool archive, std::string& error)
{
    namespace fs = std::filesystem;
    const std::vector<BundleFile> files = BuildBundleDataFolder(description, archive);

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
        if (!WriteFile(partial / kBundleDataFolder / file.name, file.bytes))
        {
            error = "cannot write " + (partial / kBundleDataFolder / file.name).string();
            fs::remove_all(partial, ec);
            return false;
        }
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
