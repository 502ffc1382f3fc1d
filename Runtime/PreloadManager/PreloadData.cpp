/*
 * Moves an ordered list of object references, a list of names and one flag through the engine's
 * serialization passes. The stream write and read, the type tree and the checked read handle the
 * fields in the same order, after those of the base class, so a change to one must be made in the
 * others. Both reads build each list in a local array and swap it into the member once it is
 * complete. Registration also installs a plain function as accessor, so that loading code can get
 * the instance IDs without knowing the class.
 */
#include "Runtime/PreloadManager/PreloadData.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

TypeRecord PreloadData::s_Type;

namespace
{
// The smallest stream forms of one element: a reference and an empty string.
constexpr size_t kReferenceBytes = 12;
constexpr size_t kStringBytes = 4;
} // namespace

PreloadData::PreloadData(MemLabelId label, int creationMode)
    : NamedObject(label, creationMode), m_Assets(kMemDynamicArray), m_Dependencies(kMemDynamicArray)
{
}

void PreloadData::WriteToStream(StreamWriteTransfer& transfer)
{
    NamedObject::WriteToStream(transfer);
    transfer.WriteCount(static_cast<int32_t>(m_Assets.size()));
    for (const PPtr<Object>& asset : m_Assets)
        asset.TransferStreamWrite(transfer);
    transfer.Align();
    transfer.WriteCount(static_cast<int32_t>(m_Dependencies.size()));
    for (const SharedConstString& dependency : m_Dependencies)
        transfer.WriteString(dependency.c_str(), dependency.length());
    transfer.Align();
    transfer.Write<uint8_t>(m_ExplicitDataLayout ? 1 : 0);
}

void PreloadData::ReadFromStream(StreamReadTransfer& transfer)
{
    NamedObject::ReadFromStream(transfer);
    // Counts are checked against the bytes that remain; a damaged list keeps the old one.
    int32_t count = 0;
    // A reference takes at least 12 bytes, so 24 remaining bytes admit a count of 2 at most. This
    // bounds the resize below before any memory is asked for.
    if (!transfer.ReadCount(count, kReferenceBytes))
        return;
    dynamic_array<PPtr<Object>> assets(kMemDynamicArray);
    assets.resize_initialized(static_cast<size_t>(count));
    for (PPtr<Object>& asset : assets)
        asset.TransferStreamRead(transfer);
    transfer.Align();
    if (transfer.HasFailed())
        return;
    // From here on the new assets stay, even if the names that follow turn out damaged. The object
    // can then hold new assets beside its old dependencies and flag.
    m_Assets.swap(assets);

    if (!transfer.ReadCount(count, kStringBytes))
        return;
    dynamic_array<SharedConstString> dependencies(kMemDynamicArray);
    dependencies.reserve(static_cast<size_t>(count));
    std::string name;
    for (int32_t i = 0; i < count; ++i)
    {
        // A name that cannot be read drops the names gathered so far with the local array, and the
        // member keeps its old list.
        if (!transfer.ReadString(name))
            return;
        dependencies.emplace_back(name.c_str(), kMemString);
    }
    transfer.Align();
    m_Dependencies.swap(dependencies);

    const uint8_t explicitLayout = transfer.Read<uint8_t>();
    // The flag is the last byte of the record. If the stream ends before it, both lists are
    // already replaced and the flag keeps its earlier value.
    if (!transfer.HasFailed())
        m_ExplicitDataLayout = explicitLayout != 0;
}

void PreloadData::RemapReferences(RemapTransfer& transfer)
{
    NamedObject::RemapReferences(transfer);
    for (PPtr<Object>& asset : m_Assets)
    {
        // The ID goes through a local copy, so a pass without write-back still visits each
        // reference but leaves the list as it was.
        int32_t instanceID = asset.GetInstanceID();
        pptr_detail::TransferRemap(instanceID, "data", 0, transfer);
        if (transfer.IsWriteBack())
            asset.SetInstanceID(instanceID);
    }
}

