/*
 * Loads workspace objects and visibility data from a stream into kit memory, and frees them. The
 * typed readers each describe their object in a small table and share one template, which checks
 * magic and version, reads the header straight into the object and then walks the blocks in stream
 * order, loading or skipping each. A reader returns a whole object or null, with everything it had
 * allocated released. What it returns belongs to the caller and goes back through the matching
 * free function.
 */
#include "Platform/GIKit/GIKitDataBlocks.h"

#include <cstddef>
#include <cstring>

#include "Platform/GIKit/GIKitBase.h"

namespace Geo
{
// The block is left empty, so freeing it twice does no harm. The platform field is kept.
void FreeDataBlock(GeoDataBlock& block)
{
    GeoFree(block.m_Data, "GeoDataBlock");
    block.m_Data = nullptr;
    block.m_Length = 0;
    block.m_BlockType = 0;
}
}

namespace Enlighten
{
namespace
{
// How one kind of workspace object is laid out: the header read in one piece from the
// start of the object, its blocks, and which section bit loads each block (0: always).
struct WorkspaceKind
{
    const char* readerName;
    uint32_t version;
    size_t headerSize;
    const uint32_t* blockSections;
    int blockCount;
};

// Entry i belongs to block i in stream order, and a list needs as many entries as the blockCount
// it is used with.
constexpr uint32_t kInputWorkspaceBlocks[] = {0, kInputWorkspaceSectionBlock1, kInputWorkspaceSectionBlock2, kInputWorkspaceSectionBlock3};
constexpr uint32_t kRadSystemCoreBlocks[] = {0, kRadSystemCoreSectionBlock1, kRadSystemCoreSectionBlock2, kRadSystemCoreSectionBlock3};
constexpr uint32_t kRadProbeSetCoreBlocks[] = {kRadProbeSetCoreSectionBlock0, kRadProbeSetCoreSectionBlock1, kRadProbeSetCoreSectionBlock2,
                                               kRadProbeSetCoreSectionBlock3, kRadProbeSetCoreSectionBlock4};
constexpr uint32_t kClusterAlbedoBlocks[] = {0, 0};

// Reads one block. A negative length or one the stream cannot hold leaves the stream
// not ok and the block empty.
bool ReadBlock(Geo::IGeoInputStream& stream, Geo::GeoDataBlock& block)
{
    if (stream.Read(&block.m_BlockType, 2, 1) != 1 || stream.Read(&block.m_Platform, 2, 1) != 1 || stream.Read(&block.m_Length, 4, 1) != 1)
        return false;
    // Checked before the allocation, so that a corrupt length cannot ask for memory the stream
    // could never fill. Here and below the length goes back to 0 whenever no data is held, to keep
    // the two in step.
    if (block.m_Length < 0 || !Geo::HasBytesAhead(stream, static_cast<uint64_t>(block.m_Length)))
    {
        block.m_Length = 0;
        return false;
    }
    if (block.m_Length == 0)
        return true;
    block.m_Data = Geo::GeoAlloc(static_cast<size_t>(block.m_Length), 16, "GeoDataBlock");
    if (block.m_Data == nullptr)
    {
        block.m_Length = 0;
        return false;
    }
    // After a short read the block keeps its memory; the caller frees it with the whole object.
    return stream.Read(block.m_Data, 1, static_cast<size_t>(block.m_Length)) == static_cast<size_t>(block.m_Length);
}

// Moves over a block that is not wanted: its header into scratch, its data skipped.
bool SkipBlock(Geo::IGeoInputStream& stream)
{
    Geo::GeoDataBlock scratch;
    if (stream.Read(&scratch.m_BlockType, 2, 1) != 1 || stream.Read(&scratch.m_Platform, 2, 1) != 1 || stream.Read(&scratch.m_Length, 4, 1) != 1)
        return false;
    if (scratch.m_Length < 0 || !Geo::HasBytesAhead(stream, static_cast<uint64_t>(scratch.m_Length)))
        return false;
    // Skipping must land exactly on the next block header: with the data starting at 108 and a
    // length of 40, that is 148.
    return stream.Seek(stream.Tell() + static_cast<uint64_t>(scratch.m_Length));
}

// Also used on half-read objects, so it relies on blocks that were never reached being empty since
// construction.
template<typename Object>
void FreeObject(Object* object)
{
    if (object == nullptr)
        return;
    for (Geo::GeoDataBlock& block : object->m_Blocks)
        Geo::FreeDataBlock(block);
    Geo::GeoDelete(object, "Workspace");
}

template<typename Object>
Object* ReadWorkspace(Geo::IGeoInputStream& stream, uint32_t sections, const WorkspaceKind& kind)
{
    uint32_t magic = 0;
    uint32_t version = 0;
    bool headerRead = stream.Read(&magic, 4, 1) == 1;
    headerRead = headerRead && stream.Read(&version, 4, 1) == 1;
    if (!headerRead || magic != kWorkspaceMagic)
    {
        Geo::GeoPrintf(Geo::eSeverityError, "%s failed : invalid data format", kind.readerName);
        return nullptr;
    }
    // A version that does not match gives null without a message, unlike a bad magic.
    if (version != kind.version)
        return nullptr;

    Object* object = Geo::GeoNew<Object>("Workspace");
    if (object == nullptr)
        return nullptr;
    // The identifier is all ones until the header replaces it.
    std::memset(static_cast<void*>(object), 0xFF, sizeof(Geo::GeoGuid));
    // The header size is the offset of m_Blocks, so this one read fills every member before the
    // blocks and leaves them alone. The members' order and sizes are therefore the file format and
    // must not change. Magic and version were consumed above and are not part of it.
    bool ok = stream.Read(object, kind.headerSize, 1) == 1;
    for (int i = 0; ok && i < kind.blockCount; ++i)
    {
        uint32_t section = kind.blockSections[i];
        // Unwanted blocks still have to be passed over, or the next header would be read from the
        // middle of their data. With sections 0 an input workspace loads block 0 and skips the
        // other three.
        ok = section == 0 || (sections & section) != 0 ? ReadBlock(stream, object->m_Blocks[i]) : SkipBlock(stream);
    }
    if (!ok || !stream.IsOk())
    {
        Geo::GeoPrintf(Geo::eSeverityError, "%s failed : corrupt data", kind.readerName);
        FreeObject(object);
        return nullptr;
    }
    return object;
}

// The first block speaks for the whole object, and null gives 0. A probe set loads block 0 only on
// request, so its platform comes from the file only if that section was asked for.
template<typename Object>
int32_t PlatformOf(const Object* object)
{
    return object != nullptr ? object->m_Blocks[0].m_Platform : 0;
}
}

InputWorkspace* ReadInputWorkspace(Geo::IGeoInputStream& stream, uint32_t sections)
{
    static const WorkspaceKind kind = {"ReadInputWorkspace", kInputWorkspaceVersion, offsetof(InputWorkspace, m_Blocks), kInputWorkspaceBlocks, 4};
    return ReadWorkspace<InputWorkspace>(stream, sections, kind);
}

RadSystemCore* ReadRadSystemCore(Geo::IGeoInputStream& stream, uint32_t sections)
{
    static const WorkspaceKind kind = {"ReadRadSystemCore", kRadSystemCoreVersion, offsetof(RadSystemCore, m_Blocks), kRadSystemCoreBlocks, 4};
    return ReadWorkspace<RadSystemCore>(stream, sections, kind);
}

RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoInputStream& stream, uint32_t sections)
{
    static const WorkspaceKind kind = {"ReadRadProbeSetCore", kRadProbeSetCoreVersion, offsetof(RadProbeSetCore, m_Blocks), kRadProbeSetCoreBlocks, 5};
    return ReadWorkspace<RadProbeSetCore>(stream, sections, kind);
}

ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoInputStream& stream)
{
    // A short file is corrupt here too: a truncated block must not pass for a whole one.
    static const WorkspaceKind kind = {"ReadClusterAlbedoWorkspaceMaterialData", kClusterAlbedoWorkspaceMaterialDataVersion,
                                       offsetof(ClusterAlbedoWorkspaceMaterialData, m_Blocks), kClusterAlbedoBlocks, 2};
    // Both block entries are 0, so they load whatever the sections say.
    return ReadWorkspace<ClusterAlbedoWorkspaceMaterialData>(stream, 0, kind);
}

