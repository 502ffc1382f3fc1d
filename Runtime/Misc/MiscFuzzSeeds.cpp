/*
 * Writes starting inputs for three fuzz targets: boot configuration text, stored settings records
 * and stored resource managers. Each helper opens the seed folder of its own target and adds named
 * byte strings to it. The object-based seeds come from serializing live objects, which are
 * destroyed once their bytes are taken, so the classes must be registered before
 * WriteMiscFuzzSeeds runs.
 */
#include "Runtime/Misc/MiscFuzzSeeds.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialization/SerializationFuzzSeeds.h"

namespace
{
void WriteBootConfigSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/Misc", "BootConfigFuzz");
    // Mixes line shapes on purpose: plain pairs, spaces around the equals sign with a CRLF ending,
    // a key with no value, a value that itself contains an equals sign, and a control character
    // before a repeated key.
    seeds.Add("boot.config", std::string("gfx-enable-gfx-jobs=1\nwait-for-native-debugger=0\nscripting-runtime-version = latest\r\nvr-enabled\n"
                                         "player-connection-ip=127.0.0.1\nkey=a=b\n\x0b" "key=second\n"));
    // Zero bytes split the input into the arguments given on top of the text.
    const std::string arguments[] = {"-batchmode", "-logFile", "log.txt", "-frames", "10", "-stackTraceLogType", "Full", "-forceFullStacktrace", "-1"};
    // The zero is appended as a one-character string because a "\0" literal would convert to an
    // empty string and add nothing. The last argument ends with a zero as well.
    std::string joined = "headless\n";
    for (const std::string& argument : arguments)
        joined += argument + std::string(1, '\0');
    seeds.Add("arguments", joined);
}

void WriteSettingsSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/Misc", "SettingsReadFuzz");
    // The first byte picks the record (% 3) and, with bit 7, the byte order.
    static const char* const kRecords[] = {"player-settings", "build-settings", "run-on-load"};
    // Three records in two byte orders give six seeds, from "player-settings-little" to
    // "run-on-load-big".
    for (uint8_t record = 0; record < 3; ++record)
        for (bool bigEndian : {false, true})
        {
            // The casts give the branches of the conditional one common type, Object*; the three
            // class pointers have none of their own.
            Object* object = record == 0 ? static_cast<Object*>(NewObject<PlayerSettings>())
                           : record == 1 ? static_cast<Object*>(NewObject<BuildSettings>())
                                         : static_cast<Object*>(NewObject<RuntimeInitializeOnLoadManager>());
            // The selector byte precedes the object's stream: build-settings in big-endian order
            // begins with 0x81, in little-endian order with 0x01.
            FuzzSeedBytes bytes = {uint8_t(record | (bigEndian ? 0x80 : 0))};
            const FuzzSeedBytes stream = StoredObjectBytes(*object, bigEndian);
            bytes.insert(bytes.end(), stream.begin(), stream.end());
            seeds.Add(std::string(kRecords[record]) + (bigEndian ? "-big" : "-little"), bytes);
            Object::DestroyPersistentAware(object);
        }
}

void WriteResourceManagerSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/Misc", "ResourceManagerFuzz");
    ResourceManager* manager = NewObject<ResourceManager>();
    // Must be taken before the resources are added, since the same manager is filled below.
    seeds.Add("empty", StoredObjectBytes(*manager, false));
    manager->AddResource("textures/a", PPtr<Object>(10));
    // Repeats the path with a different object, so the seed holds a duplicate key.
    manager->AddResource("textures/a", PPtr<Object>(12));
    manager->AddResource("sounds/click", PPtr<Object>(14));
    dynamic_array<ResourceManager_Dependency> rows(kMemTempAlloc);
    // The rows must exist before they are indexed below.
    rows.resize_initialized(3);
    rows[0].m_Object = PPtr<Object>(10);
    rows[0].m_Dependencies.push_back(PPtr<Object>(12));
    rows[1].m_Object = PPtr<Object>(12);
    // Closes the cycle: 10 depends on 12, and 12 on 10 and 14. Object 14 has a row with no
    // dependencies.
    rows[1].m_Dependencies.push_back(PPtr<Object>(10));
    rows[1].m_Dependencies.push_back(PPtr<Object>(14));
    rows[2].m_Object = PPtr<Object>(14);
    manager->SetDependentAssets(rows);
    seeds.Add("entries-and-a-cycle", StoredObjectBytes(*manager, false));
    seeds.Add("entries-and-a-cycle-big-endian", StoredObjectBytes(*manager, true));
    Object::DestroyPersistentAware(manager);
}
}  // namespace

void WriteMiscFuzzSeeds(const std::filesystem::path& root)
{
    WriteBootConfigSeeds(root);
    WriteSettingsSeeds(root);
    WriteResourceManagerSeeds(root);
}
