// Reads core strings in their stream form from arbitrary bytes, one after another, as a
// serialized file holding several string fields would.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Utilities/CoreString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StreamReadTransfer reader(data, size);
    core::string text("initial contents of the string");
    while (!reader.HasFailed() && reader.GetRemaining() >= 4)
    {
        const size_t before = reader.GetRemaining();
        text.TransferStreamRead(reader);
        // A string never holds more than the stream had, and is always terminated.
        if (text.size() > before || text.c_str()[text.size()] != '\0')
            std::abort();
        reader.Align();
    }
    return 0;
}
