/*
 * Appends EBML elements to a byte vector, each as an id, a size and a body. The typed writers
 * build a body first and pass it to PutElement, so the size is known before it is written and
 * nested elements are made from the inside out.
 */
#include "Modules/Video/WebmWriting/WebmElementWriter.h"

#include <cstring>

namespace WebmElementWriter
{
void PutBigEndian(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutSize(std::vector<uint8_t>& out, uint64_t size)
{
    // The leading 0x01 announces an eight-byte size field with seven bytes of value, so sizes must
    // stay below 2^56. A size of 5 becomes 01 followed by six zero bytes and 05.
    out.push_back(0x01);
    PutBigEndian(out, size, 7);
}

void PutId(std::vector<uint8_t>& out, uint32_t id)
{
    // An id already contains its length marker and is written in its shortest form: 0xA3 takes one
    // byte, 0x4286 two.
    const int bytes = id > 0xFFFFFF ? 4 : id > 0xFFFF ? 3 : id > 0xFF ? 2 : 1;
    PutBigEndian(out, id, bytes);
}

void PutElement(std::vector<uint8_t>& out, uint32_t id, const std::vector<uint8_t>& body)
{
    PutId(out, id);
    PutSize(out, body.size());
    out.insert(out.end(), body.begin(), body.end());
}

void PutUnsigned(std::vector<uint8_t>& out, uint32_t id, uint64_t value)
{
    std::vector<uint8_t> body;
    PutBigEndian(body, value, 8);
    PutElement(out, id, body);
}

void PutFloat(std::vector<uint8_t>& out, uint32_t id, double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::vector<uint8_t> body;
    PutBigEndian(body, bits, 8);
    PutElement(out, id, body);
}

void PutString(std::vector<uint8_t>& out, uint32_t id, const std::string& value)
{
    PutElement(out, id, std::vector<uint8_t>(value.begin(), value.end()));
}

std::vector<uint8_t> BlockBody(uint64_t track, int16_t timecode, uint8_t flags, const std::vector<uint8_t>& frame)
{
    std::vector<uint8_t> body;
    // The top bit marks a one-byte track number, leaving seven bits for it: track 1 gives 0x81.
    body.push_back(static_cast<uint8_t>(0x80 | track));
    PutBigEndian(body, static_cast<uint16_t>(timecode), 2);
    body.push_back(flags);
    body.insert(body.end(), frame.begin(), frame.end());
    return body;
}
} // namespace WebmElementWriter
