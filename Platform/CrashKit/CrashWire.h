#pragma once
// The wire format of crash reports: Protocol Buffers fields. A field starts with its key
// (field number << 3 | wire type) as a base-128 varint; wire type 0 is a varint value,
// type 2 a varint byte length and that many bytes (a string or a nested message).
//
// CrashWireWriter writes to a file descriptor through a fixed buffer, or only counts the
// bytes when it has none; it allocates nothing, takes no lock and calls only write(), so
// it may run inside a signal handler.

#include <cstddef>
#include <cstdint>

class CrashWireWriter
{
public:
    // Counting mode: Count() tells how many bytes the writes would have produced.
    CrashWireWriter() = default;
    explicit CrashWireWriter(int fileDescriptor) : m_FileDescriptor(fileDescriptor) {}
    ~CrashWireWriter() { Flush(); }
    CrashWireWriter(const CrashWireWriter&) = delete;
    CrashWireWriter& operator=(const CrashWireWriter&) = delete;

    void Byte(uint8_t value);
    void Bytes(const void* data, size_t length);
    void Varint(uint64_t value);
    // A one-byte key, then a varint value.
    void VarintField(uint8_t key, uint64_t value)
    {
        Byte(key);
        Varint(value);
    }
    // A one-byte key, the length and the bytes of the text up to its first zero byte
    // (null counts as empty).
    void StringField(uint8_t key, const char* text);
    // A one-byte key, the 32-bit length, then whatever the caller writes next.
    void LengthPrefix(uint8_t key, uint32_t length)
    {
        Byte(key);
        Varint(length);
    }
    // A one-byte key, the 32-bit length of what body writes, then body's bytes: body is
    // called twice, first on a counting writer, and must write the same both times.
    template<typename Body>
    void MessageField(uint8_t key, Body&& body)
    {
        CrashWireWriter counter;
        body(counter);
        LengthPrefix(key, static_cast<uint32_t>(counter.Count()));
        body(*this);
    }

    // Sends the buffered bytes; false once any write failed.
    bool Flush();
    uint64_t Count() const { return m_Count; }
    bool Failed() const { return m_Failed; }

private:
    static constexpr size_t kBufferSize = 4096;

    int m_FileDescriptor = -1;
    bool m_Failed = false;
    uint64_t m_Count = 0;
    size_t m_Used = 0;
    uint8_t m_Buffer[kBufferSize];
};

// Bounds-checked reading of the same format; every read fails rather than run past
// the end.
class CrashWireReader
{
public:
    CrashWireReader(const uint8_t* data, size_t size) : m_Data(data), m_End(data + size) {}

    bool AtEnd() const { return m_Data == m_End; }
    // At most ten bytes; a longer or truncated varint fails.
    bool ReadVarint(uint64_t& value);
    // A key: the field number (at least 1) and the wire type.
    bool ReadKey(uint32_t& fieldNumber, uint32_t& wireType);
    // A length-delimited value: the bytes, checked against what is left.
    bool ReadLengthDelimited(const uint8_t*& data, size_t& size);
    // Skips a value of the wire type (0, 1, 2 or 5); false for the others.
    bool Skip(uint32_t wireType);

private:
    const uint8_t* m_Data;
    const uint8_t* m_End;
};
