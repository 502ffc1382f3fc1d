#include "Game/Core/Localization/LocalizedString.h"

#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Core
{
namespace
{
std::string PlainText(const ScriptRuntime::Ref<System::String>& text)
{
    return text.Get() != nullptr ? text->ToUtf8() : std::string();
}
} // namespace

ScriptRuntime::Ref<System::String> LocalizedString::Resolve() const
{
    const std::string localizationKey = PlainText(key);
    if (!localizationKey.empty())
        return System::String::New(LocalizationService::GetText(localizationKey));
    return System::String::New(PlainText(text));
}

bool LocalizedString::IsEmpty() const
{
    return PlainText(key).empty() && PlainText(text).empty();
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::LocalizedString, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "LocalizedString")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("text", &Game::Core::LocalizedString::text);
    c.Field("key", &Game::Core::LocalizedString::key);
}
