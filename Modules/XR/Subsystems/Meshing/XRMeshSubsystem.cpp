/*
 * Implements the engine side of the meshing plug-in interface: a table of static entries that
 * plug-ins call, and the allocator that carries mesh data across. A plug-in either asks the
 * allocator for one packed buffer and fills it through the returned descriptor, or lends pointers
 * to its own arrays. Both ways leave two descriptors behind, the plug-in's view and an engine view
 * limited to the allowed attributes. The allowed mask therefore has to be set before a mesh is
 * allocated or lent. The subsystem itself stores the provider's functions and marks its pending
 * requests when it stops.
 */
#include "Modules/XR/Subsystems/Meshing/XRMeshSubsystem.h"

#include <cstring>

#include "Modules/XR/XRPluginInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Fills every provider slot that a plug-in leaves empty, so the slots are never null and can be
// called without a check.
int32_t MeshProviderDefault(XRSubsystem*, void*, void*) { return 1; }

// Filled by position, so the order here must match the fields of XRMeshInterface.
XRMeshInterface s_MeshInterface = {&xr::MeshSubsystem::AllocateMeshInfos, &xr::MeshSubsystem::AllocateMesh, &xr::MeshSubsystem::SetMesh,
                                   &xr::MeshSubsystem::SetPointer, &xr::MeshSubsystem::RegisterMeshProvider, &XRRegisterLifecycleProvider};

// a * b + c without wrapping; false when it does not fit.
bool MultiplyAdd(uint64_t a, uint64_t b, uint64_t c, uint64_t& result)
{
    // The result is meaningful only when this returns true; a failed addition still stores the
    // wrapped sum.
    uint64_t product = 0;
    return !__builtin_mul_overflow(a, b, &product) && !__builtin_add_overflow(product, c, &result);
}
} // namespace

// Frees only the buffer this allocator made. Lent arrays are never stored in m_Buffer, so they
// stay with the plug-in.
NuvroXRMeshDataAllocator::~NuvroXRMeshDataAllocator()
{
    if (m_Buffer != nullptr)
        FreeLabeled(m_Buffer, m_Label);
}

