// Feeds arbitrary bytes to the checked read of a script instance's fields against the
// stored type tree of its own class, as a damaged file whose layout differs would: the
// first byte picks big-endian data. The read must stay inside the bytes and make no
// array longer than the bytes could fill.

#include <cstddef>
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/Nova/ScriptTransferHandlers.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace CheckedFieldReadFuzz
{
constexpr const char* kImage = "Assembly-CheckedFieldFuzz.dll";

class Item : public ScriptRuntime::Object
{
public:
    int32_t m_Count;
    ScriptRuntime::Ref<System::String> m_Name;
};
struct Span
{
    int16_t m_Low;
    int64_t m_High;
};
class Record : public ScriptRuntime::Object
{
public:
    bool m_Flag;
    double m_Ratio;
    ScriptRuntime::Ref<System::String> m_Text;
    ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> m_Numbers;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<System::String>>> m_Texts;
    ScriptRuntime::Ref<System::Collections::Generic::List<float>> m_Values;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<Item>>> m_Items;
    ScriptRuntime::Ref<ScriptRuntime::Array<Span>> m_Spans;
    Span m_Span;
};
} // namespace CheckedFieldReadFuzz

NUVRO_SCRIPT_CLASS(CheckedFieldReadFuzz::Item, ScriptRuntime::Object, CheckedFieldReadFuzz::kImage, "Fuzz", "Item")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Count", &CheckedFieldReadFuzz::Item::m_Count);
    c.Field("m_Name", &CheckedFieldReadFuzz::Item::m_Name);
}
NUVRO_SCRIPT_STRUCT(CheckedFieldReadFuzz::Span, CheckedFieldReadFuzz::kImage, "Fuzz", "Span")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Low", &CheckedFieldReadFuzz::Span::m_Low);
    c.Field("m_High", &CheckedFieldReadFuzz::Span::m_High);
}
NUVRO_SCRIPT_CLASS(CheckedFieldReadFuzz::Record, ScriptRuntime::Object, CheckedFieldReadFuzz::kImage, "Fuzz", "Record")
{
    using CheckedFieldReadFuzz::Record;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Flag", &Record::m_Flag);
    c.Field("m_Ratio", &Record::m_Ratio);
    c.Field("m_Text", &Record::m_Text);
    c.Field("m_Numbers", &Record::m_Numbers);
    c.Field("m_Texts", &Record::m_Texts);
    c.Field("m_Values", &Record::m_Values);
    c.Field("m_Items", &Record::m_Items);
    c.Field("m_Spans", &Record::m_Spans);
    c.Field("m_Span", &Record::m_Span);
}

namespace
{
bool Silence(LogType, const char*, va_list)
{
    return false;
}

bool Setup()
{
    SetConsolePrintHook(&Silence);
    InitializeObjectModel();
    RegisterCoreClasses();
    RegisterNovaManagerClass();
    GetTypeRegistry()->AssignRuntimeTypeIndices();
    ManagerSlots::Resolve();
    Scripting::InstallRuntimeHooks();
    ScriptRuntime::InitializeDomain("Checked Field Fuzz");
    NovaManager* manager = NewObject<NovaManager>();
    dynamic_array<core::string> names(kMemTempAlloc);
    names.push_back(core::string(CheckedFieldReadFuzz::kImage, kMemString));
    dynamic_array<int32_t> types(kMemTempAlloc);
    types.push_back(0);
    manager->SetAssemblies(names, types);
    manager->OpenAssemblies();
    manager->InitializeScriptClasses();
    RegisterScriptTransferHandlers();
    return true;
}

size_t Length(ScriptingArrayPtr array)
{
    return static_cast<size_t>(Scripting::GetArrayLength(array));
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = Setup();
    (void)s_Ready;
    static TypeTree* s_Tree = [] {
        TypeTree* tree = new TypeTree();
        auto sample = ScriptRuntime::New<CheckedFieldReadFuzz::Record>();
        TypeTreeTransfer describe(*tree, 0);
        describe.BeginField("Base", "Record", nullptr, 0);
        TransferScriptInstance(kScriptTransferTypeTree, &describe, sample.Get(), ScriptRuntime::ClassOf<CheckedFieldReadFuzz::Record>(), nullptr);
        describe.EndField();
        return tree;
    }();
    if (size == 0)
        return 0;
    const int options = (data[0] & 1) != 0 ? kSwapEndianess : 0;
    dynamic_array<uint8_t> bytes(data + 1, data + size, kMemTempAlloc);
    auto record = ScriptRuntime::New<CheckedFieldReadFuzz::Record>();
    {
        MemoryCacheReader provider(bytes);
        CheckedReadTransfer transfer;
        transfer.Init(provider, s_Tree->Root(), 0, bytes.size(), options);
        transfer.BeginField("Base", "Record", nullptr, false);
        TransferScriptInstance(kScriptTransferCheckedRead, &transfer, record.Get(), ScriptRuntime::ClassOf<CheckedFieldReadFuzz::Record>(), nullptr);
        transfer.EndField();
        transfer.GetCachedReader().End();
    }
    const size_t elements = Length(record->m_Numbers.Get()) + Length(record->m_Texts.Get()) + Length(record->m_Items.Get()) + Length(record->m_Spans.Get()) +
                            (record->m_Values.Get() != nullptr ? static_cast<size_t>(record->m_Values->Count()) : 0);
    if (elements > size)
        __builtin_trap();
    record = nullptr;
    ScriptRuntime::CollectGarbage();
    return 0;
}
