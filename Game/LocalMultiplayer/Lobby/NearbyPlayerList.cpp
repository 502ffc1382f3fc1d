/*
 * Turns the players heard by two sources into a laid-out column of pooled cards and passes a
 * card's choice on to the panel's own event. Enabling subscribes to both sources, whose handler
 * merely sets a flag; LateUpdate turns the flag into one Refresh. Refresh hands the old cards back
 * to the pool, merges the two player lists, then spawns, places and binds a card per player. The
 * handler added to a card there must be removed in ReleaseCards, since the pool reuses the card
 * objects. Disabling undoes it all, while a coroutine running beside this animates the searching
 * label.
 */
#include "Game/LocalMultiplayer/Lobby/NearbyPlayerList.h"

#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/LocalMultiplayer/BleBattleLink.h"
#include "Game/LocalMultiplayer/LanBattleDiscovery.h"
#include "Game/LocalMultiplayer/Lobby/BattleLobby.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::LocalMultiplayer
{
using Game::Map::LobbyPlayerCard;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// Looked up at each use instead of being stored, so a lobby or listener that was destroyed
// meanwhile is not touched: the engine's object test is also false for a destroyed object that is
// still referenced. The result is null when either is gone.
Ref<LanBattleDiscovery> LobbyListener()
{
    const Ref<BattleLobby> lobby = BattleLobby::Instance();
    return NuvroEngine::Object::op_Implicit(lobby.Get()) && NuvroEngine::Object::op_Implicit(lobby->listener.Get()) ? lobby->listener : nullptr;
}
} // namespace

void NearbyPlayerList::ctor()
{
    cardSpacing = 53.0f;
    footerHeight = 40.0f;
}

// Adds or removes the same handler on both sources, passing over one that does not exist at the
// moment. The handler is built anew in each call, so removal relies on handlers being equal by
// object and method. m_Listening records the last request, not whether a source was found.
void NearbyPlayerList::Listen(bool listen)
{
    const LanBattleDiscovery::PlainHandler changed(this, &NearbyPlayerList::OnPlayersChanged);
    if (const Ref<LanBattleDiscovery> listener = LobbyListener(); listener != nullptr)
        listen ? listener->add_PlayersChanged(changed) : listener->remove_PlayersChanged(changed);
    if (BleBattleLink* link = BleBattleLink::Instance(); link != nullptr)
        listen ? link->add_NearbyPlayersChanged(changed) : link->remove_NearbyPlayersChanged(changed);
    m_Listening = listen;
}

void NearbyPlayerList::OnEnable()
{
    Listen(true);
    // Started on each enable because OnDisable stops the panel's coroutines.
    StartCoroutine(AnimateSearching());
}

void NearbyPlayerList::OnDisable()
{
    StopAllCoroutines();
    if (m_Listening)
        Listen(false);
    // The cards go back to the pool, so the panel is empty when it is enabled again, until Show,
    // Refresh or a source's change rebuilds it.
    ReleaseCards();
    // A change still waiting is dropped, or the next enable would begin with a rebuild for old
    // news.
    rebuildPending = false;
}

void NearbyPlayerList::LateUpdate()
{
    if (!rebuildPending)
        return;
    // Cleared before the rebuild, so a change reported while Refresh runs keeps its flag and is
    // handled in the next frame.
    rebuildPending = false;
    Refresh();
}

// Builds at once without clearing rebuildPending, so a change reported earlier in the same frame
// still causes a second build in LateUpdate.
void NearbyPlayerList::Show()
{
    if (scrollArea != nullptr)
        scrollArea->gameObject()->SetActive(true);
    if (cards.Get() == nullptr)
        cards = ScriptRuntime::New<CardList>();
    Refresh();
}

// Empties the list from its end, taking each card out before it is released, so the list does not
// keep a card that the pool already owns. A card destroyed in the meantime is dropped without a
// release.
void NearbyPlayerList::ReleaseCards()
{
    if (cards.Get() == nullptr)
        return;
    const LobbyPlayerCard::InfoHandler chosen(this, &NearbyPlayerList::ForwardPlayerChosen);
    while (cards->Count() > 0)
    {
        const Ref<LobbyPlayerCard> card = (*cards)[cards->Count() - 1];
        cards->RemoveAt(cards->Count() - 1);
        if (!NuvroEngine::Object::op_Implicit(card.Get()))
            continue;
        // The pool will hand this object out again. With the old handler still attached, Refresh
        // would add a second one and a single tap would raise PlayerChosen twice.
        card->remove_Chosen(chosen);
        // Back in its pool at once, so the rebuild that follows spawns the same objects.
        Game::Core::ObjectPool::Release(card->gameObject(), true);
    }
}

