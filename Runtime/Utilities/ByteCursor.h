#pragma once
// Reading bytes that come from outside: files, archives, blobs and packets.
//
// The Load and Store functions read and write fixed-width integers in a named byte order
// at a pointer the caller has checked. ByteCursor walks a block of bytes and checks every
// read against what remains: the first read, skip or count that does not fit marks the
// cursor failed, and from then on every read fails too, delivers zero and leaves the
// position where it is. A reader can therefore read a whole record and look at Failed()
// once, instead of checking every field.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "Runtime/Logging/DebugAssert.h"

enum class ByteOrder : uint8_t
{
    kLittleEndian,
    kBigEndian,
};

// The order of the machine running the code, for blocks that are used in place.
inline constexpr ByteOrder kHostByteOrder = std::endian::native == std::endian::big ? ByteOrder::kBigEndian : ByteOrder::kLittleEndian;

inline uint16_t LoadLittleEndian16(const uint8_t* bytes)
{
    return uint16_t(bytes[0] | (bytes[1] << 8));
}
inline uint32_t LoadLittleEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}
inline uint64_t LoadLittleEndian64(const uint8_t* bytes)
{
    return LoadLittleEndian32(bytes) | (uint64_t(LoadLittleEndian32(bytes + 4)) << 32);
}
inline uint16_t LoadBigEndian16(const uint8_t* bytes)
{
    return uint16_t((bytes[0] << 8) | bytes[1]);
}
inline uint32_t LoadBigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}
inline uint64_t LoadBigEndian64(const uint8_t* bytes)
{
    return (uint64_t(LoadBigEndian32(bytes)) << 32) | LoadBigEndian32(bytes + 4);
}

inline void StoreLittleEndian16(uint8_t* bytes, uint16_t value)
{
    bytes[0] = uint8_t(value);
    bytes[1] = uint8_t(value >> 8);
}
inline void StoreLittleEndian32(uint8_t* bytes, uint32_t value)
{
    StoreLittleEndian16(bytes, uint16_t(value));
    StoreLittleEndian16(bytes + 2, uint16_t(value >> 16));
}
inline void StoreLittleEndian64(uint8_t* bytes, uint64_t value)
{
    StoreLittleEndian32(bytes, uint32_t(value));
    StoreLittleEndian32(bytes + 4, uint32_t(value >> 32));
}
inline void StoreBigEndian16(uint8_t* bytes, uint16_t value)
{
    bytes[0] = uint8_t(value >> 8);
    bytes[1] = uint8_t(value);
}
inline void StoreBigEndian32(uint8_t* bytes, uint32_t value)
{
    StoreBigEndian16(bytes, uint16_t(value >> 16));
    StoreBigEndian16(bytes + 2, uint16_t(value));
}
inline void StoreBigEndian64(uint8_t* bytes, uint64_t value)
{
    StoreBigEndian32(bytes, uint32_t(value >> 32));
    StoreBigEndian32(bytes + 4, uint32_t(value));
}

// An integer of 1, 2, 4 or 8 bytes in the given order.
template<typename T>
T LoadInteger(const uint8_t* bytes, ByteOrder order)
{
    static_assert(std::is_integral_v<T> && (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8));
    const bool little = order == ByteOrder::kLittleEndian;
    if constexpr (sizeof(T) == 1)
        return T(bytes[0]);
    else if constexpr (sizeof(T) == 2)
        return T(little ? LoadLittleEndian16(bytes) : LoadBigEndian16(bytes));
    else if constexpr (sizeof(T) == 4)
        return T(little ? LoadLittleEndian32(bytes) : LoadBigEndian32(bytes));
    else
        return T(little ? LoadLittleEndian64(bytes) : LoadBigEndian64(bytes));
}

// The fields of a fixed-size record whose room its cursor proved once (ByteCursor::Record),
// read in order without a check each. A record that did not fit reads as zeros, and the
// cursor that gave it has failed.
class ByteRecord
{
public:
    ByteRecord(const uint8_t* bytes, size_t size, ByteOrder order) : m_Bytes(bytes), m_Size(size), m_Order(order) {}

    template<typename T>
    T Read()
    {
        DebugAssert(sizeof(T) <= m_Size - m_Offset);
        const T value = LoadInteger<T>(m_Bytes + m_Offset, m_Order);
        m_Offset += sizeof(T);
        return value;
    }
    void Skip(size_t length)
    {
        DebugAssert(length <= m_Size - m_Offset);
        m_Offset += length;
    }

private:
    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_Offset = 0;
    ByteOrder m_Order;
};

class ByteCursor
{
public:
    // The longest record Record hands out.
    static constexpr size_t kMaxRecordSize = 64;
    ByteCursor() = default;
    ByteCursor(const uint8_t* bytes, size_t size, ByteOrder order = ByteOrder::kLittleEndian)
        : m_Begin(bytes), m_Size(bytes != nullptr ? size : 0), m_Order(order)
    {
    }

