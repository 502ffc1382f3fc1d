#pragma once
// The vertex channel bindings of a compiled program: which source channel of a mesh
// feeds which vertex input, and the mask of the source channels ever bound.
// Serialized as "m_Channels" (array of "ShaderBindChannel": "source", "target", SInt8
// each) followed by "m_SourceMap" (int).

#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

class ShaderErrors;

struct ShaderBindChannel
{
    int32_t source = 0;
    int32_t target = -1; // -1: no target

    bool operator==(const ShaderBindChannel& other) const { return source == other.source && target == other.target; }
};

struct ParserBindChannels
{
    dynamic_array<ShaderBindChannel> m_Channels{kMemShader};
    int32_t m_SourceMap = 0;

    // Bit 0 of validateFlags asks for the validity check; a refused pair is added to the
    // errors as "Invalid channel binding (%d to %d)" and changes nothing.
    void Bind(int source, int target, int validateFlags, ShaderErrors* errors);
    // Bit (source mod 32) of every stored binding that has a target.
    uint32_t ComputeSourceMask() const;
    // Converts bindings stored in the older channel numbering, in place.
    void UpgradeChannelNumbering();

    static bool IsValidBinding(int source, int target);
};
