#pragma once
// System.IO.Stream of the core library: the base of script streams. What a stream can
// do is answered by its overrides; the base reads and seeks nothing and raises
// System.NotSupportedException for the operations it cannot do.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace System::IO
{
enum SeekOrigin : int32_t
{
    kSeekBegin = 0,
    kSeekCurrent = 1,
    kSeekEnd = 2,
};

class Stream : public ScriptRuntime::Object
{
public:
    virtual bool CanRead() { return false; }
    virtual bool CanSeek() { return false; }
    virtual int32_t Read(ScriptRuntime::Ref<ScriptRuntime::Array<uint8_t>> buffer, int32_t offset, int32_t count);
    virtual int64_t Seek(int64_t offset, int32_t origin);
    virtual int64_t Length();
};
} // namespace System::IO
