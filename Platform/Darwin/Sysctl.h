#pragma once
// The system control values the engine reads on the device, by name:
//   "hw.machine"    the hardware model identifier (text, e.g. "iPhone10,3")
//   "hw.ncpu"       the processor count (int32)
//   "hw.memsize"    the physical memory in bytes (uint64)
//   "kern.boottime" the wall-clock time of the boot (timeval)
// Here the model comes from the device profile (SetMachineModel), the rest from Linux.

#include <cstddef>
#include <cstdint>
#include <string>

struct timeval;

namespace darwin
{
// The calling convention of sysctlbyname: with a null value only the length is
// answered; a buffer too small gives -1 with ENOMEM. Unknown names give -1 with ENOENT.
// Values cannot be written (-1 with EPERM).
int sysctlbyname(const char* name, void* oldValue, size_t* oldLength, const void* newValue, size_t newLength);

// The model "hw.machine" answers; "iPhone10,3" until a profile names another.
void SetMachineModel(const std::string& model);

// Wall-clock time (CLOCK_REALTIME) as seconds and microseconds.
int gettimeofday(timeval* now);
}
