#pragma once
// Builds a long text in fixed-size chunks, so appending never moves what is already
// written; ToString joins the chunks once.

#include <cstddef>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class StringBuilder
{
public:
    explicit StringBuilder(MemLabelId label = kMemString, size_t chunkSize = 4096);
    ~StringBuilder();
    StringBuilder(const StringBuilder&) = delete;
    StringBuilder& operator=(const StringBuilder&) = delete;

    void Append(const char* text, size_t length);
    void Append(core::string_ref text) { Append(text.data(), text.size()); }
    StringBuilder& operator<<(core::string_ref text)
    {
        Append(text);
        return *this;
    }

    size_t GetLength() const;
    // One string with the builder's label holding all chunks in order.
    core::string ToString() const;

private:
    struct Chunk
    {
        char* memory;
        size_t capacity;
        size_t used;
    };

    dynamic_array<Chunk> m_Chunks;
    size_t m_ChunkSize;
    // Total length of all chunks before the last one.
    size_t m_LengthOfFullChunks = 0;
    MemLabelId m_Label;
};
