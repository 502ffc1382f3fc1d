/*
 * Chooses between a localization key and a plain text each time it is asked: a non-empty key is
 * looked up through LocalizationService, and otherwise the plain text is returned. Nothing is
 * cached, so a keyed string resolved after a language change gives the new language's text.
 */
#include "Game/Core/Localization/LocalizedString.h"

#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Core
{
ScriptRuntime::Ref<System::String> LocalizedString::Resolve() const
{
    const std::string localizationKey = System::String::Utf8Of(key);
    if (!localizationKey.empty())
        return System::String::New(LocalizationService::GetText(localizationKey));
    return System::String::New(System::String::Utf8Of(text));
}

bool LocalizedString::IsEmpty() const
{
    // Looks at the two fields only: a key counts as content even when its lookup would give an
    // empty text.
    return System::String::Utf8Of(key).empty() && System::String::Utf8Of(text).empty();
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::LocalizedString, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "LocalizedString")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("text", &Game::Core::LocalizedString::text);
    c.Field("key", &Game::Core::LocalizedString::key);
}
