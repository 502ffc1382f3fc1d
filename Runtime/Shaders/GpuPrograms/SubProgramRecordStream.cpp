/*
 * Turns a SerializedSubProgram into record bytes and back through one set of templates.
 * StreamSubProgram and the functions it calls name each field once, in record order, and the
 * stream type decides whether the field is stored or filled. RecordWriter appends to the caller's
 * array, while RecordReader pulls from a bounded ByteCursor. The Stream functions do not check for
 * errors between fields: the cursor holds the failure and ReadSubProgramRecord asks for it once at
 * the end. Moving a field therefore changes both directions together, and with them how stored
 * records are read.
 */
#include "Runtime/Shaders/GpuPrograms/SubProgramRecordStream.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GpuPrograms/SerializedSubProgram.h"
#include "Runtime/Utilities/ByteCursor.h"

namespace
{
class RecordWriter
{
public:
    explicit RecordWriter(dynamic_array<uint8_t>& out) : m_Out(out) {}

    void Int32(int32_t value) { UInt32(uint32_t(value)); }
    void UInt32(uint32_t value)
    {
        // The bytes are laid out explicitly so the record does not depend on the machine's byte
        // order: 5 becomes 05 00 00 00.
        uint8_t bytes[4];
        StoreLittleEndian32(bytes, value);
        Bytes(bytes, 4);
    }
    void UInt16(uint16_t value)
    {
        uint8_t bytes[2];
        StoreLittleEndian16(bytes, value);
        Bytes(bytes, 2);
    }
    void Int8(int32_t value)
    {
        // Keeps the low eight bits, so only -128 to 127 come back unchanged; -3 is stored as 0xFD.
        int8_t byte = int8_t(value);
        Bytes(&byte, 1);
    }
    void Bool(bool value)
    {
        uint8_t byte = value ? 1 : 0;
        Bytes(&byte, 1);
    }
    void Align()
    {
        // Padding is counted from the start of the whole array, not of the record, so a record has
        // to begin at a multiple of 4. A record ends with an int32 after a padded vector, so
        // appending one after another keeps that true.
        while (m_Out.size() % 4 != 0)
            m_Out.push_back(0);
    }
    template<typename T, typename Visit>
    void Vector(dynamic_array<T>& list, Visit&& visit)
    {
        Int32(int32_t(list.size()));
        for (T& element : list)
            visit(element);
        // Padding follows the last element, not each one: three keywords take 4 + 6 bytes and then
        // 2 zeros.
        Align();
    }
    bool Failed() const { return false; }

private:
    void Bytes(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Out.insert(m_Out.end(), bytes, bytes + size);
    }
    dynamic_array<uint8_t>& m_Out;
};

class RecordReader
{
public:
    RecordReader(const uint8_t* bytes, size_t size) : m_Bytes(bytes, size) {}

