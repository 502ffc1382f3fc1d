/*
 * Finds entries of the shared configuration by either of two numbers, by key or by name. The four
 * finders differ only in the test they hand to one scan, which returns the first match in list
 * order. Empty slots are skipped and no match gives null, but a missing list throws, so callers
 * that can lack one have to check first.
 */
#include "Game/App/SharedConfig.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

namespace
{
// A missing text matches nothing, not even an empty wanted string.
bool SameText(const Ref<System::String>& text, const std::string& wanted)
{
    return text.Get() != nullptr && text->ToUtf8() == wanted;
}

template<typename Match>
Ref<SharedConfigEntry> FirstConfigEntry(const ScriptList<Ref<SharedConfigEntry>>& entries, Match match)
{
    if (entries.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    for (Ref<SharedConfigEntry>& entry : *entries.Get())
        if (entry.Get() != nullptr && match(*entry))
            return entry;
    return nullptr;
}
} // namespace

Ref<SharedConfigEntry> SharedConfig::GetEntry(int32_t wanted)
{
    return FirstConfigEntry(entries, [wanted](const SharedConfigEntry& entry) { return entry.number == wanted; });
}

Ref<SharedConfigEntry> SharedConfig::FindByAltNumber(int32_t wanted)
{
    return FirstConfigEntry(entries, [wanted](const SharedConfigEntry& entry) { return entry.altNumber == wanted; });
}

Ref<SharedConfigEntry> SharedConfig::FindByKey(const std::string& wanted)
{
    // Capturing by reference is enough because the scan ends before this call returns.
    return FirstConfigEntry(entries, [&wanted](const SharedConfigEntry& entry) { return SameText(entry.key, wanted); });
}

Ref<SharedConfigEntry> SharedConfig::FindByName(const std::string& wanted)
{
    return FirstConfigEntry(entries, [&wanted](const SharedConfigEntry& entry) { return SameText(entry.name, wanted); });
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::SharedConfig, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "SharedConfig")
{
    using Game::Core::SharedConfig;
    // The quoted name is the one the field is looked up by.
    c.Field("entries", &SharedConfig::entries);
    c.Field("lastNumber", &SharedConfig::lastNumber);
    c.Method("ctor", &SharedConfig::ctor);
}
