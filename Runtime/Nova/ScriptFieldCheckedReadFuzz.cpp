// Feeds arbitrary bytes to the checked read of a script instance's fields against the
// stored type tree of its own class, as a damaged file whose layout differs would: the
// first byte picks big-endian data. The read must stay inside the bytes and make no
// array longer than the bytes could fill.

#include "Runtime/Nova/ScriptFieldFuzzRecord.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using ScriptFieldFuzz::Record;
    static const bool s_Ready = ScriptFieldFuzz::Setup();
    (void)s_Ready;
    static TypeTree* s_Tree = [] {
        TypeTree* tree = new TypeTree();
        auto sample = ScriptRuntime::New<Record>();
        TypeTreeTransfer describe(*tree, 0);
        describe.BeginField("Base", "Record", nullptr, 0);
        TransferScriptInstance(kScriptTransferTypeTree, &describe, sample.Get(), ScriptRuntime::ClassOf<Record>(), nullptr);
        describe.EndField();
        return tree;
    }();
    if (size == 0)
        return 0;
    const int options = (data[0] & 1) != 0 ? kSwapEndianess : 0;
    dynamic_array<uint8_t> bytes(data + 1, data + size, kMemTempAlloc);
    auto record = ScriptRuntime::New<Record>();
    {
        MemoryCacheReader provider(bytes);
        CheckedReadTransfer transfer;
        transfer.Init(provider, s_Tree->Root(), 0, bytes.size(), options);
        transfer.BeginField("Base", "Record", nullptr, false);
        TransferScriptInstance(kScriptTransferCheckedRead, &transfer, record.Get(), ScriptRuntime::ClassOf<Record>(), nullptr);
        transfer.EndField();
        transfer.GetCachedReader().End();
    }
    if (ScriptFieldFuzz::CountElements(*record) > size)
        __builtin_trap();
    record = nullptr;
    ScriptRuntime::CollectGarbage();
    return 0;
}
