/*
 * Serves a request body from its own byte copy through one atomic read position. Read copies bytes
 * out and moves the position itself, while GetChunk only lends a pointer and leaves the move to a
 * later Advance. Both learn from GetRemaining how much they may hand out.
 */
#include "Modules/NuvroWebRequest/UploadHandler.h"

#include <algorithm>
#include <cstring>


UploadHandlerRaw* UploadHandlerRaw::Create(const void* bytes, uint64_t length, ScriptingObjectPtr scriptObject)
{
    UploadHandlerRaw* handler = new UploadHandlerRaw(bytes, length);
    if (scriptObject != nullptr)
        handler->SetScriptObject(scriptObject);
    return handler;
}

UploadHandlerRaw::UploadHandlerRaw(const void* bytes, uint64_t length)
{
    if (bytes != nullptr && length != 0)
        m_Data.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
}

uint64_t UploadHandlerRaw::GetRemaining() const
{
    // Loaded once, so the test and the subtraction use the same position. Advance has no upper
    // bound; a position past the end gives 0 here instead of a wrapped, huge difference.
    const uint64_t position = GetPosition();
    return position < m_Data.size() ? m_Data.size() - position : 0;
}

int64_t UploadHandlerRaw::Read(void* destination, uint64_t elementSize, uint64_t count)
{
    if (m_Data.empty())
        return -1;
    const uint64_t remaining = GetRemaining();
    if (remaining == 0)
        return 0;
    // A product that overflows asks for more than is left in any case.
    const uint64_t wanted = (elementSize != 0 && count > UINT64_MAX / elementSize) ? remaining : std::min(elementSize * count, remaining);
    std::memcpy(destination, m_Data.data() + GetPosition(), static_cast<size_t>(wanted));
    Advance(wanted);
    return static_cast<int64_t>(wanted);
}

const uint8_t* UploadHandlerRaw::GetChunk(uint64_t& length)
{
    const uint64_t remaining = GetRemaining();
    if (remaining == 0)
    {
        length = 0;
        return nullptr;
    }
    // With 10 bytes, position 8 and a length of 4, the length becomes 2. The pointer leads into
    // m_Data, so it lasts no longer than the handler.
    length = std::min(length, remaining);
    return m_Data.data() + GetPosition();
}

float UploadHandlerRaw::GetProgress() const
{
    if (m_Data.empty())
        return 1.0f;
    const double share = static_cast<double>(GetPosition()) / static_cast<double>(m_Data.size());
    return share < 1.0 ? static_cast<float>(share) : 1.0f;
}