void PreloadData::BuildTypeTree(TypeTreeTransfer& transfer)
{
    NamedObject::BuildTypeTree(transfer);
    transfer.BeginField("m_Assets", "vector", &m_Assets, 0);
    transfer.BeginArray("Array", "Array", nullptr, 0);
    // The tree describes the element type once for the whole array, so there is no element address
    // to give.
    pptr_detail::TransferTypeTree(Object::GetTypeStatic(), "data", nullptr, 0, transfer);
    transfer.EndArray();
    transfer.Align();
    transfer.EndField();

    transfer.BeginField("m_Dependencies", "vector", &m_Dependencies, 0);
    transfer.BeginArray("Array", "Array", nullptr, 0);
    transfer.TransferString("data", nullptr);
    transfer.EndArray();
    transfer.Align();
    transfer.EndField();

    transfer.TransferBasic("m_ExplicitDataLayout", "bool", &m_ExplicitDataLayout, 1);
}

void PreloadData::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    NamedObject::ReadWithTypeTree(transfer);
    if (transfer.BeginField("m_Assets", "vector", nullptr, true) != kFieldAbsent)
    {
        // BeginArray replaces this starting value with the stored count, which is how an empty
        // object can read a list of two.
        int32_t count = static_cast<int32_t>(m_Assets.size());
        if (transfer.BeginArray("Array", "Array", count))
        {
            dynamic_array<PPtr<Object>> assets(kMemDynamicArray);
            // The count is not checked in advance here. The list grows element by element, and the
            // loop ends once the reader has run past its data, however large the count is.
            for (int32_t i = 0; i < count && !transfer.GetCachedReader().IsOutOfBounds(); ++i)
                assets.push_back(PPtr<Object>(pptr_detail::TransferCheckedRead(0, Object::GetTypeStatic(), "data", transfer)));
            transfer.EndArray();
            // A list cut short by the end of the data is discarded as a whole instead of replacing
            // the old one.
            if (!transfer.GetCachedReader().IsOutOfBounds())
                m_Assets.swap(assets);
        }
        transfer.EndField();
    }

    if (transfer.BeginField("m_Dependencies", "vector", nullptr, true) != kFieldAbsent)
    {
        int32_t count = static_cast<int32_t>(m_Dependencies.size());
        if (transfer.BeginArray("Array", "Array", count))
        {
            dynamic_array<SharedConstString> dependencies(kMemDynamicArray);
            core::string name;
            for (int32_t i = 0; i < count && !transfer.GetCachedReader().IsOutOfBounds(); ++i)
            {
                name.clear();
                transfer.TransferString(name, "data");
                dependencies.emplace_back(name.c_str(), kMemString);
            }
            transfer.EndArray();
            if (!transfer.GetCachedReader().IsOutOfBounds())
                m_Dependencies.swap(dependencies);
        }
        transfer.EndField();
    }

    // Starts from the current value, so a stored tree that has no such field leaves the flag
    // unchanged.
    uint8_t explicitLayout = m_ExplicitDataLayout ? 1 : 0;
    transfer.TransferBasic(explicitLayout, "m_ExplicitDataLayout", "bool");
    m_ExplicitDataLayout = explicitLayout != 0;
}

void CopyPreloadDataAssets(Object* preloadData, dynamic_array<int32_t>& instanceIDs)
{
    // The type check must come before the cast below, and the null check before the type check,
    // which is a call on the object.
    if (preloadData == nullptr || !preloadData->IsDerivedFrom(PreloadData::GetTypeStatic()))
        return;
    const dynamic_array<PPtr<Object>>& assets = static_cast<PreloadData*>(preloadData)->GetAssets();
    instanceIDs.reserve(instanceIDs.size() + assets.size());
    for (const PPtr<Object>& asset : assets)
        instanceIDs.push_back(asset.GetInstanceID());
}

void RegisterPreloadDataClass()
{
    RegisterObjectClass({&PreloadData::s_Type, NamedObject::GetTypeStatic(), "PreloadData", "", "Core", 150, sizeof(PreloadData),
                         &ProduceObjectOfType<PreloadData>});
    SetPreloadDataAssetsAccessor(&CopyPreloadDataAssets);
}

namespace
{
void RegisterPreloadManagerModule(ModuleCallbackRegistry&)
{
    RegisterPreloadDataClass();
}

ModuleDeclaration s_PreloadManagerModule("PreloadManager", &RegisterPreloadManagerModule);
}
