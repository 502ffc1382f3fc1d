#pragma once
// The last in-place writes to a source of packed values (GpuPropertyValues): write number
// r notes the start of the value it rewrites (its first element, or a texture's id) at
// written[r % kLength]. A packer that keeps what it packed, and saw the log at revision
// k, copies again only the values noted since while there are at most kLength of them,
// else every value; and every value at every pack while the log says it misses writes.

#include <cstdint>

struct GpuValuesChangeLog
{
    static constexpr uint32_t kLength = 8;

    // Writes noted so far.
    uint64_t revision = 0;
    const void* written[kLength] = {};
    // False while the source's values may be rewritten where no note is taken (a sheet
    // borrowing another's bytes). It changes only together with the source's values
    // stamp, so a packer reads it when it keeps an image for a stamp.
    bool notesEveryWrite = true;

    // Before or after the write, as long as it comes before the next pack.
    void Note(const void* value)
    {
        written[revision % kLength] = value;
        ++revision;
    }
};