// Works out the size, grows the buffer if needed, then walks a cursor through it to place the
// blocks. The buffer is reused by the next call, so pointers from an earlier mesh must not be used
// after it.
NuvroXRMeshDescriptor* NuvroXRMeshDataAllocator::AllocateMesh(uint64_t vertexCount, uint64_t indexCount, int32_t indexFormat, uint32_t attributes,
                                                             int32_t lastArgument)
{
    m_EngineDescriptor = NuvroXRMeshDescriptor{};
    m_EngineDescriptor.vertexCount = vertexCount;
    m_EngineDescriptor.indexCount = indexCount;
    m_EngineDescriptor.indexFormat = indexFormat;
    m_EngineDescriptor.lastArgument = lastArgument;
    // An attribute gets room only if the plug-in asks for it and the engine allows it.
    m_AttributesInUse = m_AllowedAttributes & attributes;

    const bool normals = (m_AttributesInUse & kXRMeshNormals) != 0;
    const bool tangents = (m_AttributesInUse & kXRMeshTangents) != 0;
    const bool uvs = (m_AttributesInUse & kXRMeshTextureCoordinates) != 0;
    const bool colors = (m_AttributesInUse & kXRMeshColors) != 0;
    // Bytes per vertex: three floats of position, three of normal, four of tangent, two of texture
    // coordinate and four colour bytes, 52 with everything on. All the sizes are multiples of 4,
    // so each block, 32-bit indices included, starts at a multiple of 4 from the buffer's start.
    const uint64_t vertexSize = 12 + (normals ? 12 : 0) + (tangents ? 16 : 0) + (uvs ? 8 : 0) + (colors ? 4 : 0);
    const uint64_t indexSize = indexFormat == 0 ? 2 : indexFormat == 1 ? 4 : 0;
    // Counts come from the plug-in: a size that does not fit is refused, not wrapped.
    uint64_t indexBytes = 0;
    uint64_t size = 0;
    // The limit of half of SIZE_MAX also keeps offsets within the buffer inside the signed
    // pointer-difference range.
    if (!MultiplyAdd(indexCount, indexSize, 0, indexBytes) || !MultiplyAdd(vertexCount, vertexSize, indexBytes, size) || size > SIZE_MAX / 2)
        return nullptr;
    // The buffer grows and never shrinks, so a smaller mesh costs no allocation.
    if (size > m_Capacity)
    {
        uint8_t* buffer = static_cast<uint8_t*>(ReallocateLabeled(m_Buffer, size_t(size), 16, m_Label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        // m_Buffer and m_Capacity change only after success, so they keep describing the same
        // block when memory runs out.
        if (buffer == nullptr)
            return nullptr;
        m_Buffer = buffer;
        m_Capacity = size_t(size);
    }

    uint8_t* cursor = m_Buffer;
    // Hands out the next block and moves the cursor by one element per vertex. The calls below
    // must keep the order positions, normals, tangents, texture coordinates, colours, because that
    // order is the layout.
    const auto take = [&](uint64_t elementSize) {
        uint8_t* start = cursor;
        cursor += vertexCount * elementSize;
        return start;
    };
    m_EngineDescriptor.positions = reinterpret_cast<float*>(take(12));
    if (normals)
        m_EngineDescriptor.normals = reinterpret_cast<float*>(take(12));
    if (tangents)
        m_EngineDescriptor.tangents = reinterpret_cast<float*>(take(16));
    if (uvs)
        m_EngineDescriptor.textureCoordinates = reinterpret_cast<float*>(take(8));
    if (colors)
        m_EngineDescriptor.colors = take(4);
    // The indices take what is left, so no cursor step follows. An unknown format has index size 0
    // and leaves the pointer null.
    if (indexSize != 0)
        m_EngineDescriptor.indices = cursor;

    m_EngineOwned = true;
    // The plug-in gets a copy: it writes vertex data through shared pointers, but changing a
    // pointer or a count in its copy does not alter the engine's descriptor.
    m_PluginDescriptor = m_EngineDescriptor;
    return &m_PluginDescriptor;
}

// Copies pointers and not vertex data, so the lent arrays must stay alive as long as the
// descriptors are read. The allocator's own buffer is kept for a later AllocateMesh.
void NuvroXRMeshDataAllocator::SetMesh(const NuvroXRMeshDescriptor& descriptor)
{
    m_EngineDescriptor = descriptor;
    m_PluginDescriptor = descriptor;
    m_EngineOwned = false;
    m_AttributesInUse = 0;
    // Decides whether a lent pointer stays and, as a side effect, records its bit as in use.
    // Positions and indices do not pass through here, as they are not optional attributes.
    const auto keep = [&](const void* given, uint32_t bit) {
        const bool counts = given != nullptr && (m_AllowedAttributes & bit) != 0;
        if (counts)
            m_AttributesInUse |= bit;
        return counts;
    };
    if (!keep(descriptor.normals, kXRMeshNormals))
        m_EngineDescriptor.normals = nullptr;
    if (!keep(descriptor.tangents, kXRMeshTangents))
        m_EngineDescriptor.tangents = nullptr;
    if (!keep(descriptor.textureCoordinates, kXRMeshTextureCoordinates))
        m_EngineDescriptor.textureCoordinates = nullptr;
    if (!keep(descriptor.colors, kXRMeshColors))
        m_EngineDescriptor.colors = nullptr;
}

namespace xr
{
XRSubsystem* MeshSubsystemDescriptor::CreateSubsystem()
{
    return new MeshSubsystem();
}

XRJsonObject* MeshSubsystemDescriptor::CreateJsonObject(const char* text)
{
    return new XRJsonObjectOf<MeshSubsystemDescriptor>(text, GetListKey());
}

void MeshSubsystemDescriptor::RegisterProviderInterface()
{
    PublishXRInterface(kXRMeshInterfaceGUID, &s_MeshInterface);
}

MeshSubsystem::MeshSubsystem()
    : m_Provider{nullptr, {&MeshProviderDefault, &MeshProviderDefault, &MeshProviderDefault}}
{
}

// Overwrites the entries in place and does not erase them, so a lookup by key still finds the
// request with its stopped status.
void MeshSubsystem::MarkRequestsStopped()
{
    for (auto& [id, request] : m_PendingRequests)
    {
        request.first = 0;
        request.second = 0;
        request.status = 3;
    }
}

void MeshSubsystem::Stop()
{
    if (!IsRunning())
        return;
    MarkRequestsStopped();
    StopBase();
}

void MeshSubsystem::Shutdown()
{
    // No generation path runs requests here, so none can still be in flight.
    MarkRequestsStopped();
    ShutdownBase();
}

void* MeshSubsystem::AllocateMeshInfos(dynamic_array<XRMeshInfo>* list, uint64_t count)
{
    if (list == nullptr)
        return nullptr;
    // The resize leaves the elements raw, hence the clearing below. The returned pointer lasts
    // until the list is resized again.
    list->resize_uninitialized(size_t(count));
    if (count != 0)
        std::memset(list->data(), 0, size_t(count) * sizeof(XRMeshInfo));
    return list->data();
}

NuvroXRMeshDescriptor* MeshSubsystem::AllocateMesh(NuvroXRMeshDataAllocator* allocator, uint64_t vertexCount, uint64_t indexCount, int32_t indexFormat,
                                                   uint32_t attributes, int32_t lastArgument)
{
    return allocator != nullptr ? allocator->AllocateMesh(vertexCount, indexCount, indexFormat, attributes, lastArgument) : nullptr;
}

void MeshSubsystem::SetMesh(NuvroXRMeshDataAllocator* allocator, const NuvroXRMeshDescriptor* descriptor)
{
    if (allocator != nullptr && descriptor != nullptr)
        allocator->SetMesh(*descriptor);
}

void MeshSubsystem::SetPointer(NuvroXRMeshDataAllocator* allocator, void* pointer)
{
    if (allocator != nullptr)
        allocator->SetPointer(pointer);
}

// The cast is unchecked, so the subsystem must be a mesh subsystem. The record is copied, but its
// user data pointer is kept as it is and has to outlive the registration.
void MeshSubsystem::RegisterMeshProvider(XRSubsystem* subsystem, const MeshProvider* provider)
{
    if (subsystem == nullptr)
        return;
    MeshSubsystem& self = static_cast<MeshSubsystem&>(*subsystem);
    // Going back to the defaults first means that a slot the new provider leaves null does not
    // keep the previous provider's function.
    self.m_Provider = MeshProvider{nullptr, {&MeshProviderDefault, &MeshProviderDefault, &MeshProviderDefault}};
    if (provider == nullptr)
        return;
    self.m_Provider.userData = provider->userData;
    for (int i = 0; i < 3; ++i)
        if (provider->functions[i] != nullptr)
            self.m_Provider.functions[i] = provider->functions[i];
}
} // namespace xr