    void Int32(int32_t& value) { value = m_Bytes.Read<int32_t>(); }
    void UInt32(uint32_t& value) { value = m_Bytes.Read<uint32_t>(); }
    void UInt16(uint16_t& value) { value = m_Bytes.Read<uint16_t>(); }
    // Reading through int8_t extends the sign: 0xFD gives -3, where uint8_t would give 253.
    void Int8(int32_t& value) { value = m_Bytes.Read<int8_t>(); }
    void Int8(int8_t& value) { value = m_Bytes.Read<int8_t>(); }
    void Bool(bool& value) { value = m_Bytes.Read<uint8_t>() != 0; }
    void Align() { m_Bytes.Align(4); }
    // minimumElementSize: the fewest bytes one element takes, to refuse counts the
    // remaining bytes cannot hold before anything is allocated.
    template<typename T, typename Visit>
    void Vector(dynamic_array<T>& list, Visit&& visit, size_t minimumElementSize)
    {
        const int32_t count = m_Bytes.Read<int32_t>();
        list.clear();
        // A negative count has to be failed here, as the cast below would turn -1 into
        // 18446744073709551615.
        if (count < 0)
            m_Bytes.Fail();
        if (!m_Bytes.CheckCount(uint64_t(count), minimumElementSize))
            return;
        list.resize(size_t(count));
        for (T& element : list)
        {
            visit(element);
            // Stops at the first element that runs out of bytes; the list keeps its full size,
            // with the remaining elements as resize left them.
            if (m_Bytes.Failed())
                return;
        }
        Align();
    }
    bool Failed() const { return m_Bytes.Failed(); }
    size_t Position() const { return m_Bytes.Position(); }

private:
    ByteCursor m_Bytes;
};

// The writer ignores the minimum element size; one visiting order serves both.
template<typename T, typename Visit>
void TransferVector(RecordWriter& stream, dynamic_array<T>& list, Visit&& visit, size_t)
{
    stream.Vector(list, visit);
}
template<typename T, typename Visit>
void TransferVector(RecordReader& stream, dynamic_array<T>& list, Visit&& visit, size_t minimumElementSize)
{
    stream.Vector(list, visit, minimumElementSize);
}

template<typename Stream>
void TransferSmall(Stream& stream, int32_t& value)
{
    stream.Int8(value);
}

// Chosen for fields declared int8_t. They pass through an int32_t because that is the type for
// which both the writer and the reader have an Int8.
template<typename Stream>
void TransferSmall(Stream& stream, int8_t& value)
{
    int32_t wide = value;
    stream.Int8(wide);
    value = int8_t(wide);
}

template<typename Stream>
void StreamVectorParameter(Stream& stream, VectorParameter& p)
{
    stream.Int32(p.m_NameIndex);
    stream.Int32(p.m_Index);
    stream.Int32(p.m_ArraySize);
    TransferSmall(stream, p.m_Type);
    TransferSmall(stream, p.m_Dim);
    stream.Align();
}

template<typename Stream>
void StreamMatrixParameter(Stream& stream, MatrixParameter& p)
{
    stream.Int32(p.m_NameIndex);
    stream.Int32(p.m_Index);
    stream.Int32(p.m_ArraySize);
    TransferSmall(stream, p.m_Type);
    TransferSmall(stream, p.m_RowCount);
    stream.Align();
}

template<typename Stream>
void StreamTextureParameter(Stream& stream, TextureParameter& p)
{
    stream.Int32(p.m_NameIndex);
    stream.Int32(p.m_Index);
    stream.Int32(p.m_SamplerIndex);
    stream.Bool(p.m_MultiSampled);
    TransferSmall(stream, p.m_Dim);
    stream.Align();
}

template<typename Stream>
void StreamBufferBinding(Stream& stream, BufferBinding& p)
{
    stream.Int32(p.m_NameIndex);
    stream.Int32(p.m_Index);
}

template<typename Stream>
void StreamStructParameter(Stream& stream, StructParameter& p)
{
    stream.Int32(p.m_NameIndex);
    stream.Int32(p.m_Index);
    stream.Int32(p.m_ArraySize);
    stream.Int32(p.m_StructSize);
    // 16 is three int32 fields, two single bytes and 2 bytes of padding.
    TransferVector(stream, p.m_VectorMembers, [&](VectorParameter& v) { StreamVectorParameter(stream, v); }, 16);
    TransferVector(stream, p.m_MatrixMembers, [&](MatrixParameter& m) { StreamMatrixParameter(stream, m); }, 16);
}

template<typename Stream>
void StreamConstantBuffer(Stream& stream, ConstantBuffer& p)
{
    stream.Int32(p.m_NameIndex);
    // Matrices come before vectors here but after them in StreamStructParameter. Both elements
    // take 16 bytes, so a swapped order could still parse and fill the wrong lists.
    TransferVector(stream, p.m_MatrixParams, [&](MatrixParameter& m) { StreamMatrixParameter(stream, m); }, 16);
    TransferVector(stream, p.m_VectorParams, [&](VectorParameter& v) { StreamVectorParameter(stream, v); }, 16);
    TransferVector(stream, p.m_StructParams, [&](StructParameter& s) { StreamStructParameter(stream, s); }, 24);
    stream.Int32(p.m_Size);
}

template<typename Stream>
void StreamSubProgram(Stream& stream, SerializedSubProgram& s)
{
    stream.UInt32(s.m_BlobIndex);
    TransferVector(stream, s.m_Channels.m_Channels, [&](ShaderBindChannel& c) {
        TransferSmall(stream, c.source);
        TransferSmall(stream, c.target);
    }, 2);
    stream.Int32(s.m_Channels.m_SourceMap);
    TransferVector(stream, s.m_KeywordIndices, [&](uint16_t& k) { stream.UInt16(k); }, 2);
    TransferSmall(stream, s.m_ShaderHardwareTier);
    TransferSmall(stream, s.m_GpuProgramType);
    // Tier and program type share one 4-byte word, so both go before the padding.
    stream.Align();
    TransferVector(stream, s.m_VectorParams, [&](VectorParameter& v) { StreamVectorParameter(stream, v); }, 16);
    TransferVector(stream, s.m_MatrixParams, [&](MatrixParameter& m) { StreamMatrixParameter(stream, m); }, 16);
    TransferVector(stream, s.m_TextureParams, [&](TextureParameter& t) { StreamTextureParameter(stream, t); }, 16);
    TransferVector(stream, s.m_BufferParams, [&](BufferBinding& b) { StreamBufferBinding(stream, b); }, 8);
    // 20 is a buffer with empty lists: name index, three counts and size.
    TransferVector(stream, s.m_ConstantBuffers, [&](ConstantBuffer& c) { StreamConstantBuffer(stream, c); }, 20);
    TransferVector(stream, s.m_ConstantBufferBindings, [&](BufferBinding& b) { StreamBufferBinding(stream, b); }, 8);
    TransferVector(stream, s.m_UAVParams, [&](UAVParameter& u) {
        stream.Int32(u.m_NameIndex);
        stream.Int32(u.m_Index);
        stream.Int32(u.m_OriginalIndex);
    }, 12);
    TransferVector(stream, s.m_Samplers, [&](SamplerParameter& p) {
        stream.UInt32(p.sampler);
        stream.Int32(p.bindPoint);
    }, 8);
    stream.Int32(s.m_ShaderRequirements);
}
}

void WriteSubProgramRecord(const SerializedSubProgram& subProgram, dynamic_array<uint8_t>& out)
{
    RecordWriter writer(out);
    // The visiting order is shared with the reader; the writer does not change the record.
    StreamSubProgram(writer, const_cast<SerializedSubProgram&>(subProgram));
}

// Each list is cleared before it is filled, so nothing from an earlier read is appended to. On
// failure the record is left partly filled and its contents mean nothing.
bool ReadSubProgramRecord(const uint8_t* bytes, size_t size, SerializedSubProgram& subProgram, size_t* consumed)
{
    RecordReader reader(bytes, size);
    StreamSubProgram(reader, subProgram);
    // Set before the failure check, so a refused record also reports how far the cursor got.
    if (consumed != nullptr)
        *consumed = reader.Position();
    if (reader.Failed())
    {
        ErrorString("Serialized sub-program data is truncated or has counts that do not fit");
        return false;
    }
    return true;
}
