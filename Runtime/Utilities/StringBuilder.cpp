/*
 * Collects text in a list of equal-sized chunks, of which only the last can have room left. Append
 * fills that chunk and allocates another when it is full; the chunks are owned here and freed with
 * the label they were allocated under.
 */
#include "Runtime/Utilities/StringBuilder.h"

#include <cstring>

#include "Runtime/Memory/MemoryManager.h"

// A chunk size of 0 becomes 1, since chunks without room would keep Append looping forever.
StringBuilder::StringBuilder(MemLabelId label, size_t chunkSize)
    : m_Chunks(label), m_ChunkSize(chunkSize > 0 ? chunkSize : 1), m_Label(label)
{
}

StringBuilder::~StringBuilder()
{
    for (const Chunk& chunk : m_Chunks)
        FreeLabeled(chunk.memory, m_Label);
}

// With 4096-byte chunks, 5000 bytes appended to an empty builder fill one chunk and put 904 into a
// second.
void StringBuilder::Append(const char* text, size_t length)
{
    while (length > 0)
    {
        if (m_Chunks.empty() || m_Chunks.back().used == m_Chunks.back().capacity)
        {
            // The chunk is full, so its length is final; adding it here spares GetLength a walk
            // over the chunks.
            if (!m_Chunks.empty())
                m_LengthOfFullChunks += m_Chunks.back().used;
            char* memory = static_cast<char*>(AllocateLabeled(m_ChunkSize, m_Label, 16, __FILE__, __LINE__));
            m_Chunks.push_back(Chunk{memory, m_ChunkSize, 0});
        }
        Chunk& chunk = m_Chunks.back();
        size_t room = chunk.capacity - chunk.used;
        size_t count = length < room ? length : room;
        std::memcpy(chunk.memory + chunk.used, text, count);
        chunk.used += count;
        text += count;
        length -= count;
    }
}

size_t StringBuilder::GetLength() const
{
    return m_Chunks.empty() ? 0 : m_LengthOfFullChunks + m_Chunks.back().used;
}

core::string StringBuilder::ToString() const
{
    core::string result(m_Label);
    result.reserve(GetLength());
    for (const Chunk& chunk : m_Chunks)
        result.append(chunk.memory, chunk.used);
    return result;
}
