/*
 * Carries the localization service's requests to the engine's static calls and keeps no state
 * between them. Text crosses the border in both directions: UTF-8 strings become script strings
 * through New, and script strings come back through Utf8Of. Loaded or found objects pass the
 * engine's own existence test before a member is read, and a failed load becomes an empty optional
 * that the service handles. Culture questions go to ICU instead of the engine. The registration at
 * the end describes the settings class to the script runtime, which LoadSettings then loads by
 * type.
 */
#include "Game/Core/Localization/EngineLocalizationHost.h"

#include <unicode/uloc.h>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Localization/LocalizationSettings.h"
#include "Game/Core/Localization/LocalizedTexture.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

std::optional<LocalizationSettingsValues> EngineLocalizationHost::LoadSettings()
{
    Ref<LocalizationSettings> settings = NuvroEngine::Resources::Load<LocalizationSettings>(System::String::New(kSettingsPath));
    // The engine's conversion decides whether the asset exists, not the bare pointer. With nullopt
    // the service carries on with default values and an empty table list.
    if (!NuvroEngine::Object::op_Implicit(settings.Get()))
        return std::nullopt;
    LocalizationSettingsValues values;
    // A null table array leaves the list empty, which the service treats like a missing asset: it
    // logs an error and finds no languages.
    if (settings->Tables.Get() != nullptr)
        for (Ref<System::String>& table : *settings->Tables.Get())
            values.tables.push_back(System::String::Utf8Of(table));
    values.useSystemLanguage = settings->UseSystemLanguage;
    values.defaultLanguage = System::String::Utf8Of(settings->DefaultLanguage);
    return values;
}

std::optional<std::string> EngineLocalizationHost::LoadTableText(const std::string& languageCode, const std::string& table)
{
    // For the code EN_US and a table named Menu this gives Localization/EN_US_Menu.
    const std::string path = std::string(kTablePrefix) + languageCode + kTableSeparator + table;
    Ref<NuvroEngine::TextAsset> asset = NuvroEngine::Resources::Load<NuvroEngine::TextAsset>(System::String::New(path));
    // The service reads a missing table in two ways: while probing, the language is not offered;
    // while loading, that table stays empty and the load goes on.
    if (!NuvroEngine::Object::op_Implicit(asset.Get()))
        return std::nullopt;
    Ref<System::String> text = asset->text();
    return System::String::Utf8Of(text);
}

Ref<NuvroEngine::Object> EngineLocalizationHost::LoadResource(const std::string& path)
{
    return NuvroEngine::Resources::Load(System::String::New(path));
}

void EngineLocalizationHost::UnloadUnusedAssets()
{
    NuvroEngine::Resources::UnloadUnusedAssets();
}

std::string EngineLocalizationHost::StoredLanguage()
{
    Ref<System::String> stored = NuvroEngine::PlayerPrefs::GetString(System::String::New(LocalizationService::kLanguagePreferenceKey), System::String::New(""));
    return System::String::Utf8Of(stored);
}

void EngineLocalizationHost::StoreLanguage(const std::string& code)
{
    NuvroEngine::PlayerPrefs::SetString(System::String::New(LocalizationService::kLanguagePreferenceKey), System::String::New(code));
}

int32_t EngineLocalizationHost::SystemLanguage()
{
    // The service uses this number as an index into its own language map, so the engine's
    // enumeration order matters there.
    return static_cast<int32_t>(NuvroEngine::Application::systemLanguage());
}

std::string EngineLocalizationHost::CultureLanguageCode()
{
    char code[ULOC_LANG_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    // Takes only the language part of the default locale: tr_TR gives tr. The result is in lower
    // case, and the service upper-cases it before the lookup.
    uloc_getLanguage(uloc_getDefault(), code, ULOC_LANG_CAPACITY, &status);
    // A locale without a language yields an empty code and no error, so both cases are tested. The
    // returned constant tells DetectSystemLanguage to leave the culture out of its choice.
    if (U_FAILURE(status) || code[0] == '\0')
        return LocalizationService::kIgnoredCultureCode;
    return code;
}

std::string EngineLocalizationHost::CultureLocale()
{
    return uloc_getDefault();
}

void EngineLocalizationHost::Break()
{
    NuvroEngine::Debug::Break();
}

void EngineLocalizationHost::BroadcastToRoots(const std::string& message, std::optional<int32_t> argument)
{
    using NuvroEngine::GameObject;
    Ref<ScriptRuntime::Array<Ref<GameObject>>> objects = NuvroEngine::Object::FindObjectsOfType<GameObject>();
    if (objects.Get() == nullptr)
        return;
    Ref<System::String> name = System::String::New(message);
    for (Ref<GameObject>& object : *objects.Get())
    {
        // The existence test comes first because transform() may only be called on a live object.
        // Objects with a parent are skipped: the broadcast on their root reaches them, and sending
        // to them as well would deliver the message twice.
        if (!NuvroEngine::Object::op_Implicit(object.Get()) || object->transform()->parent().Get() != nullptr)
            continue;
        // Tests whether an argument is present, not its value, so an argument of 0 is still sent.
        if (argument)
        {
            // Box reads the value through a pointer, so it needs a named variable that lives
            // through the call.
            const int32_t value = *argument;
            Ref<ScriptRuntime::Object> boxed(ScriptRuntime::Box(ScriptRuntime::ClassOfValue<int32_t>(), &value));
            object->BroadcastMessage(name, boxed, NuvroEngine::SendMessageOptions::DontRequireReceiver);
        }
        else
            object->BroadcastMessage(name, NuvroEngine::SendMessageOptions::DontRequireReceiver);
    }
}

void EngineLocalizationHost::RefreshLocalizedTextures()
{
    Ref<ScriptRuntime::Array<Ref<LocalizedTexture>>> textures = NuvroEngine::Object::FindObjectsOfType<LocalizedTexture>();
    if (textures.Get() == nullptr)
        return;
    for (Ref<LocalizedTexture>& texture : *textures.Get())
        if (NuvroEngine::Object::op_Implicit(texture.Get()))
            texture->Refresh();
}

void EngineLocalizationHost::LogError(const std::string& message)
{
    NuvroEngine::Debug::LogError(System::String::New(message));
}

void EngineLocalizationHost::Log(const std::string& message)
{
    NuvroEngine::Debug::Log(System::String::New(message));
}
} // namespace Game::Core

// The quoted names are plain strings that the compiler does not compare with the members. Renaming
// a C++ member leaves its registered name as it was.
NUVRO_SCRIPT_CLASS(Game::Core::LocalizationSettings, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "LocalizationSettings")
{
    c.Field("Tables", &Game::Core::LocalizationSettings::Tables);
    c.Field("UseSystemLanguage", &Game::Core::LocalizationSettings::UseSystemLanguage);
    c.Field("DefaultLanguage", &Game::Core::LocalizationSettings::DefaultLanguage);
    c.Method("ctor", &Game::Core::LocalizationSettings::ctor);
}
