/*
 * Builds sample directors in memory and stores them as seed files for the playable director's fuzz
 * target. One live director is saved twice, first with its defaults and then with bindings and
 * references filled in, so the second pair differs from the first just by those edits. The two
 * older forms have no live object to save, so their bytes are written by hand in stored field
 * order.
 */
#include "Modules/Director/DirectorFuzzSeeds.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include "Modules/Director/PlayableDirector.h"
#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialization/SerializationFuzzSeeds.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
// The director's stored form: defaults and one with scene bindings and exposed references,
// each as a stream and through the type tree; and the two older stored versions (see
// PlayableDirectorFuzz.cpp for their layout), each with two scene-reference records.
void WriteDirectorSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Modules/Director", "PlayableDirectorFuzz");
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
    // Null values are stored on purpose here and in the second exposed reference, so that the
    // seeds cover entries with a key but no target.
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
        // The second record has a null asset and an empty list, the case TransferOldForms skips;
        // the record before it turns into a binding from key to bound.
        PPtr<Object>().TransferStreamWrite(writer);
        writer.WriteCount(0);
        writer.Write<int32_t>(1);
        writer.Write<double>(0.5);
        // The leading byte carries the version above its two low bits, so version 1 gives 4 and
        // version 2 gives 8.
        FuzzSeedBytes bytes{uint8_t(version << 2)};
        bytes.insert(bytes.end(), writer.GetData().begin(), writer.GetData().end());
        seeds.Add(version == 1 ? "version-1" : "version-2", bytes);
    }
    Object::DestroyPersistentAware(director);
    Object::DestroyPersistentAware(key);
    Object::DestroyPersistentAware(bound);
}
}  // namespace

void WriteDirectorFuzzSeeds(const std::filesystem::path& root)
{
    WriteDirectorSeeds(root);
}
