#pragma once
// The mesh XR kind: a meshing plug-in hands the engine triangle meshes through a mesh
// data allocator, either writing into one buffer the allocator lays out (positions, then
// the allowed attributes, then indices) or lending buffers of its own.
//
// Mesh descriptor (72 bytes): 0 positions, 8 normals, 16 tangents, 24 texture coordinates,
// 32 colours, 40 indices (pointers, null when absent), 48 vertex count, 56 index count,
// 64 index format (0 16-bit, 1 32-bit, else none), 68 the plug-in's last argument.

#include <cstdint>
#include <map>

#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

struct NuvroXRMeshDescriptor
{
    float* positions;
    float* normals;
    float* tangents;
    float* textureCoordinates;
    uint8_t* colors;
    void* indices;
    uint64_t vertexCount;
    uint64_t indexCount;
    int32_t indexFormat;
    int32_t lastArgument;
};
static_assert(sizeof(NuvroXRMeshDescriptor) == 72, "the plug-in's mesh descriptor");

// One element of the plug-in's mesh-info list; its contents are the plug-in's.
struct XRMeshInfo
{
    uint8_t bytes[24];
};

enum XRMeshAttribute : uint32_t
{
    kXRMeshNormals = 1,
    kXRMeshTangents = 2,
    kXRMeshTextureCoordinates = 4,
    kXRMeshColors = 8,
};

class NuvroXRMeshDataAllocator
{
public:
    explicit NuvroXRMeshDataAllocator(MemLabelId label = kMemVR) : m_Label(label) {}
    NuvroXRMeshDataAllocator(const NuvroXRMeshDataAllocator&) = delete;
    NuvroXRMeshDataAllocator& operator=(const NuvroXRMeshDataAllocator&) = delete;
    virtual ~NuvroXRMeshDataAllocator();

    // The plug-in's allocate-mesh entry: lays the buffer out and returns the plug-in's
    // descriptor, which the plug-in fills through its pointers.
    NuvroXRMeshDescriptor* AllocateMesh(uint64_t vertexCount, uint64_t indexCount, int32_t indexFormat, uint32_t attributes, int32_t lastArgument);
    // The plug-in lends its own buffers.
    void SetMesh(const NuvroXRMeshDescriptor& descriptor);

    void SetAllowedAttributes(uint32_t attributes) { m_AllowedAttributes = attributes; }
    uint32_t GetAttributesInUse() const { return m_AttributesInUse; }
    const NuvroXRMeshDescriptor& GetEngineDescriptor() const { return m_EngineDescriptor; }
    const NuvroXRMeshDescriptor& GetPluginDescriptor() const { return m_PluginDescriptor; }
    const uint8_t* GetBuffer() const { return m_Buffer; }
    size_t GetCapacity() const { return m_Capacity; }
    bool IsEngineOwned() const { return m_EngineOwned; }
    void SetPointer(void* pointer) { m_Pointer = pointer; }
    void* GetPointer() const { return m_Pointer; }

private:
    MemLabelId m_Label;
    uint8_t* m_Buffer = nullptr;
    size_t m_Capacity = 0;
    uint32_t m_AllowedAttributes = 0;
    uint32_t m_AttributesInUse = 0;
    NuvroXRMeshDescriptor m_EngineDescriptor{};
    NuvroXRMeshDescriptor m_PluginDescriptor{};
    void* m_Pointer = nullptr;
    bool m_EngineOwned = false;
};

namespace xr
{
typedef int32_t (*MeshProviderFunction)(XRSubsystem* subsystem, void* userData, void* argument);

// Plug-in record, 32 bytes: 0 user data, 8, 16, 24 the three provider functions.
struct MeshProvider
{
    void* userData;
    MeshProviderFunction functions[3];
};
static_assert(sizeof(MeshProvider) == 32, "the plug-in's mesh provider");

class MeshSubsystemDescriptor final : public XRSubsystemDescriptor
{
public:
    XRSubsystem* CreateSubsystem() override;
    XRJsonObject* CreateJsonObject(const char* text) override;
    const char* GetManagedDescriptorClass() const override { return "XRMeshSubsystemDescriptor"; }
    void RegisterProviderInterface() override;
    const char* GetListKey() const override { return "meshings"; }
};

class MeshSubsystem final : public XRSubsystem
{
public:
    MeshSubsystem();
    const char* GetManagedClass() const override { return "XRMeshSubsystem"; }
    void Stop() override;
    void Shutdown() override;

    // Interface entries; each tolerates a null first argument.
    static void* AllocateMeshInfos(dynamic_array<XRMeshInfo>* list, uint64_t count);
    static NuvroXRMeshDescriptor* AllocateMesh(NuvroXRMeshDataAllocator* allocator, uint64_t vertexCount, uint64_t indexCount, int32_t indexFormat,
                                               uint32_t attributes, int32_t lastArgument);
    static void SetMesh(NuvroXRMeshDataAllocator* allocator, const NuvroXRMeshDescriptor* descriptor);
    static void SetPointer(NuvroXRMeshDataAllocator* allocator, void* pointer);
    static void RegisterMeshProvider(XRSubsystem* subsystem, const MeshProvider* provider);

    const MeshProvider& GetProvider() const { return m_Provider; }

private:
    // A generation request in flight: its status and the two values before it.
    struct PendingRequest
    {
        int32_t first = 0;
        int32_t second = 0;
        int32_t status = 0;
    };
    void MarkRequestsStopped();

    std::map<std::pair<uint64_t, uint64_t>, PendingRequest> m_PendingRequests;
    MeshProvider m_Provider;
};
} // namespace xr

inline constexpr XRInterfaceGUID kXRMeshInterfaceGUID = {0xAEF802F8A7A948E8ull, 0x8942B37C1A580F5Eull};

// The mesh kind's interface table; the lifecycle registration comes last.
struct XRMeshInterface
{
    void* (*AllocateMeshInfos)(dynamic_array<XRMeshInfo>* list, uint64_t count);
    NuvroXRMeshDescriptor* (*AllocateMesh)(NuvroXRMeshDataAllocator* allocator, uint64_t vertexCount, uint64_t indexCount, int32_t indexFormat,
                                           uint32_t attributes, int32_t lastArgument);
    void (*SetMesh)(NuvroXRMeshDataAllocator* allocator, const NuvroXRMeshDescriptor* descriptor);
    void (*SetPointer)(NuvroXRMeshDataAllocator* allocator, void* pointer);
    void (*RegisterMeshProvider)(XRSubsystem* subsystem, const xr::MeshProvider* provider);
    int32_t (*RegisterLifecycleProvider)(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
};