Ref<NearbyPlayerList::PlayerList> NearbyPlayerList::CurrentPlayers() const
{
    Ref<PlayerList> players = ScriptRuntime::New<PlayerList>();
    if (const Ref<LanBattleDiscovery> listener = LobbyListener(); listener != nullptr && listener->get_Players().Get() != nullptr)
        for (int32_t i = 0; i < listener->get_Players()->Count(); ++i)
            players->Add((*listener->get_Players())[i]);
    // Marks where the network players end. Link players are compared with that first part alone:
    // with A and B from the network and B and C from the link, B is found among the first two and
    // the result is A, B, C.
    const int32_t heardOnNetwork = players->Count();
    if (BleBattleLink* link = BleBattleLink::Instance(); link != nullptr && link->get_NearbyPlayers().Get() != nullptr)
        for (int32_t i = 0; i < link->get_NearbyPlayers()->Count(); ++i)
        {
            const InfoRef& info = (*link->get_NearbyPlayers())[i];
            bool listed = false;
            for (int32_t j = 0; j < heardOnNetwork && !listed; ++j)
                listed = (*players)[j]->Equals(info.Get());
            if (!listed && info.Get() != nullptr)
                players->Add(info);
        }
    return players;
}

// Rebuilds everything from the current lists instead of applying differences, so it can be called
// at any time and twice in a row. A rebuild that finds nobody is counted in rebuilds too.
void NearbyPlayerList::Refresh()
{
    if (cards.Get() == nullptr)
        cards = ScriptRuntime::New<CardList>();
    ReleaseCards();
    ++rebuilds;
    const Ref<PlayerList> players = CurrentPlayers();
    if (players->Count() == 0)
    {
        if (emptyPlaceholder != nullptr)
            emptyPlaceholder->SetActive(true);
        if (footer != nullptr)
            footer->transform()->set_localPosition(Vector3{0.0f, kEmptyFooterY, 0.0f});
        // Content exactly as long as the visible part leaves nothing to scroll.
        if (scrollArea != nullptr)
            scrollArea->SetContentLength(scrollArea->VisibleLength());
        return;
    }
    if (emptyPlaceholder != nullptr)
        emptyPlaceholder->SetActive(false);
    const LobbyPlayerCard::InfoHandler chosen(this, &NearbyPlayerList::ForwardPlayerChosen);
    float lastY = 0.0f;
    for (int32_t j = 0; j < players->Count(); ++j)
    {
        const Ref<LobbyPlayerCard> card = Game::Core::ObjectPool::Spawn<LobbyPlayerCard>(System::String::New(kCardPath), Vector3{});
        if (card == nullptr)
            continue;
        card->transform()->SetParent(content, true);
        // Rows run downwards from zero: with the default spacing of 53 the first three cards stand
        // at 0, -53 and -106.
        lastY = -cardSpacing * static_cast<float>(j);
        card->transform()->set_localPosition(Vector3{0.0f, lastY, 0.0f});
        // Bound before the handler is added, so the card already has its player when a choice can
        // be forwarded.
        card->Bind((*players)[j], true);
        card->add_Chosen(chosen);
        cards->Add(card);
    }
    // From the last card's centre, down half a card, the gap and half the footer. Three cards with
    // the defaults give -106 - 26.5 - 20 - 5 = -157.5.
    if (footer != nullptr)
        footer->transform()->set_localPosition(Vector3{0.0f, lastY - cardSpacing * 0.5f - footerHeight * 0.5f - kFooterGap, 0.0f});
    // The same column measured from end to end: three cards, the footer and the gap take 159 + 40
    // + 5 = 204.
    if (scrollArea != nullptr)
        scrollArea->SetContentLength(cardSpacing * static_cast<float>(cards->Count()) + footerHeight + kFooterGap);
}

