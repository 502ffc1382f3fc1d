#pragma once
// Run-time systems of an effect, one per system description of its asset: spawner systems
// count spawns on the CPU, particle systems simulate and draw particles on the GPU, mesh
// systems draw a mesh. A system keeps indices into its owner's buffers and values and
// resolves them at each use; its GPU work is recorded as keyed commands.

#include <cstdint>

#include "Modules/VFX/Public/VisualEffectAsset.h"

class ComputeBuffer;
class ComputeShader;
class Material;
class Shader;
class Texture2D;
class VFXCommandList;
struct VFXFrameData;

// What a system needs of the effect that owns it (the VisualEffect component, or a test's
// fixture): the asset, the buffers made from its descriptions, the value store, the baked
// texture and the per-buffer chain heads of indirect-arguments records.
class IVFXSystemOwner
{
public:
    virtual ~IVFXSystemOwner() = default;
    virtual VisualEffectAsset& GetAsset() = 0;
    virtual MemLabelId GetMemLabel() const = 0;
    virtual size_t GetGPUBufferCount() const = 0;
    virtual ComputeBuffer* GetGPUBuffer(uint32_t index) = 0;
    virtual size_t GetCPUBufferCount() const = 0;
    virtual VFXEventAttributeData* GetCPUBuffer(uint32_t index) = 0;
    virtual VFXValueContainer& GetValues() = 0;
    virtual Texture2D* GetBakedTexture() = 0;
    // The chain head of GPU buffer index (0 until a system links a record).
    virtual uint32_t& GetBufferArgsHead(uint32_t bufferIndex) = 0;
    // The engine object that scripts see as the effect; none for a test's owner.
    virtual Object* GetOwnerObject() { return nullptr; }
};

struct VFXRenderItem
{
    Material* material;
    int32_t sortPriority;
    class VFXSystem* system;
    uint32_t taskIndex;
};

typedef void (*VFXDrawFunction)(void* arguments, uint32_t drawArgument);
struct VFXRenderCallback
{
    VFXDrawFunction draw = nullptr;
    void (*prepare)(void* arguments) = nullptr;
    void* arguments = nullptr;
};

struct VFXBounds
{
    Vector3f min;
    Vector3f max;
};

class VFXSystem
{
public:
    VFXSystem(IVFXSystemOwner& owner, uint32_t systemIndex) : m_Owner(owner), m_SystemIndex(systemIndex) {}
    virtual ~VFXSystem() = default;
    VFXSystem(const VFXSystem&) = delete;
    VFXSystem& operator=(const VFXSystem&) = delete;

    // The system of a description, or null: an unknown type logs "Invalid system type: %d",
    // a description that fails its kind's validation makes none.
    static VFXSystem* Create(IVFXSystemOwner& owner, uint32_t systemIndex);

    virtual void Init() = 0;
    virtual void Update(const VFXFrameData& frame, VFXCommandList& updateList, VFXCommandList& renderList) = 0;
    virtual void CollectRenderItems(dynamic_array<VFXRenderItem>&) {}
    virtual VFXRenderCallback GetRenderCallback(Material*, uint32_t) { return {}; }
    virtual void EncapsulateBounds(VFXBounds&) {}
    // Whether EncapsulateBounds can add anything.
    virtual bool ReportsBounds() const { return false; }

    const VFXSystemDesc& GetDesc() const { return m_Owner.GetAsset().GetSystem(m_SystemIndex); }
    IVFXSystemOwner& GetOwner() const { return m_Owner; }
    uint32_t GetSystemIndex() const { return m_SystemIndex; }
    // (step & 0xFFFF) | layer << 16; a layer of -1 adds nothing.
    uint32_t MakeCommandKey(uint32_t step) const;
    // The words of an expression's value, or null when they do not fit the store.
    uint32_t* GetValuePointer(int32_t expressionIndex, uint32_t words) const;
    ComputeBuffer* GetBuffer(int32_t bufferIndex) const;
    // A system its owner let go of while it was running: the rest of its work is skipped,
    // since the owner, its buffers and its asset may already be gone.
    void Retire() { m_Retired = true; }
    bool IsRetired() const { return m_Retired; }

    // The task's processor, cached in the task; as a compute shader (or a shader).
    static Object* ResolveProcessor(const VFXTaskDesc& task);
    static ComputeShader* ResolveComputeShader(const VFXTaskDesc& task);
    static Shader* ResolveShader(const VFXTaskDesc& task);

protected:
    IVFXSystemOwner& m_Owner;
    uint32_t m_SystemIndex;
    bool m_Retired = false;
};

// The index of the first mapping with the name, -1 when none.
int32_t FindVFXMapping(const dynamic_array<VFXMapping>& mappings, int32_t nameId);
// The mapped index of the first mapping with the name, -1 when none.
int32_t FindVFXMappedIndex(const dynamic_array<VFXMapping>& mappings, int32_t nameId);
