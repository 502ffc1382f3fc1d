#pragma once
// Test support: the pieces of an asset's stored stream (native byte order) that the asset
// tests write by hand to patch or build a stream.

#include <cstdint>
#include <cstring>
#include <vector>

inline void AppendStreamInt(std::vector<uint8_t>& bytes, int32_t value)
{
    const size_t at = bytes.size();
    bytes.resize(at + 4);
    std::memcpy(bytes.data() + at, &value, 4);
}

// Its length, its bytes, then padding to the next four-byte boundary.
inline void AppendStreamString(std::vector<uint8_t>& bytes, const char* text)
{
    AppendStreamInt(bytes, int32_t(std::strlen(text)));
    bytes.insert(bytes.end(), text, text + std::strlen(text));
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}
