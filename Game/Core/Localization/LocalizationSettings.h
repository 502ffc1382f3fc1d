#pragma once
// The localization settings asset: the names of the text tables (the first is the
// default table and the one whose presence makes a language available), whether the
// device's language is followed, and the default language's code.

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Core
{
class LocalizationSettings : public NuvroEngine::ScriptableObject
{
public:
    static constexpr const char* kDefaultLanguage = "EN";

    void ctor()
    {
        UseSystemLanguage = true;
        DefaultLanguage = System::String::New(kDefaultLanguage);
    }

    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<System::String>>> Tables;
    bool UseSystemLanguage;
    ScriptRuntime::Ref<System::String> DefaultLanguage;
};
} // namespace Game::Core