    bool Failed() const { return m_Failed; }
    // Marks the cursor failed for a reason of the format's own (a value out of range).
    void Fail() { m_Failed = true; }

    ByteOrder Order() const { return m_Order; }
    size_t Size() const { return m_Size; }
    size_t Position() const { return m_Position; }
    size_t Remaining() const { return m_Size - m_Position; }
    const uint8_t* Begin() const { return m_Begin; }
    const uint8_t* Current() const { return m_Begin + m_Position; }

    // An integer in the cursor's byte order, or in a named one.
    template<typename T>
    T Read()
    {
        return ReadInOrder<T>(m_Order);
    }
    template<typename T>
    T ReadLittleEndian()
    {
        return ReadInOrder<T>(ByteOrder::kLittleEndian);
    }
    template<typename T>
    T ReadBigEndian()
    {
        return ReadInOrder<T>(ByteOrder::kBigEndian);
    }

    // The next size bytes as one record in the cursor's order, checked once here; when
    // fewer remain the cursor fails and the record reads as zeros.
    ByteRecord Record(size_t size)
    {
        static constexpr uint8_t kZeros[kMaxRecordSize] = {};
        DebugAssert(size <= kMaxRecordSize);
        const uint8_t* bytes = Bytes(size);
        return ByteRecord(bytes != nullptr ? bytes : kZeros, size, m_Order);
    }
    // The next length bytes, or null when fewer remain.
    const uint8_t* Bytes(size_t length)
    {
        if (!Take(length))
            return nullptr;
        return m_Begin + m_Position - length;
    }
    // Copies the next length bytes out; on failure the destination is zeroed.
    bool ReadBytes(void* destination, size_t length)
    {
        if (!Take(length))
        {
            if (length != 0)
                std::memset(destination, 0, length);
            return false;
        }
        if (length != 0)
            std::memcpy(destination, Current() - length, length);
        return true;
    }
    bool Skip(size_t length) { return Take(length); }
    // Moves to a multiple of alignment counted from the first byte.
    bool Align(size_t alignment)
    {
        const size_t misalignment = m_Position % alignment;
        return Take(misalignment == 0 ? 0 : alignment - misalignment);
    }
    // Moves to an absolute position, which may be the end but not past it.
    bool Seek(size_t position)
    {
        if (m_Failed || position > m_Size)
        {
            m_Failed = true;
            return false;
        }
        m_Position = position;
        return true;
    }

    // True when count records of at least minimumBytes each can fit in what remains;
    // otherwise the cursor fails, so that no loop or allocation runs on a crafted count.
    bool CheckCount(uint64_t count, size_t minimumBytes)
    {
        if (!m_Failed && minimumBytes != 0 && count > Remaining() / minimumBytes)
            m_Failed = true;
        return !m_Failed;
    }
    // A 32-bit count in the cursor's order, checked as CheckCount does; 0 on failure.
    uint32_t Count(size_t minimumBytes)
    {
        const uint32_t count = Read<uint32_t>();
        return CheckCount(count, minimumBytes) ? count : 0;
    }

    // The next length bytes as text.
    std::string_view Text(size_t length)
    {
        const uint8_t* bytes = Bytes(length);
        return bytes != nullptr ? std::string_view(reinterpret_cast<const char*>(bytes), length) : std::string_view();
    }
    // The text up to a zero byte, which is consumed too. Fails when no zero byte follows
    // within maxLength bytes of text, or before the end.
    std::string_view ZeroTerminatedText(size_t maxLength = SIZE_MAX)
    {
        if (m_Failed)
            return std::string_view();
        const size_t scan = maxLength < Remaining() ? maxLength + 1 : Remaining();
        const void* zero = scan != 0 ? std::memchr(Current(), 0, scan) : nullptr;
        if (zero == nullptr)
        {
            m_Failed = true;
            return std::string_view();
        }
        const size_t length = size_t(static_cast<const uint8_t*>(zero) - Current());
        const std::string_view text(reinterpret_cast<const char*>(Current()), length);
        m_Position += length + 1;
        return text;
    }

private:
    bool Take(size_t length)
    {
        if (m_Failed || length > Remaining())
        {
            m_Failed = true;
            return false;
        }
        m_Position += length;
        return true;
    }

    template<typename T>
    T ReadInOrder(ByteOrder order)
    {
        const uint8_t* bytes = Bytes(sizeof(T));
        return bytes != nullptr ? LoadInteger<T>(bytes, order) : T(0);
    }

    const uint8_t* m_Begin = nullptr;
    size_t m_Size = 0;
    size_t m_Position = 0;
    ByteOrder m_Order = ByteOrder::kLittleEndian;
    bool m_Failed = false;
};
