// Feeds arbitrary bytes to the stream read of a script instance's fields, as a damaged
// scene or asset file would. The read must stay inside the bytes, make no array longer
// than the bytes could fill, and leave every field of its class.

#include "Runtime/Nova/ScriptFieldFuzzRecord.h"
#include "Runtime/Serialization/StreamTransfer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using ScriptFieldFuzz::Record;
    static const bool s_Ready = ScriptFieldFuzz::Setup();
    (void)s_Ready;
    auto record = ScriptRuntime::New<Record>();
    StreamReadTransfer transfer(data, size);
    TransferScriptInstance(kScriptTransferStreamRead, &transfer, record.Get(), ScriptRuntime::ClassOf<Record>(), nullptr);
    if (ScriptFieldFuzz::CountElements(*record) > size)
        __builtin_trap();
    record = nullptr;
    ScriptRuntime::CollectGarbage();
    return 0;
}
