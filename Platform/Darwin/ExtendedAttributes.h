#pragma once
// Extended attributes of files, with the device's calling convention (a position and
// options argument, both 0 here). Attributes live in Linux's "user." namespace, so
// "com.apple.MobileBackup" is stored as "user.com.apple.MobileBackup"; a file system
// without user attributes fails with ENOTSUP.

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace darwin
{
int setxattr(const char* path, const char* name, const void* value, size_t size, uint32_t position, int options);
int removexattr(const char* path, const char* name, int options);
// The value's length, or -1 (ENODATA when the file has no such attribute).
ssize_t getxattr(const char* path, const char* name, void* value, size_t size, uint32_t position, int options);
}
