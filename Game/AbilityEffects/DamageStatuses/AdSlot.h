#pragma once
// Asks the ads manager, as it starts, to load an ad of its unit with its keywords into its
// parent object. A slot without a parent, or a game without an ads manager, loads nothing.

#include "Game/Core/Services/StartupAds.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::AbilityEffects
{
class AdSlot : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kLoadLogText = "Ad slot: loading an ad into ";

    void Start();

    ScriptRuntime::Ref<System::String> m_UnitId;
    ScriptRuntime::Ref<Game::Core::AdKeywordList> m_Keywords;
};
} // namespace Game::AbilityEffects
