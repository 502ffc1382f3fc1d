#pragma once
// Builds the per-instance property records the instancing tests lay out by hand.

#include <cstdint>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/InstancingLayout.h"
#include "Runtime/GfxDevice/TestGpuPropertyValues.h"

inline int Id(const char* name)
{
    return TestPropertyNames::Id(name);
}

inline InstancedProperty TestInstancedProperty(const char* name, int shape, int format, int components, int offset, int stride, int builtin = 255)
{
    InstancedProperty p;
    p.nameId = TestPropertyNames::Id(name);
    p.builtinIndex = uint8_t(builtin);
    p.shapeAndFormat = uint8_t(shape * 16 + format);
    p.componentCount = uint8_t(components);
    p.offset = uint16_t(offset);
    p.stride = uint16_t(stride);
    return p;
}

// Tests that run with and without job workers start them (when asked) and stop them again.
inline void StartTestJobWorkers(bool workers)
{
    if (workers)
        InitJobSystem();
}

inline void StopTestJobWorkers(bool workers)
{
    if (workers)
    {
        ShutdownJobSystem();
        CleanupJobSystem();
    }
}
