// Feeds arbitrary text to JsonUtility's FromJson into a script object, as a saved or
// downloaded document would: parse failures become exceptions, deep nesting parses
// without recursion, and the read makes no array longer than the text could hold.

#include <string>

#include "Modules/JSONSerialize/JsonUtility.h"
#include "Modules/JSONSerialize/ScriptJsonTransfer.h"
#include "Runtime/Nova/ScriptFieldFuzzRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using ScriptFieldFuzz::Record;
    static const bool s_Ready = [] {
        ScriptFieldFuzz::Setup();
        RegisterJsonTransferHandlers();
        return true;
    }();
    (void)s_Ready;
    const core::string text(reinterpret_cast<const char*>(data), size, kMemTempAlloc);
    auto record = ScriptRuntime::New<Record>();
    ScriptingExceptionPtr exception = nullptr;
    JsonUtility::FromJson(text, record.Get(), nullptr, &exception);
    if (ScriptFieldFuzz::CountElements(*record) > size)
        __builtin_trap();
    record = nullptr;
    ScriptRuntime::CollectGarbage();
    return 0;
}
