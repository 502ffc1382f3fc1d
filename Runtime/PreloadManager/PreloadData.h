#pragma once
// The asset that lists what must be loaded before a file's own objects: the global
// managers' assets file and every scene's shared-assets file hold one as their object
// of local identifier 1. Loading the global managers reads its asset list through
// the accessor that RegisterPreloadDataClass installs.

#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/SharedConstString.h"
#include "Runtime/Utilities/dynamic_array.h"

class PreloadData : public NamedObject
{
public:
    PreloadData(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    bool QueryFlag12() const override { return true; }

    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void RemapReferences(RemapTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;

    // Objects to load before the file's own objects, in load order.
    dynamic_array<PPtr<Object>>& GetAssets() { return m_Assets; }
    const dynamic_array<PPtr<Object>>& GetAssets() const { return m_Assets; }
    // Names of the asset bundles the file depends on.
    dynamic_array<SharedConstString>& GetDependencies() { return m_Dependencies; }
    const dynamic_array<SharedConstString>& GetDependencies() const { return m_Dependencies; }
    // Stored and transferred only.
    bool GetExplicitDataLayout() const { return m_ExplicitDataLayout; }
    void SetExplicitDataLayout(bool value) { m_ExplicitDataLayout = value; }

private:
    dynamic_array<PPtr<Object>> m_Assets;
    dynamic_array<SharedConstString> m_Dependencies;
    bool m_ExplicitDataLayout = false;
};

// Appends the instance IDs of a preload data object's assets; nothing for an object
// of another class.
void CopyPreloadDataAssets(Object* preloadData, dynamic_array<int32_t>& instanceIDs);

// Registers the class (ID 150, module "Core") and installs the asset accessor of the
// global-manager loading.
void RegisterPreloadDataClass();
