#pragma once
// The lobby's panel of every player found nearby, heard over the local network (the
// lobby's listening discovery) or over Bluetooth LE (the link), as a column of pooled
// player cards in a scrollable area, with a searching text that grows a dot every half
// second of game time. Show builds the cards at once; a change of either source rebuilds
// them at the end of its frame, so a flood of new players rebuilds at most once a frame.
// A player heard both ways shows one card, at its place among the local network players.

#include <cstdint>

#include "Game/Core/Helpers/ScriptEvent.h"
#include "Game/LocalMultiplayer/LobbyPlayerInfo.h"
#include "Game/Map/Lobby/LobbyPlayerCard.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::LocalMultiplayer
{
class NearbyPlayerList : public NuvroEngine::NovaBehaviour
{
public:
    using InfoRef = ScriptRuntime::Ref<LobbyPlayerInfo>;
    using ChosenEvent = Game::Core::ScriptEvent<InfoRef>;
    using CardList = System::Collections::Generic::List<ScriptRuntime::Ref<Game::Map::LobbyPlayerCard>>;
    using PlayerList = System::Collections::Generic::List<InfoRef>;

    static constexpr const char* kCardPath = "Lobby/NearbyPlayerCard";
    static constexpr const char* kSearchingKey = "LOBBY_NEARBY_SEARCHING";
    static constexpr const char* kSearchingSuffix = ".";
    static constexpr const char* kSearchingEndMarker = "....";
    static constexpr float kSearchingStep = 0.5f;
    static constexpr float kEmptyFooterY = -92.0f;
    static constexpr float kFooterGap = 5.0f;

    void ctor();
    void OnEnable();
    void OnDisable();
    void LateUpdate();

    void Show();
    void Refresh();
    void ForwardPlayerChosen(InfoRef info);
    // A source's change: the cards are rebuilt at the end of the frame, once however many
    // changes the frame brings.
    void OnPlayersChanged() { rebuildPending = true; }
    ScriptRuntime::IEnumerator AnimateSearching();

    void add_PlayerChosen(const ChosenEvent::Handler& handler) { PlayerChosen.Add(handler); }
    void remove_PlayerChosen(const ChosenEvent::Handler& handler) { PlayerChosen.Remove(handler); }

    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    ChosenEvent PlayerChosen;
    ScriptRuntime::Ref<NuvroEngine::GameObject> searchingIndicator;
    ScriptRuntime::Ref<RichText::RichTextBase> searchingLabel;
    ScriptRuntime::Ref<NuvroEngine::GameObject> emptyPlaceholder;
    ScriptRuntime::Ref<NuvroEngine::GameObject> footer;
    ScriptRuntime::Ref<Sprite2DToolkit::ScrollAreaComponent> scrollArea;
    // The object under which the cards hang, moved by the scroll area.
    ScriptRuntime::Ref<NuvroEngine::Transform> content;
    float cardSpacing;
    float footerHeight;
    ScriptRuntime::Ref<CardList> cards;
    float searchingTimer;
    bool rebuildPending;
    // How many times the cards were built, for the lobby's own tests and measures.
    int32_t rebuilds;

private:
    void ReleaseCards();
    // The listener's players in their order, then the link's players not among them.
    ScriptRuntime::Ref<PlayerList> CurrentPlayers() const;
    void Listen(bool listen);

    bool m_Listening = false;
};
} // namespace Game::LocalMultiplayer
