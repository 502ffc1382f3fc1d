#pragma once
// Stand-in for CoreFoundation's random UUID creation (see README.md).

#include <cstddef>
#include <cstdint>

struct CFUUIDObject;
typedef CFUUIDObject* CFUUIDRef;

struct CFUUIDBytes
{
    uint8_t bytes[16];
};

// A new random (version 4) UUID; the allocator argument is ignored.
CFUUIDRef CFUUIDCreate(const void* allocator);
CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid);
void CFRelease(CFUUIDRef uuid);

// Test support: where the random bytes come from (null restores "/dev/urandom").
// The source returns false when it cannot deliver.
typedef bool (*CFUUIDRandomSource)(uint8_t* bytes, size_t count);
void CFUUIDSetRandomSource(CFUUIDRandomSource source);
