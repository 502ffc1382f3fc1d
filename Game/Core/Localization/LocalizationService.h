#pragma once
// The game's text lookup: display text by key and table. The texts come from the
// installed text source; without one every lookup gives the empty string.

#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Core
{
class ITextSource
{
public:
    virtual ~ITextSource() = default;
    virtual std::string GetText(const std::string& key, const std::string& table) = 0;
};

class LocalizationService
{
public:
    // The table of the game's fixed texts (battle phrases, common labels).
    static constexpr const char* kFixedTextTable = "Common";

    static ScriptRuntime::Ref<System::String> GetText(ScriptRuntime::Ref<System::String> key, ScriptRuntime::Ref<System::String> table);
    static std::string GetText(const std::string& key, const std::string& table);

    // The source stays owned by the caller; null removes it.
    static void SetTextSource(ITextSource* source);
    static ITextSource* TextSource();
};
} // namespace Game::Core
