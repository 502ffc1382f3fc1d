// Feeds arbitrary text to the manifest's JSON reader: it must give a value, null or a
// format error, never a crash or unbounded recursion; what it reads must write again.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/BuildManifest/BuildManifestText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = [] {
        ScriptRuntime::InitializeDomain("Build manifest text fuzz");
        return true;
    }();
    (void)s_Ready;
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    try
    {
        ScriptRuntime::Ref<ScriptRuntime::Object> value = NuvroEngine::BuildManifestText::Parse(text);
        std::u16string written;
        NuvroEngine::BuildManifestText::Write(value.Get(), written);
    }
    catch (const ScriptRuntime::ScriptException&)
    {
    }
    ScriptRuntime::CollectGarbage();
    return 0;
}
