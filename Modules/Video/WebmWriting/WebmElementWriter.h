#pragma once
// Writing WebM (Matroska) elements: the id's bytes, the body's size in eight bytes (so a
// size is known before its body is written), then the body. The content tool writes the
// game's movies with these, and the video tests their fixtures.

#include <cstdint>
#include <string>
#include <vector>

namespace WebmElementWriter
{
// The value's lowest `bytes` bytes, most significant first.
void PutBigEndian(std::vector<uint8_t>& out, uint64_t value, int bytes);
// An element size in eight bytes (the marker 0x01 and seven bytes of size).
void PutSize(std::vector<uint8_t>& out, uint64_t size);
void PutId(std::vector<uint8_t>& out, uint32_t id);
void PutElement(std::vector<uint8_t>& out, uint32_t id, const std::vector<uint8_t>& body);
// Unsigned and float values in eight bytes.
void PutUnsigned(std::vector<uint8_t>& out, uint32_t id, uint64_t value);
void PutFloat(std::vector<uint8_t>& out, uint32_t id, double value);
void PutString(std::vector<uint8_t>& out, uint32_t id, const std::string& value);
// The body of a simple block or block: the track number (one byte), the time from the
// cluster's, the flags, the frame.
std::vector<uint8_t> BlockBody(uint64_t track, int16_t timecode, uint8_t flags, const std::vector<uint8_t>& frame);
} // namespace WebmElementWriter
