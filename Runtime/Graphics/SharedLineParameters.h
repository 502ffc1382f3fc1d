#pragma once
// The line parameters a line or trail renderer shares with the geometry jobs that still
// read them: a reference-counted record. A renderer holds one reference and each pending
// job another; whoever writes makes the record private first, so a job never sees its
// parameters change.

#include <atomic>
#include <cstdint>

#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Memory/MemoryLabels.h"

struct SharedLineParameters
{
    MemLabelId label;
    std::atomic<int32_t> refCount;
    LineParameters parameters;

    // Held once, under the label.
    static SharedLineParameters* Create(MemLabelId label);
    void Retain() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // Frees the record with its last reference.
    static void Release(SharedLineParameters* record);
};

// The record itself when it is held once; otherwise a copy held once (curve keys copied
// too), the caller's reference to the old record dropped.
SharedLineParameters* UnshareLineParameters(SharedLineParameters* parameters);

// The parameters behind a renderer's reference, made private to it for a write.
inline LineParameters& MakeLineParametersWritable(SharedLineParameters*& reference)
{
    reference = UnshareLineParameters(reference);
    return reference->parameters;
}
