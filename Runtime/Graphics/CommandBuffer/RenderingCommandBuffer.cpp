/*
 * Commands are recorded by appending bytes to one growing stream, while the objects they mention
 * go into side tables whose insertion index the caller can write into a payload. Indexes stay
 * valid until Clear, the one place that removes entries. The buffer holds a counted reference on
 * each property sheet in its table, so adding, copying and clearing must keep those counts
 * balanced.
 */
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"

#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Rounds up and works for powers of two only: 13 with alignment 4 gives 16 & ~3 = 16, and 16 stays
// 16.
size_t AlignStreamPosition(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }
}  // namespace

RenderingCommandBuffer::RenderingCommandBuffer(MemLabelId label) : m_Label(label), m_Name(label) {}

RenderingCommandBuffer::RenderingCommandBuffer(const RenderingCommandBuffer& other)
    : m_Label(other.m_Label), m_Stream(other.m_Stream), m_DrawRecords(other.m_DrawRecords), m_Textures(other.m_Textures),
      m_Materials(other.m_Materials), m_RenderTextures(other.m_RenderTextures), m_Flag(other.m_Flag), m_Name(other.m_Name),
      m_QueueType(other.m_QueueType), m_PropertySheets(other.m_PropertySheets)
{
    // The copied table holds the same sheet pointers, so the copy needs its own references, which
    // its Clear drops later. The reference count is not copied and starts at 1.
    for (ShaderPropertySheet* sheet : m_PropertySheets)
        sheet->AddRef();
}

RenderingCommandBuffer::~RenderingCommandBuffer() { Clear(); }

void RenderingCommandBuffer::Release()
{
    // fetch_sub returns the count before the drop, so 1 means this was the last reference. The
    // acquire-release order makes other threads' earlier writes visible before the delete.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void RenderingCommandBuffer::Clear()
{
    m_Stream.clear();
    m_DrawRecords.clear();
    m_Textures.clear();
    m_Materials.clear();
    m_RenderTextures.clear();
    for (ShaderPropertySheet* sheet : m_PropertySheets)
        sheet->Release();
    m_PropertySheets.clear();
    m_Flag = 1;
}

void RenderingCommandBuffer::AddCommandBytes(int32_t id, const void* payload, size_t size, bool pointerAligned)
{
    // Positions are offsets, not pointers, because resize may move the storage. With 5 bytes
    // recorded, the id lands at 8 to 11 and a pointer-aligned payload starts at 16; the gaps are
    // filled with zeros.
    size_t position = AlignStreamPosition(m_Stream.size(), 4);
    m_Stream.resize(position + sizeof(id), 0);
    std::memcpy(m_Stream.data() + position, &id, sizeof(id));
    position = AlignStreamPosition(m_Stream.size(), pointerAligned ? 8 : 4);
    m_Stream.resize(position + size, 0);
    if (size != 0)
        std::memcpy(m_Stream.data() + position, payload, size);
}

void RenderingCommandBuffer::AppendBytes(const void* bytes, size_t size)
{
    const size_t position = m_Stream.size();
    m_Stream.resize(position + size);
    if (size != 0)
        std::memcpy(m_Stream.data() + position, bytes, size);
}

int32_t RenderingCommandBuffer::AddDrawRecord(const CommandBufferDrawRecord& record)
{
    m_DrawRecords.push_back(record);
    // Entries are not merged, so adding an equal record again yields a new index.
    return int32_t(m_DrawRecords.size() - 1);
}

int32_t RenderingCommandBuffer::AddTexture(int32_t instanceID)
{
    m_Textures.push_back(instanceID);
    return int32_t(m_Textures.size() - 1);
}

int32_t RenderingCommandBuffer::AddMaterial(int32_t instanceID)
{
    m_Materials.push_back(instanceID);
    return int32_t(m_Materials.size() - 1);
}

int32_t RenderingCommandBuffer::AddRenderTexture(int32_t instanceID)
{
    m_RenderTextures.push_back(instanceID);
    return int32_t(m_RenderTextures.size() - 1);
}

int32_t RenderingCommandBuffer::AddPropertySheet(ShaderPropertySheet& sheet)
{
    sheet.AddRef();
    m_PropertySheets.push_back(&sheet);
    return int32_t(m_PropertySheets.size() - 1);
}

const ShaderPropertySheet* RenderingCommandBuffer::GetPropertySheet(int32_t index) const
{
    // The sign test comes first because a negative index cast to size_t would become huge.
    return index >= 0 && size_t(index) < m_PropertySheets.size() ? m_PropertySheets[size_t(index)] : nullptr;
}
