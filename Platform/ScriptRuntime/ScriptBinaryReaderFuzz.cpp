// Feeds arbitrary bytes to the binary formatter's reader with the test classes listed, as
// a damaged or crafted save would come. The read must give an object or a serialization
// error, never a crash, an out-of-range read or an allocation the bytes cannot account
// for; an object read must write again.

#include <cstddef>
#include <cstdint>
#include <span>

#include "Platform/ScriptRuntime/ScriptBinaryFormatter.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptSerializationTestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = [] {
        ScriptRuntime::InitializeDomain("Binary reader fuzz");
        return true;
    }();
    (void)s_Ready;
    static const ScriptRuntime::SerializableClassList s_Classes = SerializationTests::SerializationTestClasses();
    const ScriptRuntime::BinaryFormatter formatter(s_Classes, ScriptRuntime::LibraryMatch::kNameAlone);
    try
    {
        ScriptRuntime::Ref<ScriptRuntime::Object> read = formatter.Deserialize(std::span<const uint8_t>(data, size));
        if (read.Get() != nullptr && !ScriptRuntime::GetObjectClass(read.Get())->IsValueType())
            formatter.Serialize(read.Get());
    }
    catch (const ScriptRuntime::ScriptException&)
    {
    }
    if (SerializationTests::UnlistedNode::s_Made != 0)
        __builtin_trap();
    ScriptRuntime::CollectGarbage();
    return 0;
}
