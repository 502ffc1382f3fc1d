// The nearby-player list: its layout with no player and with three, one card per player
// heard both ways, pooled cards, the rebuild that comes once a frame however many changes
// the frame brings, the choice of a card, and the searching text's dots on game time.

#include "Game/LocalMultiplayer/Lobby/NearbyPlayerList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/LocalMultiplayer/Lobby/LobbyTestSupport.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace
{
using Game::LocalMultiplayer::LobbyPlayerInfo;
using Game::LocalMultiplayer::NearbyPlayerList;
using ScriptRuntime::Ref;

// RecordChoice is a plain function with no object to write to, so it reaches the running test's
// vector through this pointer. SetUp aims it at m_Chosen and TearDown clears it, so a choice may
// only be raised between the two.
std::vector<std::string>* s_Chosen = nullptr;
void RecordChoice(Ref<LobbyPlayerInfo> info)
{
    s_Chosen->push_back(System::String::Utf8Of(info->id));
}

class NearbyPlayerListTest : public Game::LocalMultiplayer::LobbyTest
{
protected:
    void SetUp() override
    {
        LobbyTest::SetUp();
        s_Chosen = &m_Chosen;
        Ref<NuvroEngine::GameObject> lobbyObject = Make("Lobby");
        // The object stays inactive while its component is added, so the listener is already in
        // place when the lobby is switched on. The list below is wired in the same order.
        lobbyObject->SetActive(false);
        Ref<Game::LocalMultiplayer::BattleLobby> lobby = lobbyObject->AddComponent<Game::LocalMultiplayer::BattleLobby>();
        lobby->listener = m_Listener;
        lobbyObject->SetActive(true);
        Ref<NuvroEngine::GameObject> object = Make("Nearby");
        object->SetActive(false);
        m_List = object->AddComponent<NearbyPlayerList>();
        m_List->scrollArea = Make("Scroll", object)->AddComponent<Sprite2DToolkit::ScrollAreaComponent>();
        m_List->scrollArea->m_VisibleLength = 150.0f;
        m_List->content = Make("Content", object)->transform();
        m_List->footer = Make("Footer", object);
        m_List->emptyPlaceholder = Make("Empty", object);
        m_List->searchingIndicator = Make("Searching", object);
        m_List->searchingLabel = Make("Searching label", object)->AddComponent<RichText::RecordingRichText>();
        m_List->add_PlayerChosen(NearbyPlayerList::ChosenEvent::Handler(&RecordChoice));
        object->SetActive(true);
    }
    void TearDown() override
    {
        m_List = nullptr;
        s_Chosen = nullptr;
        LobbyTest::TearDown();
    }
    // Gives each card as name@y in list order, such as Bea@-53.000000, so that one comparison
    // checks names, order and layout together. std::to_string prints six decimals.
    std::vector<std::string> Cards() const
    {
        std::vector<std::string> shown;
        for (int32_t i = 0; i < m_List->cards->Count(); ++i)
        {
            const Ref<Game::Map::LobbyPlayerCard>& card = (*m_List->cards)[i];
            std::string name = System::String::Utf8Of(card->nameText->text());
            // Takes out one opening and one closing tag, so the tests compare the bare name. A
            // label without the tags passes through as it is.
            for (const std::string tag : {"<noparse>", "</noparse>"})
                if (const size_t at = name.find(tag); at != std::string::npos)
                    name.erase(at, tag.size());
            // Adding 0.0f turns a negative zero into a plain zero; otherwise the top card could
            // print as -0.000000 and fail the text comparison.
            shown.push_back(name + "@" + std::to_string(card->transform()->localPosition().y + 0.0f));
        }
        return shown;
    }
    float FooterY() const { return m_List->footer->transform()->localPosition().y; }

    Ref<NearbyPlayerList> m_List;
    std::vector<std::string> m_Chosen;
};

TEST_F(NearbyPlayerListTest, NoPlayerShowsThePlaceholderAndTheListDoesNotScroll)
{
    m_List->Show();
    EXPECT_TRUE(m_List->emptyPlaceholder->activeSelf());
    EXPECT_FLOAT_EQ(-92.0f, FooterY());
    // The content is exactly as long as the visible length set in SetUp, which leaves nothing to
    // scroll.
    EXPECT_FLOAT_EQ(150.0f, m_List->scrollArea->ContentLength());
    EXPECT_EQ(0, m_List->cards->Count());
}

TEST_F(NearbyPlayerListTest, ThreePlayersFromBothSourcesStandInOneColumnEachOnce)
{
    // The same id comes with two different names, so the name on the card tells which source
    // supplied it.
    Ref<LobbyPlayerInfo> both = Player("B1", "Bea");
    HearOnNetwork(Player("A1", "Ann"));
    HearOnNetwork(both);
    HearOverBluetooth(Player("B1", "Bea again"));
    HearOverBluetooth(Player("C1", "Cy"));
    m_List->Show();
    EXPECT_FALSE(m_List->emptyPlaceholder->activeSelf());
    // Cards stand 53 units apart: 0, -53, -106. Network players come first in their own order,
    // then Cy, who is heard only over Bluetooth.
    EXPECT_EQ((std::vector<std::string>{"Ann@0.000000", "Bea@-53.000000", "Cy@-106.000000"}), Cards()) << "the one heard both ways stays at its network place";
    // The footer lies 51.5 units below the last card's position of -106. The content length of 204
    // now exceeds the visible 150.
    EXPECT_FLOAT_EQ(-157.5f, FooterY());
    EXPECT_FLOAT_EQ(204.0f, m_List->scrollArea->ContentLength());
    EXPECT_TRUE((*m_List->cards)[0]->readOnly) << "nearby cards cannot be dragged";

    // Timed out on the network but still heard over Bluetooth LE: listed from the link.
    m_Listener->get_Players()->RemoveAt(1);
    // Refresh is called directly, so this check needs neither a change event nor a frame. B1 now
    // comes from the second source, ahead of C1, and so keeps the middle place under its other
    // name.
    m_List->Refresh();
    EXPECT_EQ((std::vector<std::string>{"Ann@0.000000", "Bea again@-53.000000", "Cy@-106.000000"}), Cards());
}

TEST_F(NearbyPlayerListTest, CardsComeFromThePoolAndGoBackToIt)
{
    HearOnNetwork(Player("A1"));
    HearOnNetwork(Player("A2"));
    m_List->Show();
    // The addresses are kept to compare identity after the rebuild. Either card may get either
    // object, so the loop below searches both instead of matching by index.
    const std::vector<NuvroEngine::GameObject*> first{(*m_List->cards)[0]->gameObject().Get(), (*m_List->cards)[1]->gameObject().Get()};
    m_List->Refresh();
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_NE(first.end(), std::find(first.begin(), first.end(), (*m_List->cards)[i]->gameObject().Get())) << "the same two objects again";
    m_List->gameObject()->SetActive(false);
    EXPECT_EQ(0, m_List->cards->Count());
    EXPECT_FALSE(first[0]->activeSelf()) << "released to the pool";
}

TEST_F(NearbyPlayerListTest, AFloodOfChangesRebuildsOnceAtTheEndOfItsFrame)
{
    m_List->Show();
    // The count is read after Show, so a rebuild made by Show itself does not enter the
    // differences checked below.
    const int32_t before = m_List->rebuilds;
    // Each round raises one event from each source, 80 in all, and a single rebuild must answer
    // them.
    for (int i = 0; i < 40; ++i)
    {
        HearOnNetwork(Player("P" + std::to_string(i)));
        m_Listener->RaisePlayersChanged();
        m_Link->RaiseNearbyPlayersChanged();
    }
    EXPECT_EQ(before, m_List->rebuilds) << "nothing rebuilt while the frame runs";
    Frames(1);
    EXPECT_EQ(before + 1, m_List->rebuilds);
    // Forty players stay under kMaxNearbyPlayers, which is 64, so the cap plays no part in this
    // count.
    EXPECT_EQ(40, m_List->cards->Count());
    Frames(2);
    EXPECT_EQ(before + 1, m_List->rebuilds) << "no change, no rebuild";

    // A disabled list hears neither source.
    m_List->gameObject()->SetActive(false);
    m_Listener->RaisePlayersChanged();
    Frames(1);
    EXPECT_EQ(before + 1, m_List->rebuilds);
}

TEST_F(NearbyPlayerListTest, ChoosingACardReportsItsPlayerOnce)
{
    HearOnNetwork(Player("A1"));
    HearOnNetwork(Player("A2"));
    m_List->Show();
    (*m_List->cards)[1]->OnActionClicked();
    // Comparing the whole vector checks the count as well as the id: a second report of the same
    // click would fail here.
    EXPECT_EQ(std::vector<std::string>{"A2"}, m_Chosen);
    // A rebuilt list's cards report to it once each, never twice through a reused card.
    m_List->Refresh();
    (*m_List->cards)[0]->OnActionClicked();
    // A2 is left from the first click. A card that kept its old subscription through the rebuild
    // would add A1 twice.
    EXPECT_EQ((std::vector<std::string>{"A2", "A1"}), m_Chosen);
}

TEST_F(NearbyPlayerListTest, TheSearchingTextGrowsEveryHalfSecondOfGameTimeWhileItsIndicatorShows)
{
    auto text = [this] { return System::String::Utf8Of(m_List->searchingLabel->text()); };
    EXPECT_EQ("Searching", text());
    // Frames of an eighth of a second: four make the half second exactly.
    auto seconds = [this](int eighths) {
        // 0.125 has an exact binary form, so four frames add up to 0.5 with no rounding error.
        for (int i = 0; i < eighths; ++i)
            m_Loop.Frame(0.125);
    };
    // The first dot comes half a second after the list's first frame.
    int waited = 0;
    // The wait is counted instead of fixed, because the half second runs from the list's first
    // frame. The limit of eight ends the loop if the text never changes.
    for (; text() == "Searching" && waited < 8; ++waited)
        seconds(1);
    EXPECT_EQ("Searching.", text());
    // Five allows one frame to start the count and four eighths to fill the half second.
    EXPECT_LE(waited, 5);
    const char* expected[] = {"Searching..", "Searching...", "Searching"};
    for (const char* step : expected)
    {
        // Three frames make 0.375 seconds, so the text must not have moved yet; the fourth reaches
        // 0.5 and brings the next step. After three dots the text starts again with none.
        seconds(3);
        EXPECT_NE(step, text());
        seconds(1);
        EXPECT_EQ(step, text());
    }
    m_List->searchingIndicator->SetActive(false);
    // Eight frames are a full second, enough for two steps if the text were still running.
    seconds(8);
    EXPECT_EQ("Searching", text()) << "still while the indicator is hidden";
    m_List->searchingIndicator->SetActive(true);
    // Frames go on but game time does not advance. The scale is global, so it is set back to 1
    // before the test ends.
    NuvroEngine::Time::set_timeScale(0.0f);
    seconds(8);
    NuvroEngine::Time::set_timeScale(1.0f);
    EXPECT_EQ("Searching", text()) << "still while time stands";
}
} // namespace
