#pragma once
// The index of the project's resources folders, a global manager (slot 12): resource
// paths (lower case) to the assets stored under them, and for each listed asset the
// other assets it needs. Read once at start-up and never changed afterwards.
//
// Stream form: int32 N, N entries (string key padded to 4, int32 file ID, int64 path
// ID); int32 M, M rows (the object's reference, int32 K, K references, padding to 4);
// padding to 4.

#include <cstdint>
#include <map>
#include <utility>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

struct ResourceManager_Dependency
{
    PPtr<Object> m_Object;
    dynamic_array<PPtr<Object>> m_Dependencies;
};

// Byte-wise order of unsigned bytes, a shorter prefix first.
struct ResourcePathLess
{
    bool operator()(const core::string& a, const core::string& b) const;
};

class ResourceManager : public GlobalGameManager
{
public:
    // Entries with equal keys keep the order in which they were read.
    typedef std::multimap<core::string, PPtr<Object>, ResourcePathLess> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> range;

    ResourceManager(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    bool QueryFlag12() const override { return true; }

    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void RemapReferences(RemapTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;

    range GetAllResources() const { return {m_Container.begin(), m_Container.end()}; }
    // The entries whose key equals the path with its ASCII letters lower-cased; other
    // bytes (separators included) are compared as they are.
    range GetPathRange(const core::string& path) const;

    // Loads everything the object depends on, directly or through other listed objects:
    // the script assets of the closure first, then the rest, in depth-first table order.
    // The object itself is not loaded; a dependency that cannot be loaded is skipped.
    void PreloadDependencies(int32_t instanceID);
    // Appends the ID and its dependency closure, each ID at most once.
    void CollectDependencies(int32_t instanceID, dynamic_array<int32_t>& instanceIDs) const;

    // Filling for the build's writer and tests; the table is sorted as after a read.
    void AddResource(const char* path, PPtr<Object> asset);
    void SetDependentAssets(const dynamic_array<ResourceManager_Dependency>& rows);
    const dynamic_array<ResourceManager_Dependency>& GetDependentAssets() const { return m_DependentAssets; }

private:
    const ResourceManager_Dependency* FindRow(int32_t instanceID) const;
    void SortDependentAssets();
    void PreloadPass(int32_t instanceID, bool scriptsOnly);

    dynamic_array<ResourceManager_Dependency> m_DependentAssets;
    Container m_Container;
};

// The manager of slot 12, or null while the global managers are not loaded.
ResourceManager* GetResourceManager();

// Registers the class (ID 147, module "Core").
void RegisterResourceManagerClass();
