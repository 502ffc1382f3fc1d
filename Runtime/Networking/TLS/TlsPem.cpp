/*
 * Finds PEM blocks in a text of known length and turns their base64 bodies into bytes.
 * FindTlsPemBlock only marks positions: apart from the copied label, the block it returns points
 * into the caller's text, which must outlive it. DecodeTlsPemBlock takes such a block and leaves
 * the base64 itself to mbedtls. Several blocks are walked by starting the next search at
 * block.next with the length that is left.
 */
#include "Runtime/Networking/TLS/TlsPem.h"

#include <mbedtls/base64.h>

#include <cstring>

namespace
{
const char kPemBegin[] = "-----BEGIN ";
const char kPemEnd[] = "-----END ";

// Compares bytes rather than strings, so the text needs no terminator and a zero byte in it does
// not stop the search.
const char* FindWithin(const char* text, size_t length, const char* pattern)
{
    const size_t patternLength = std::strlen(pattern);
    if (length < patternLength)
        return nullptr;
    for (size_t i = 0; i + patternLength <= length; ++i)
        if (std::memcmp(text + i, pattern, patternLength) == 0)
            return text + i;
    return nullptr;
}

bool IsPemBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The first error wins: a state that already holds one is left alone, and a null state is allowed.
// raw carries the mbedtls result, or 0 where no mbedtls call was involved.
void RaisePemError(TlsErrorState* state, uint32_t code, int64_t raw)
{
    if (state != nullptr && state->code == kTlsSuccess)
    {
        state->code = code;
        state->raw = raw;
    }
}
} // namespace

TlsPemBlock FindTlsPemBlock(const char* text, size_t length)
{
    TlsPemBlock block;
    block.next = text + length;
    const char* begin = FindWithin(text, length, kPemBegin);
    if (begin == nullptr)
        return block;
    block.found = true;
    const char* end = text + length;
    const char* cursor = begin + sizeof(kPemBegin) - 1;
    const char* label = cursor;
    while (cursor < end && *cursor != '-')
        ++cursor;
    const size_t labelLength = static_cast<size_t>(cursor - label);
    // The label array has 33 zeroed bytes, so a label cut at 32 still ends in a zero.
    std::memcpy(block.label, label, labelLength < 32 ? labelLength : 32);
    while (cursor < end && (*cursor == '-' || IsPemBlank(*cursor)))
        ++cursor;
    block.body = cursor;
    const char* endMarker = FindWithin(cursor, static_cast<size_t>(end - cursor), kPemEnd);
    if (endMarker == nullptr)
    {
        block.bodyLength = 0;
        block.next = end;
        return block;
    }
    block.hasEnd = true;
    block.bodyLength = static_cast<size_t>(endMarker - cursor);
    block.next = endMarker + sizeof(kPemEnd) - 1;
    return block;
}

bool DecodeTlsPemBlock(const TlsPemBlock& block, std::vector<uint8_t>& der, TlsErrorState* state)
{
    // Cleared up front, so der is empty after every failure.
    der.clear();
    if (!block.found || !block.hasEnd || block.bodyLength == 0)
    {
        RaisePemError(state, kTlsInvalidFormat, 0);
        return false;
    }
    // The body ends at its first zero byte.
    const void* zero = std::memchr(block.body, 0, block.bodyLength);
    const size_t bodyLength = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - block.body) : block.bodyLength;
    if (bodyLength != 0 && bodyLength <= 3)
    {
        RaisePemError(state, kTlsInvalidArgument, 0);
        return false;
    }
    const unsigned char* source = reinterpret_cast<const unsigned char*>(block.body);
    size_t needed = 0;
    // With no destination the call only measures: for "AAAA" it reports that the buffer is too
    // small and sets needed to 3.
    int decoded = mbedtls_base64_decode(nullptr, 0, &needed, source, bodyLength);
    if (decoded == MBEDTLS_ERR_BASE64_INVALID_CHARACTER)
    {
        RaisePemError(state, kTlsInvalidFormat, decoded);
        return false;
    }
    if (decoded != 0 && decoded != MBEDTLS_ERR_BASE64_BUFFER_TOO_SMALL)
    {
        RaisePemError(state, kTlsInternalError, decoded);
        return false;
    }
    der.resize(needed);
    size_t written = 0;
    decoded = mbedtls_base64_decode(der.data(), der.size(), &written, source, bodyLength);
    if (decoded != 0)
    {
        RaisePemError(state, decoded == MBEDTLS_ERR_BASE64_BUFFER_TOO_SMALL ? kTlsBufferTooSmall : kTlsInternalError, decoded);
        der.clear();
        return false;
    }
    der.resize(written);
    if (der.empty())
    {
        RaisePemError(state, kTlsInvalidFormat, 0);
        return false;
    }
    return true;
}
