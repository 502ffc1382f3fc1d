// Reading one stored object of a serialized file into a constructed object.

#include "Runtime/Serialization/SerializedFile.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/ResourceImage.h"
#include "Runtime/Serialization/ScriptThreadStorage.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Added only to the options of the tree built for comparing layouts, never to those of the read
// itself.
constexpr int kBuildTreeForLayoutComparison = 0x2000;
constexpr int kLoadedByPersistentManager = 0x800000;
constexpr uint32_t kAllHideFlags = 63;
}

// The order of the checks matters: null comes first because the others dereference the type, and
// the script check comes before the factory check, so a script-hosting class that also has a
// factory gets the script message. The message prints read before expected, the reverse of the
// parameter order.
void SerializedFile::ReportLayoutMismatch(const TypeRecord* type, int32_t expected, int32_t read, Object* object)
{
    if (type == nullptr)
        ErrorString(FormatString("Mismatched serialization in an unknown class. (Read %d bytes but expected %d bytes)", read, expected).c_str());
    else if (type->persistentTypeID == kScriptBehaviourClassID || IsScriptHostingClass(type))
    {
        core::string scriptName;
        const core::string script = GetScriptClassNameOfObject(object, scriptName) ? FormatString("probably %s?", scriptName.c_str())
                                                                                    : core::string("script unknown or not yet loaded");
        ErrorString(FormatString("A scripted object (%s) has a different serialization layout when loading. (Read %d bytes but expected %d bytes)\n"
                                 "Did you #ifdef NUVRO_EDITOR a section of your serialized properties in any of your scripts?",
                                 script.c_str(), read, expected)
                        .c_str());
    }
    else if (type->factory != nullptr)
        ErrorString(FormatString("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)", type->className, read, expected).c_str());
    else
        ErrorString(FormatString("Mismatched serialization in the unknown class with type id '%d'. (Read %d bytes but expected %d bytes)", type->persistentTypeID, read, expected).c_str());
}

// An unknown path ID counts as success: the object stays untouched, storedTree is not written, and
// only didCheckedRead is cleared. A caller that needs to notice this must set its own tree pointer
// to null beforehand.
bool SerializedFile::ReadObject(int64_t pathID, int loadMode, bool persistent, const TypeTree** storedTree, bool* didCheckedRead, Object& object)
{
    const SerializedObjectInfo* info = FindObject(pathID);
    if (info == nullptr)
    {
        if (didCheckedRead != nullptr)
            *didCheckedRead = false;
        return true;
    }
    return ReadObject(*info, loadMode, persistent, true, storedTree, didCheckedRead, object);
}

SerializedFileReadCursor::SerializedFileReadCursor() = default;

// Defined here, where StreamTransfer.h is included, so that destroying m_Transfer sees the
// complete type.
SerializedFileReadCursor::~SerializedFileReadCursor() = default;

// m_Options may keep its old value, because reuse first requires a transfer that is not null.
void SerializedFileReadCursor::Release()
{
    m_Transfer.reset();
    m_Provider = nullptr;
}

