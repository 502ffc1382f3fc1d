// Feeds arbitrary text to the tag parser at every '<', as the layout passes will: each
// tag must be read or refused without reading or writing past the tag buffers. A tag
// whose name hashes like a font, sprite or style tag looks its asset up, so the process
// has a resource store that finds nothing, as a player without the package's assets.

#include <cstddef>
#include <cstdint>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace
{
void IgnoreTagFuzzLog(int32_t, ScriptRuntime::Object*, ScriptRuntime::Object*)
{
}

ScriptRuntime::Object* FindNoResource(ScriptRuntime::Object*, ScriptRuntime::Object*)
{
    return nullptr;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = [] {
        ScriptRuntime::InitializeDomain("Rich text tag parser fuzz");
        ScriptRuntime::AddInternalCall("NuvroEngine.DebugLogHandler::Internal_Log", &IgnoreTagFuzzLog);
        ScriptRuntime::AddInternalCall("NuvroEngine.Resources::Load", &FindNoResource);
        return true;
    }();
    (void)s_Ready;
    const int32_t count = static_cast<int32_t>(size / 2);
    {
        ScriptRuntime::Ref<RichText::RichTextBase> text = ScriptRuntime::New<RichText::RichTextBase>();
        text->m_fontSize = 36.0f;
        text->ResetTagLayoutState();
        ScriptRuntime::Ref<ScriptRuntime::Array<RichText::RichParsedChar>> buffer = ScriptRuntime::NewArray<RichText::RichParsedChar>(count + 1);
        for (int32_t i = 0; i < count; ++i)
            (*buffer)[i] = RichText::RichParsedChar{data[2 * i] | (data[2 * i + 1] << 8), i, 1};
        for (int32_t i = 0; i < count; ++i)
        {
            int32_t end = 0;
            if ((*buffer)[i].unicode == u'<' && text->ParseTag(*buffer, i + 1, end))
                i = end;
        }
    }
    ScriptRuntime::CollectGarbage();
    return 0;
}
