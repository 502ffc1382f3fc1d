#pragma once
// Test support: a listener for the battle visuals' events that writes what it hears to
// its log, one line each: "event", the text of a text event, the id of a skin entry (or
// "none").

#include <string>
#include <vector>

#include "Game/Figures/FigureRecords.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Battle
{
class RecordingBattleEvents : public ScriptRuntime::Object
{
public:
    void OnEvent() { m_Log.push_back("event"); }
    void OnText(ScriptRuntime::Ref<System::String> text) { m_Log.push_back(text == nullptr ? std::string("null") : text->ToUtf8()); }
    void OnSkin(ScriptRuntime::Ref<Figures::SkinEntry> entry) { m_Log.push_back(entry == nullptr ? std::string("none") : std::to_string(entry->Id)); }

    std::vector<std::string> m_Log;
};
} // namespace Game::Battle
