#pragma once
// A recorded list of rendering commands: a byte stream plus tables of the objects the
// commands refer to by index. Cameras and lights play buffers back at fixed points of
// their rendering; the scriptable render context plays back its own.
//
// Stream layout: every command starts at the next 4-byte boundary with its 32-bit id
// (0..49), followed by its payload record (CommandBufferCommands.h). A payload that holds
// native pointers starts at the next 8-byte boundary after the id. Streams hold native
// pointers, so they only ever come from this process's recorder, never from a file.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/CoreString.h"

class ShaderPropertySheet;

// A draw command's record: what the state turns into a render node.
struct CommandBufferDrawRecord
{
    int32_t rendererInstanceID;
    int32_t meshInstanceID;
    int32_t materialIndex;
    uint8_t flags;  // bit 0: drawn with instancing
    uint8_t padding[3];
};
static_assert(sizeof(CommandBufferDrawRecord) == 16, "draw records are 16 bytes");

inline constexpr int32_t kCommandBufferGraphicsQueue = 3;

class RenderingCommandBuffer
{
public:
    explicit RenderingCommandBuffer(MemLabelId label = kMemDefault);
    // Copies the stream and every table under the source's label.
    RenderingCommandBuffer(const RenderingCommandBuffer& other);
    RenderingCommandBuffer& operator=(const RenderingCommandBuffer&) = delete;
    ~RenderingCommandBuffer();

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one deletes the buffer.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // Empties the stream and the tables (dropping the sheets' references) and sets the
    // flag byte to 1.
    void Clear();

    // Appends one command: the id at the next 4-byte boundary, then the payload at the
    // next 4-byte (8-byte with pointers) boundary.
    template<typename Payload>
    void AddCommand(int32_t id, const Payload& payload)
    {
        AddCommandBytes(id, &payload, sizeof(Payload), alignof(Payload) >= 8);
    }
    void AddCommandBytes(int32_t id, const void* payload, size_t size, bool pointerAligned);
    // Bytes that follow the last command's payload (the values of variable-length
    // commands), at no alignment of their own.
    void AppendBytes(const void* bytes, size_t size);

    int32_t AddDrawRecord(const CommandBufferDrawRecord& record);
    int32_t AddTexture(int32_t instanceID);
    int32_t AddMaterial(int32_t instanceID);
    int32_t AddRenderTexture(int32_t instanceID);
    // Takes a reference on the sheet (per-draw values of draw commands).
    int32_t AddPropertySheet(ShaderPropertySheet& sheet);
    // Null for an index outside the table (-1: none).
    const ShaderPropertySheet* GetPropertySheet(int32_t index) const;

    const std::vector<uint8_t>& GetStream() const { return m_Stream; }
    const std::vector<CommandBufferDrawRecord>& GetDrawRecords() const { return m_DrawRecords; }
    const std::vector<int32_t>& GetTextures() const { return m_Textures; }
    const std::vector<int32_t>& GetMaterials() const { return m_Materials; }
    const std::vector<int32_t>& GetRenderTextures() const { return m_RenderTextures; }
    const core::string& GetName() const { return m_Name; }
    void SetName(const char* name) { m_Name = name; }
    int32_t GetQueueType() const { return m_QueueType; }
    void SetQueueType(int32_t queue) { m_QueueType = queue; }
    uint8_t GetFlag() const { return m_Flag; }
    MemLabelId GetMemoryLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount{1};
    std::vector<uint8_t> m_Stream;
    std::vector<CommandBufferDrawRecord> m_DrawRecords;
    std::vector<int32_t> m_Textures;
    std::vector<int32_t> m_Materials;
    std::vector<int32_t> m_RenderTextures;
    uint8_t m_Flag = 0;
    core::string m_Name;
    int32_t m_QueueType = kCommandBufferGraphicsQueue;
    std::vector<ShaderPropertySheet*> m_PropertySheets;
};
