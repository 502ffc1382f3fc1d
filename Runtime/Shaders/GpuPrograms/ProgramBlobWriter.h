#pragma once
// Writes the binary forms the shader asset reads (SubProgramBlobEntry.h and the program
// blob of ShaderProgramBlob.h), for tools that pack shaders: a sub-program entry from its
// program type, keywords, code and vertex-channel bindings, and a program blob from its
// entries. Entries carry no parameter blocks or binding entries: devices that read a
// program's parameters from the linked program (OpenGL ES) need none.

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Utilities/CoreString.h"

struct SubProgramBlobEntrySource
{
    uint32_t programType = 0;
    std::vector<core::string> keywords;
    core::string code;
    // Bit n set when the program reads shader channel n.
    uint32_t sourceMap = 0;
    // (shader channel, vertex component) pairs.
    std::vector<std::pair<int32_t, int32_t>> bindings;
};

// The version the writer stamps on every entry: the newest form the reader knows.
uint32_t GetWrittenSubProgramBlobEntryVersion();

// Appends one entry.
void WriteSubProgramBlobEntry(const SubProgramBlobEntrySource& source, std::vector<uint8_t>& out);
// Word 0 the entry count, then (offset, length) per entry, then the entries in order.
std::vector<uint8_t> WriteProgramBlob(const std::vector<std::vector<uint8_t>>& entries);
