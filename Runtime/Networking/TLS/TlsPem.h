#pragma once
// PEM blocks as the TLS layer reads them: "-----BEGIN <label>-----", a base64 body and
// "-----END <label>-----". Only the body between the markers is decoded; the label is
// kept for nothing but a look.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Networking/TLS/TlsInterface.h"

struct TlsPemBlock
{
    bool found = false;    // a BEGIN marker was there
    bool hasEnd = false;   // and an END marker after it
    char label[33] = {};   // at most the first 32 characters
    const char* body = nullptr;
    size_t bodyLength = 0;
    const char* next = nullptr; // where the search for the next block goes on
};

// The first block within the first `length` bytes.
TlsPemBlock FindTlsPemBlock(const char* text, size_t length);
// The block's bytes; false with the error raised (no block or an empty one: format;
// a body of 1 to 3 bytes: argument; a bad character: format).
bool DecodeTlsPemBlock(const TlsPemBlock& block, std::vector<uint8_t>& der, TlsErrorState* state);
