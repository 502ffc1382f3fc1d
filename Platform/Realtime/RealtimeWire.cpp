/*
 * Turns message fields into frame bytes and back. A message's Fields method calls a Writer or a
 * Reader once per field, so each Writer overload here must produce exactly the layout that its
 * Reader counterpart consumes. All reads go through Take, which checks the bounds and makes a
 * failure permanent; callers therefore read on without testing each field, and Parse checks once
 * at the end.
 */
#include "Platform/Realtime/RealtimeWire.h"

#include <cstring>

namespace Realtime::Wire
{
namespace
{
// These values travel in the frame before each property value, so renumbering them breaks peers
// built with the old ones.
enum ValueType : uint8_t
{
    kInt = 1,
    kFloat = 2,
    kBool = 3,
    kText = 4,
    kBytes = 5,
};
} // namespace

// Relies on the enum's order: a new client kind must sit between Hello and SetStatus, or this
// bound must move with it.
bool IsClientKind(uint8_t kind)
{
    return kind >= static_cast<uint8_t>(Kind::Hello) && kind <= static_cast<uint8_t>(Kind::SetStatus);
}

bool IsServerKind(uint8_t kind)
{
    return kind >= static_cast<uint8_t>(Kind::Welcome) && kind <= static_cast<uint8_t>(Kind::StatusChanged);
}

// Lowest byte first, whatever the machine's own order: 0x0102 in two bytes goes out as 02, 01.
void Writer::Little(uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        m_Bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void Writer::operator()(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Little(bits, 4);
}

void Writer::operator()(const std::string& text, size_t limit)
{
    (void)limit;
    (*this)(static_cast<uint32_t>(text.size()));
    m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
}

void Writer::operator()(const Bytes& bytes, size_t limit)
{
    (void)limit;
    (*this)(static_cast<uint32_t>(bytes.size()));
    m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
}

void Writer::operator()(const std::vector<std::string>& texts, size_t countLimit, size_t textLimit)
{
    (void)countLimit;
    (*this)(static_cast<uint32_t>(texts.size()));
    for (const std::string& text : texts)
        (*this)(text, textLimit);
}

void Writer::operator()(const PropertyTable& table)
{
    (*this)(static_cast<uint32_t>(table.Count()));
    for (const PropertyTable::Entry& entry : table.Entries())
    {
        (*this)(entry.first, kMaxNameBytes);
        // The type byte goes first because the reader needs it to know how to read the value. The
        // last branch takes the remaining type, a byte run.
        std::visit(
            [this](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, int32_t>)
                    (*this)(uint8_t(kInt)), (*this)(value);
                else if constexpr (std::is_same_v<T, float>)
                    (*this)(uint8_t(kFloat)), (*this)(value);
                else if constexpr (std::is_same_v<T, bool>)
                    (*this)(uint8_t(kBool)), (*this)(value);
                else if constexpr (std::is_same_v<T, std::string>)
                    (*this)(uint8_t(kText)), (*this)(value, kMaxValueBytes);
                else
                    (*this)(uint8_t(kBytes)), (*this)(value, kMaxValueBytes);
            },
            entry.second);
    }
}

bool Reader::Take(size_t count, const uint8_t*& bytes)
{
    // Comparing with what remains, instead of adding count to the offset, cannot overflow. The
    // pointer handed out looks into the frame itself and is valid only as long as that buffer.
    if (m_Failed || count > Remaining())
    {
        Fail();
        return false;
    }
    bytes = m_Data + m_Offset;
    m_Offset += count;
    return true;
}

// With three bytes left, a four-byte read consumes none, fails the reader and gives zero.
uint32_t Reader::Little(int bytes)
{
    const uint8_t* data = nullptr;
    if (!Take(static_cast<size_t>(bytes), data))
        return 0;
    uint32_t value = 0;
    // Widened before the shift, as a byte would otherwise become a signed int and the top one
    // could reach its sign bit.
    for (int i = 0; i < bytes; ++i)
        value |= uint32_t(data[i]) << (8 * i);
    return value;
}

void Reader::operator()(uint8_t& value)
{
    value = static_cast<uint8_t>(Little(1));
}

// Only 0 and 1 are accepted, so a bool has a single encoding.
void Reader::operator()(bool& value)
{
    const uint32_t byte = Little(1);
    if (byte > 1)
        Fail();
    value = byte == 1;
}

// Goes through the unsigned 16-bit type to restore the sign: FE FF reads as 0xFFFE, which is -2.
void Reader::operator()(int16_t& value)
{
    value = static_cast<int16_t>(static_cast<uint16_t>(Little(2)));
}

void Reader::operator()(int32_t& value)
{
    value = static_cast<int32_t>(Little(4));
}

void Reader::operator()(uint32_t& value)
{
    value = Little(4);
}

void Reader::operator()(float& value)
{
    const uint32_t bits = Little(4);
    std::memcpy(&value, &bits, sizeof value);
}

// The length is checked against the limit before any byte is taken. On failure the text keeps its
// earlier content.
void Reader::operator()(std::string& text, size_t limit)
{
    uint32_t length = 0;
    (*this)(length);
    const uint8_t* bytes = nullptr;
    if (length > limit)
        return Fail();
    if (Take(length, bytes))
        text.assign(reinterpret_cast<const char*>(bytes), length);
}

void Reader::operator()(Bytes& out, size_t limit)
{
    uint32_t length = 0;
    (*this)(length);
    const uint8_t* bytes = nullptr;
    if (length > limit)
        return Fail();
    if (Take(length, bytes))
        out.assign(bytes, bytes + length);
}

void Reader::operator()(std::vector<std::string>& texts, size_t countLimit, size_t textLimit)
{
    uint32_t count = 0;
    (*this)(count);
    // Each text takes at least its four length bytes.
    if (count > countLimit || count > Remaining() / 4)
        return Fail();
    // Allocates only after the count has passed both checks, so a false count in a short frame
    // cannot ask for a huge list.
    texts.resize(count);
    for (std::string& text : texts)
        (*this)(text, textLimit);
}

void Reader::operator()(PropertyTable& table)
{
    uint32_t count = 0;
    (*this)(count);
    // An entry needs at least five bytes, four for the key's length and one for the type: with 12
    // bytes left, a count of 3 is refused.
    if (count > kMaxProperties || count > Remaining() / 5)
        return Fail();
    // Stops at the first failure. The entry that failed may already be in the table, but Parse
    // then drops the whole message.
    for (uint32_t i = 0; i < count && !m_Failed; ++i)
    {
        std::string key;
        (*this)(key, kMaxNameBytes);
        uint8_t type = 0;
        (*this)(type);
        switch (type)
        {
        case kInt:
        {
            int32_t value = 0;
            (*this)(value);
            table.Set(key, value);
            break;
        }
        case kFloat:
        {
            float value = 0;
            (*this)(value);
            table.Set(key, value);
            break;
        }
        case kBool:
        {
            bool value = false;
            (*this)(value);
            table.Set(key, value);
            break;
        }
        case kText:
        {
            std::string value;
            (*this)(value, kMaxValueBytes);
            table.Set(key, std::move(value));
            break;
        }
        case kBytes:
        {
            Bytes value;
            (*this)(value, kMaxValueBytes);
            table.Set(key, std::move(value));
            break;
        }
        // The size of an unknown type's value cannot be told, so there is no way to skip to the
        // next entry.
        default:
            Fail();
        }
    }
}
} // namespace Realtime::Wire
