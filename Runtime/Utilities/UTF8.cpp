#include "Runtime/Utilities/UTF8.h"

namespace
{
// Bytes in the sequence that the lead byte starts; 0 for bytes that cannot lead.
size_t SequenceLength(uint8_t lead)
{
    if (lead < 0x80)
        return 1;
    if (lead < 0xC2)
        return 0;  // continuation bytes, and the overlong leads C0 and C1
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    if (lead <= 0xF4)
        return 4;
    return 0;
}

bool IsLegalSequence(const uint8_t* p, size_t length)
{
    for (size_t i = 1; i < length; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return false;
    if (length < 3)
        return true;
    uint8_t second = p[1];
    switch (p[0])
    {
        case 0xE0: return second >= 0xA0;  // overlong three-byte form
        case 0xED: return second <= 0x9F;  // encoded surrogate
        case 0xF0: return second >= 0x90;  // overlong four-byte form
        case 0xF4: return second <= 0x8F;  // above U+10FFFF
        default: return true;
    }
}
}

bool ConvertUTF8ToUTF16(const char* text, size_t length, uint16_t* outUnits, size_t* outCount)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    const uint8_t* end = p + length;
    size_t count = 0;
    while (p < end)
    {
        size_t sequence = SequenceLength(*p);
        if (sequence == 0)
        {
            *outCount = 0;
            return false;
        }
        if (sequence > static_cast<size_t>(end - p))
            break;
        if (!IsLegalSequence(p, sequence))
        {
            *outCount = 0;
            return false;
        }
        uint32_t codePoint;
        switch (sequence)
        {
            case 1: codePoint = p[0]; break;
            case 2: codePoint = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu); break;
            case 3: codePoint = ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu); break;
            default:
                codePoint = ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
                break;
        }
        if (codePoint > 0xFFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            codePoint = 0xFFFD;
        outUnits[count++] = static_cast<uint16_t>(codePoint);
        p += sequence;
    }
    *outCount = count;
    return true;
}

bool ConvertUTF16ToUTF8(const uint16_t* units, size_t count, char* outText, size_t* outLength)
{
    uint8_t* out = reinterpret_cast<uint8_t*>(outText);
    size_t written = 0;
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t codePoint = units[i];
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
        {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            ++i;
        }
        if (codePoint < 0x80)
        {
            out[written++] = static_cast<uint8_t>(codePoint);
        }
        else if (codePoint < 0x800)
        {
            out[written++] = static_cast<uint8_t>(0xC0 | (codePoint >> 6));
            out[written++] = static_cast<uint8_t>(0x80 | (codePoint & 0x3F));
        }
        else if (codePoint < 0x10000)
        {
            out[written++] = static_cast<uint8_t>(0xE0 | (codePoint >> 12));
            out[written++] = static_cast<uint8_t>(0x80 | ((codePoint >> 6) & 0x3F));
            out[written++] = static_cast<uint8_t>(0x80 | (codePoint & 0x3F));
        }
        else
        {
            out[written++] = static_cast<uint8_t>(0xF0 | (codePoint >> 18));
            out[written++] = static_cast<uint8_t>(0x80 | ((codePoint >> 12) & 0x3F));
            out[written++] = static_cast<uint8_t>(0x80 | ((codePoint >> 6) & 0x3F));
            out[written++] = static_cast<uint8_t>(0x80 | (codePoint & 0x3F));
        }
    }
    *outLength = written;
    return true;
}