// Listeners subscribe once to the panel's event and need not follow the cards, which are exchanged
// at each rebuild.
void NearbyPlayerList::ForwardPlayerChosen(InfoRef info)
{
    PlayerChosen.Invoke(info);
}

// Runs one pass a frame without an end of its own; OnDisable stops it. The translated text is read
// once at the start, so a change of language shows after the next enable.
ScriptRuntime::IEnumerator NearbyPlayerList::AnimateSearching()
{
    const std::string base = Game::Core::LocalizationService::GetText(kSearchingKey);
    searchingTimer = kSearchingStep;
    if (searchingLabel != nullptr)
        searchingLabel->set_text(System::String::New(base));
    for (;;)
    {
        // While the indicator is hidden the timer stands still, and the text resumes where it
        // stopped.
        if (searchingIndicator != nullptr && searchingIndicator->activeSelf())
        {
            searchingTimer -= NuvroEngine::Time::deltaTime();
            if (searchingTimer <= 0.0f && searchingLabel != nullptr)
            {
                searchingTimer = kSearchingStep;
                std::string text = System::String::Utf8Of(searchingLabel->text()) + kSearchingSuffix;
                // The fourth dot is the signal to start over and is not shown: the text goes from
                // "Searching" through one, two and three dots and back, four steps or about two
                // seconds a round.
                if (text.find(kSearchingEndMarker) != std::string::npos)
                    text = base;
                searchingLabel->set_text(System::String::New(text));
            }
        }
        co_yield nullptr;
    }
}

// PlayerChosen is not among the fields registered below, so the references its handlers hold are
// reported to the visitor here.
void NearbyPlayerList::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<NearbyPlayerList*>(object)->PlayerChosen.VisitReferences(visitor);
}
} // namespace Game::LocalMultiplayer

NUVRO_SCRIPT_CLASS(Game::LocalMultiplayer::NearbyPlayerList, NuvroEngine::NovaBehaviour, "Game.LocalMultiplayer.dll", "Game.LocalMultiplayer", "NearbyPlayerList")
{
    using Game::LocalMultiplayer::NearbyPlayerList;
    // For state that the panel rebuilds while running; a saved scene or prefab has no use for it.
    constexpr int32_t kRuntimeOnly = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("searchingIndicator", &NearbyPlayerList::searchingIndicator);
    c.Field("searchingLabel", &NearbyPlayerList::searchingLabel);
    c.Field("emptyPlaceholder", &NearbyPlayerList::emptyPlaceholder);
    c.Field("footer", &NearbyPlayerList::footer);
    c.Field("scrollArea", &NearbyPlayerList::scrollArea);
    c.Field("content", &NearbyPlayerList::content);
    c.Field("cardSpacing", &NearbyPlayerList::cardSpacing);
    c.Field("footerHeight", &NearbyPlayerList::footerHeight);
    c.Field("cards", &NearbyPlayerList::cards, kRuntimeOnly);
    c.Field("searchingTimer", &NearbyPlayerList::searchingTimer, kRuntimeOnly);
    c.Field("rebuildPending", &NearbyPlayerList::rebuildPending, kRuntimeOnly);
    c.Field("rebuilds", &NearbyPlayerList::rebuilds, kRuntimeOnly);
    c.Traverse(&NearbyPlayerList::Traverse);
    c.Method("ctor", &NearbyPlayerList::ctor);
    // The engine finds its messages by these names, so OnEnable, OnDisable and LateUpdate must
    // keep their exact spelling.
    c.Method("OnEnable", &NearbyPlayerList::OnEnable);
    c.Method("OnDisable", &NearbyPlayerList::OnDisable);
    c.Method("LateUpdate", &NearbyPlayerList::LateUpdate);
    c.Method("Show", &NearbyPlayerList::Show);
    c.Method("Refresh", &NearbyPlayerList::Refresh);
    c.Method("ForwardPlayerChosen", &NearbyPlayerList::ForwardPlayerChosen);
    c.Method("OnPlayersChanged", &NearbyPlayerList::OnPlayersChanged);
    c.Method("AnimateSearching", &NearbyPlayerList::AnimateSearching);
}
