#pragma once
// Stream writer and reader over memory: little-endian scalars (big-endian under
// kSwapEndianess), arrays and strings as an int32 count followed by the elements,
// Align() pads to a multiple of 4. Reads past the end fail: the destination is
// zero-filled and the reader is marked failed.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Serialization/TransferFwd.h"

namespace transfer_detail
{
template<typename T>
T ByteSwap(T value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i)
    {
        unsigned char swap = bytes[i];
        bytes[i] = bytes[sizeof(T) - 1 - i];
        bytes[sizeof(T) - 1 - i] = swap;
    }
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}
} // namespace transfer_detail

class StreamWriteTransfer
{
public:
    explicit StreamWriteTransfer(int options = 0) : m_Options(options) {}

    int GetOptions() const { return m_Options; }
    bool IsSerializingForFile() const { return (m_Options & kSerializedFile) != 0; }

    void WriteDirect(const void* data, size_t size)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        m_Data.insert(m_Data.end(), bytes, bytes + size);
    }
    template<typename T>
    void Write(T value)
    {
        if (m_Options & kSwapEndianess)
            value = transfer_detail::ByteSwap(value);
        WriteDirect(&value, sizeof(T));
    }
    void WriteString(const std::string& text)
    {
        Write<int32_t>(static_cast<int32_t>(text.size()));
        WriteDirect(text.data(), text.size());
        Align();
    }
    void Align()
    {
        while (m_Data.size() % 4 != 0)
            m_Data.push_back(0);
    }

    const std::vector<unsigned char>& GetData() const { return m_Data; }

private:
    int m_Options;
    std::vector<unsigned char> m_Data;
};

class StreamReadTransfer
{
public:
    StreamReadTransfer(const void* data, size_t size, int options = 0)
        : m_Data(static_cast<const unsigned char*>(data)), m_Size(size), m_Options(options) {}

    int GetOptions() const { return m_Options; }
    bool IsSerializingForFile() const { return (m_Options & kSerializedFile) != 0; }
    bool HasFailed() const { return m_Failed; }
    size_t GetPosition() const { return m_Position; }
    size_t GetRemaining() const { return m_Size - m_Position; }

    bool ReadDirect(void* destination, size_t size)
    {
        if (m_Failed || size > m_Size - m_Position)
        {
            std::memset(destination, 0, size);
            m_Failed = true;
            return false;
        }
        std::memcpy(destination, m_Data + m_Position, size);
        m_Position += size;
        return true;
    }
    template<typename T>
    T Read()
    {
        T value;
        ReadDirect(&value, sizeof(T));
        if (m_Options & kSwapEndianess)
            value = transfer_detail::ByteSwap(value);
        return value;
    }
    // A length that does not fit the remaining bytes fails without allocating.
    bool ReadString(std::string& text)
    {
        const int32_t length = Read<int32_t>();
        if (m_Failed || length < 0 || static_cast<size_t>(length) > GetRemaining())
        {
            m_Failed = true;
            return false;
        }
        text.assign(reinterpret_cast<const char*>(m_Data + m_Position), static_cast<size_t>(length));
        m_Position += static_cast<size_t>(length);
        Align();
        return true;
    }
    // An element count is usable when at least minimumElementSize bytes per element remain.
    bool ReadCount(int32_t& count, size_t minimumElementSize)
    {
        count = Read<int32_t>();
        if (m_Failed || count < 0 || static_cast<size_t>(count) > GetRemaining() / (minimumElementSize == 0 ? 1 : minimumElementSize))
        {
            m_Failed = true;
            count = 0;
            return false;
        }
        return true;
    }
    void Align()
    {
        const size_t aligned = (m_Position + 3) & ~size_t(3);
        m_Position = aligned <= m_Size ? aligned : m_Size;
    }

private:
    const unsigned char* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
    int m_Options;
    bool m_Failed = false;
};
