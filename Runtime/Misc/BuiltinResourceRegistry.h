#pragma once
// The engine's own assets (error and clear shaders, skinning compute shaders, the
// default font, primitive meshes, the game skin, a few textures) live in one serialized
// file. The registry finds them by file name and class: a sorted table of (name, class
// ID, local identifier, instance ID) filled at graphics start and emptied, with every
// loaded object destroyed, at graphics clean-up. Objects load on first request.
//
// Main thread only: the table is written at start and clean-up, and lookups only read.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
struct TypeRecord;

struct BuiltinResourceEntry
{
    const char* name;        // a constant text, not owned
    int32_t persistentClassID; // -1 for an entry without class
    int64_t localIdentifier;   // of the object inside the resource file
    int32_t instanceID;
};

class BuiltinResourceRegistry
{
public:
    // The path the persistent manager maps to the file inside the application.
    static constexpr const char* kResourceFilePath = "Library/nuvro default resources";

    BuiltinResourceRegistry();

    // Fills and sorts the table; from now on every name may be asked for.
    void RegisterResources();
    // Appends one entry; its instance ID is the persistent manager's for the object.
    void AddResource(int64_t localIdentifier, const char* name, int32_t persistentClassID);

    // The instance ID of the entry with exactly this name and class ID; 0 when none.
    int32_t GetResourceInstanceID(const TypeRecord* type, const core::string& name) const;
    // The live or freshly loaded object, when it is of the class; otherwise the error
    // "The resource <name> could not be loaded from the resource file!" and null. Before
    // RegisterResources only "Soft.psd" and "Default-Material.mat" are looked up; other
    // names give null silently.
    Object* GetResource(const TypeRecord* type, const core::string& name) const;
    template<typename T>
    T* GetResource(const core::string& name) const
    {
        return static_cast<T*>(GetResource(T::GetTypeStatic(), name));
    }

    // Destroys every loaded entry, letting the persistent manager forget it, and empties
    // the table.
    void DestroyAllResources();
    // Destroys the loaded object of one entry and keeps the entry and the persistent
    // manager's mapping, so the next request loads it again.
    void DestroyResource(const TypeRecord* type, const core::string& name);

    const dynamic_array<BuiltinResourceEntry>& GetEntries() const { return m_Entries; }
    const core::string& GetResourceFile() const { return m_ResourceFile; }
    bool AllowsAllResources() const { return m_AllowAllResources; }

private:
    const BuiltinResourceEntry* Find(const TypeRecord* type, const core::string& name) const;

    dynamic_array<BuiltinResourceEntry> m_Entries;
    core::string m_ResourceFile;
    bool m_AllowAllResources = false;
};

// The local identifier of the built-in resource of that name and persistent class ID
// inside the resource file, -1 when there is none; what writers of the file place the
// object under.
int64_t GetBuiltinResourceLocalIdentifier(const char* name, int32_t persistentClassID);

BuiltinResourceRegistry& GetBuiltinResourceRegistry();
// Called once by the engine's graphics start.
void RegisterBuiltinResources();
// Puts the process registry back into its created state (tests only).
void ResetBuiltinResourceRegistryForTests();
