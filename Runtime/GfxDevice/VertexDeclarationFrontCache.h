#pragma once
// Four most-recently-used declarations in front of a device's declaration cache, one
// such cache per caller category (0 to 3).

#include <cstdint>

#include "Runtime/GfxDevice/VertexDeclaration.h"

class GfxDevice;

class VertexDeclarationFrontCache
{
public:
    static constexpr int kEntryCount = 4;
    static constexpr uint8_t kEmpty = 255;

    VertexDeclarationFrontCache();
    // The declaration for the key, created through GfxDevice::GetVertexDeclaration on a miss.
    VertexDeclaration* Get(GfxDevice& device, const VertexChannelsInfo& key);
    void Clear();
    // Entry numbers, most recently used first; kEmpty marks an empty position.
    const uint8_t* GetOrder() const { return m_Order; }
    const VertexChannelsInfo& GetKey(int entry) const { return m_Keys[entry]; }

private:
    VertexDeclaration* m_Declarations[kEntryCount];
    VertexChannelsInfo m_Keys[kEntryCount];
    uint8_t m_Order[kEntryCount];
};
