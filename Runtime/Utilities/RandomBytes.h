#pragma once
// Bytes from the operating system's random device, for seeding generators.

#include <cstddef>

// Fills size bytes from "/dev/urandom" (or, failing that, "/dev/random" opened
// non-blocking). Returns whether exactly size bytes were read; on false the buffer
// may hold some or none of them and the caller uses a seed of its own.
bool ReadSystemRandomBytes(void* buffer, size_t size);

// Test support: the two device paths, so a test can point them at missing files.
void SetSystemRandomDevicePaths(const char* primary, const char* fallback);
void ResetSystemRandomDevicePaths();