// Reads through one of two paths: a checked read that follows the stored tree, or a fast read that
// takes the fields in the class's own order. The result is false only when the chosen read ran out
// of bounds or failed; a layout mismatch is logged but does not change it.
bool SerializedFile::ReadObject(const SerializedObjectInfo& info, int loadMode, bool persistent, bool countPersistence, const TypeTree** storedTree,
                                bool* didCheckedRead, Object& object, SerializedFileReadCursor* cursor)
{
    if (didCheckedRead != nullptr)
        *didCheckedRead = false;
    // The index is not checked here, so info must come from this file's own object table.
    SerializedType& type = m_Types[size_t(info.typeIndex)];
    // -1 means not compared yet. The outcome is kept in the type (0 equal, 1 different), so the
    // current tree is built for the first object of a type and not for later ones.
    if (m_TypeTreesEnabled && type.m_Comparable && type.m_DifferenceState == -1)
    {
        // The 1 does not force a checked read: that branch also needs a stored tree, so such a
        // type falls through to the fast read.
        if (type.m_OldType == nullptr)
            type.m_DifferenceState = 1;
        else
        {
            TypeTree current(kMemTempAlloc);
            BuildTypeTreeForObject(object, current, int(m_Options) | kBuildTreeForLayoutComparison);
            type.m_DifferenceState = TypeTreesEqual(current.Root(), type.m_OldType->Root()) ? 0 : 1;
        }
    }

    int options = int(m_Options) | kSerializedFile;
    if (m_IsBigEndian)
        options |= kSwapEndianess;
    if (loadMode == kLoadModePersistentManager)
        options |= kLoadedByPersistentManager;
    if (countPersistence)
        object.SetPersistent(persistent);
    else
        object.SetPersistentUncounted(persistent);

    const uint32_t start = m_ReadOffset + info.byteStart;
    const uint32_t size = info.byteSize;
    // The script host's per-thread values belong to the code that asked for the load.
    ScriptThreadValuesCleared scriptValuesCleared;
    // Stays true when neither branch below runs, which is the case for big-endian data without a
    // stored tree: the fields are then left as they were.
    bool inBounds = true;
    // Any state but 0 comes here, including a type still at -1. Big-endian data comes here even
    // with equal layouts, since the fast branch excludes it.
    if (type.m_OldType != nullptr && (type.m_DifferenceState != 0 || m_IsBigEndian))
    {
        CheckedReadTransfer transfer;
        transfer.Setup(type.m_OldType->Root(), start, size, options, object.GetMemoryLabel());
        transfer.GetCachedReader().Init(*m_Provider, start, size);
        // A field the stored tree lacks is not assigned by the read, so it must already hold its
        // default.
        object.ResetToDefaults();
        // The stored tree's root is the field "Base" the tree builder opens around the
        // object's fields; the read opens it the same way.
        transfer.BeginField("Base", type.m_Type != nullptr ? type.m_Type->className : "Object", nullptr, false);
        object.ReadWithTypeTree(transfer);
        transfer.EndField();
        // End() is an absolute position, hence the subtraction of start.
        const uint64_t read = transfer.GetCachedReader().End() - start;
        inBounds = !transfer.GetCachedReader().IsOutOfBounds();
        // Only reading too much is reported. Reading less is normal here, as the data may hold
        // fields the class no longer asks for.
        if (read > size)
            ReportLayoutMismatch(type.m_Type, int32_t(size), int32_t(read), &object);
        if (didCheckedRead != nullptr)
            *didCheckedRead = true;
    }
    else if (!m_IsBigEndian)
    {
        const auto handImages = [&](StreamReadTransfer& transfer) {
            ResourceImage* images[kResourceImageCount] = {m_ResourceImages[0].get(), m_ResourceImages[1].get(), m_ResourceImages[2].get()};
            transfer.GetCachedReader().SetResourceImages(images);
        };
        const auto readFast = [&](StreamReadTransfer& transfer, bool keepBlock) {
            transfer.SetMemLabel(object.GetMemoryLabel());
            object.ReadFromStream(transfer);
            const uint64_t read = keepBlock ? transfer.EndKeepingBlock() : transfer.End();
            // Without a tree to follow, any difference means the layouts disagree, so a short read
            // is reported too: 8 bytes read of 9 stored logs an error.
            if (read != size)
                ReportLayoutMismatch(type.m_Type, int32_t(size), int32_t(read), &object);
            return !transfer.HasFailed();
        };
        if (cursor == nullptr)
        {
            StreamReadTransfer transfer(*m_Provider, start, size, options);
            handImages(transfer);
            inBounds = readFast(transfer, false);
        }
        else
        {
            // A transfer is restarted only for the same provider and the same options, because
            // Restart is given neither new options nor new images.
            if (cursor->m_Transfer != nullptr && cursor->m_Provider == m_Provider.get() && cursor->m_Options == options)
                cursor->m_Transfer->Restart(*m_Provider, start, size);
            else
            {
                // The images are the provider's file's, which a restart keeps.
                cursor->m_Transfer.reset();
                // The old transfer is reset beforehand because make_unique would otherwise build
                // the new one while the old one still existed.
                cursor->m_Transfer = std::make_unique<StreamReadTransfer>(*m_Provider, start, size, options);
                cursor->m_Provider = m_Provider.get();
                cursor->m_Options = options;
                handImages(*cursor->m_Transfer);
            }
            inBounds = readFast(*cursor->m_Transfer, true);
        }
    }
    // The tree stays owned by the type, so the pointer must not outlive it. It is null when the
    // type has no stored tree.
    if (storedTree != nullptr)
        *storedTree = type.m_OldType.get();
    // Set after the read, so that nothing read from the data can replace the flags.
    if (m_Options & kSerializedFileIsBuiltinResources)
        object.SetHideFlags(kAllHideFlags);
    return inBounds;
}
