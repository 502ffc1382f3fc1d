/*
 * Builds one script manager record, listing two assemblies with a type number each, and stores its
 * serialized bytes as a seed for the NovaManagerFuzz target.
 */
#include "Runtime/Scripting/ScriptingFuzzSeeds.h"

#include <filesystem>

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Serialization/SerializationFuzzSeeds.h"

namespace
{
void WriteScriptManagerSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/Scripting", "NovaManagerFuzz");
    NovaManager* manager = NewObject<NovaManager>();
    dynamic_array<core::string> names(kMemTempAlloc);
    names.push_back(core::string("Assembly-CSharp.dll"));
    names.push_back(core::string("Nuvro.Core.dll"));
    dynamic_array<int32_t> types(kMemTempAlloc);
    types.push_back(16);
    types.push_back(2);
    manager->SetAssemblies(names, types);
    seeds.Add("assemblies", StoredObjectBytes(*manager, false));
    // Destroyed only after its bytes are taken, because StoredObjectBytes reads the live object;
    // this function created the manager and also ends it.
    Object::DestroyPersistentAware(manager);
}
}  // namespace

void WriteScriptingFuzzSeeds(const std::filesystem::path& root)
{
    WriteScriptManagerSeeds(root);
}
