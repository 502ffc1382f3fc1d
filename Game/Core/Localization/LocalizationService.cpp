#include "Game/Core/Localization/LocalizationService.h"

namespace Game::Core
{
namespace
{
ITextSource* s_LocalizationTextSource = nullptr;
}

std::string LocalizationService::GetText(const std::string& key, const std::string& table)
{
    return s_LocalizationTextSource != nullptr ? s_LocalizationTextSource->GetText(key, table) : std::string();
}

ScriptRuntime::Ref<System::String> LocalizationService::GetText(ScriptRuntime::Ref<System::String> key, ScriptRuntime::Ref<System::String> table)
{
    const std::string keyText = key.Get() != nullptr ? key->ToUtf8() : std::string();
    const std::string tableText = table.Get() != nullptr ? table->ToUtf8() : std::string();
    return System::String::New(GetText(keyText, tableText));
}

void LocalizationService::SetTextSource(ITextSource* source)
{
    s_LocalizationTextSource = source;
}

ITextSource* LocalizationService::TextSource()
{
    return s_LocalizationTextSource;
}
} // namespace Game::Core