// The stream holds a 4-byte length and then that many bytes. Only the bytes are returned, so the
// caller does not learn the length from here. Null means failure, and no message is reported.
void* ReadVisibilityData(Geo::IGeoInputStream& stream)
{
    uint32_t length = 0;
    if (stream.Read(&length, 4, 1) != 1 || !Geo::HasBytesAhead(stream, length))
        return nullptr;
    void* data = Geo::GeoAlloc(length, 16, "VisibilityData");
    if (data == nullptr)
        return nullptr;
    // The stream's own state is asked as well, even when the byte count is right or nothing had to
    // be read.
    if ((length != 0 && stream.Read(data, 1, length) != length) || !stream.IsOk())
    {
        Geo::GeoFree(data, "VisibilityData");
        return nullptr;
    }
    return data;
}

void FreeVisibilityData(void* data)
{
    Geo::GeoFree(data, "VisibilityData");
}

// Null is accepted by all four free functions.
void FreeInputWorkspace(InputWorkspace* workspace) { FreeObject(workspace); }
void FreeRadSystemCore(RadSystemCore* core) { FreeObject(core); }
void FreeRadProbeSetCore(RadProbeSetCore* core) { FreeObject(core); }
void FreeClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* data) { FreeObject(data); }

int32_t GetPlatform(const InputWorkspace* workspace) { return PlatformOf(workspace); }
int32_t GetPlatform(const RadSystemCore* core) { return PlatformOf(core); }
int32_t GetPlatform(const RadProbeSetCore* core) { return PlatformOf(core); }
}
