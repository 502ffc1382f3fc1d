#pragma once
// Test support: a text source over a table of (table, key) -> text that records every
// lookup; an unknown key gives the key itself between two '#' marks.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Game/Core/Localization/LocalizationService.h"

namespace Game::Core
{
class RecordingTextSource : public ITextSource
{
public:
    RecordingTextSource() { LocalizationService::SetTextSource(this); }
    ~RecordingTextSource() override
    {
        if (LocalizationService::TextSource() == this)
            LocalizationService::SetTextSource(nullptr);
    }

    void Add(const std::string& table, const std::string& key, const std::string& text) { m_Texts[{table, key}] = text; }
    std::string GetText(const std::string& key, const std::string& table) override
    {
        m_Lookups.emplace_back(table, key);
        auto found = m_Texts.find({table, key});
        return found != m_Texts.end() ? found->second : "#" + key + "#";
    }

    std::map<std::pair<std::string, std::string>, std::string> m_Texts;
    std::vector<std::pair<std::string, std::string>> m_Lookups;
};
} // namespace Game::Core
