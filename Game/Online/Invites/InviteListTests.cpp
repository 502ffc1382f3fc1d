// The invitation list over a recording session: rows for the invitations, then the
// pending friend requests, RowSpacing apart, with the marker and the content length; a
// press takes its row away at once, and presses during the wait and the slide do nothing;
// the slide ends with a rebuild, which also returns rows beyond the entries to the pool; a
// list switched off in the slide is not left busy; a nearby inviter no lobby knows shows
// the fallback name.

#include "Game/Online/Invites/InviteList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Online/TestOnlineSession.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Online::FriendRequest;
using Game::Online::InviteList;
using Game::Online::InviteRow;
using Game::Online::TestMatchSession;
using NuvroEngine::GameObject;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

class InviteListTest : public ScriptLoopTest
{
protected:
    static constexpr float kSpacing = -40.0f;
    static constexpr float kSlide = 0.3f;

    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterQuaternionInternalCalls();
        Game::Core::ObjectPool::ResetStatics();
        m_SessionHolder = std::make_unique<TestMatchSession>();
        Ref<GameObject> listObject = Made("list");
        listObject->SetActive(false);
        m_List = listObject->AddComponent<InviteList>();
        Ref<GameObject> content = Made("content");
        Ref<GameObject> rowObject = Made("row");
        rowObject->transform()->SetParent(content->transform(), false);
        rowObject->transform()->set_localPosition(Vector3{5, 100, 0});
        m_Template = rowObject->AddComponent<InviteRow>();
        m_Template->NameText = rowObject->AddComponent<RichText::RecordingRichText>();
        m_List->RowTemplate = m_Template;
        m_List->EmptyMarker = Made("empty")->transform();
        m_List->ScrollArea = Made("scroll")->AddComponent<Sprite2DToolkit::ScrollAreaComponent>();
        m_List->RowSpacing = kSpacing;
        m_List->RelayoutSeconds = kSlide;
        listObject->SetActive(true);
    }
    void TearDown() override
    {
        InviteRow::SetNearbyNameSource(nullptr);
        // Switched off while the runtime runs: the rows go back and a slide stops.
        m_List->gameObject()->SetActive(false);
        m_List = nullptr;
        m_Template = nullptr;
        m_Objects.clear();
        m_SessionHolder.reset();
        Game::Core::ObjectPool::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    Ref<GameObject> Made(const std::string& name)
    {
        Ref<GameObject> made = ScriptRuntime::New<GameObject>(System::String::New(name));
        m_Objects.push_back(made);
        return made;
    }
    void RunFor(double seconds)
    {
        for (double gone = 0; gone < seconds; gone += 0.05)
            m_Loop.Frame(0.05);
    }
    Ref<InviteRow> Row(int32_t index) const { return (*m_List->Rows)[index]; }
    std::string NameOn(int32_t index) const
    {
        auto* label = static_cast<RichText::RecordingRichText*>(Row(index)->NameText.Get());
        return label->text() != nullptr ? label->text()->ToUtf8() : std::string();
    }
    bool MarkerShown() const { return m_List->EmptyMarker->gameObject()->activeSelf(); }
    float ContentLength() const { return m_List->ScrollArea->Area().ContentLength(); }

    TestMatchSession& Session() { return *m_SessionHolder; }

    // Made once the runtime runs, since a session makes script strings.
    std::unique_ptr<TestMatchSession> m_SessionHolder;
    Ref<InviteList> m_List;
    Ref<InviteRow> m_Template;
    std::vector<Ref<GameObject>> m_Objects;
};

TEST_F(InviteListTest, InvitationsComeFirstThenOnlyTheWaitingRequestsEachRowSpacingApart)
{
    Session().invitations = {TestMatchSession::MakeInvitation("A"), TestMatchSession::MakeInvitation("B")};
    Session().friendRequests = {TestMatchSession::MakeFriendRequest("C", "Cleo", FriendRequest::kAccepted),
                                TestMatchSession::MakeFriendRequest("D", "Dana"),
                                TestMatchSession::MakeFriendRequest("E", "Emil", FriendRequest::kDeclined)};
    Session().friends = {TestMatchSession::MakeFriend("A", "Ann")};
    m_List->Refresh();

    ASSERT_EQ(3, m_List->Rows->Count());
    const struct
    {
        int32_t kind;
        const char* name;
    } expected[] = {{0, "Ann"}, {0, ""}, {1, "Dana"}};
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].kind, Row(i)->get_Kind());
        EXPECT_EQ(expected[i].name, NameOn(i));
        EXPECT_EQ((Vector3{5.0f, 100.0f + kSpacing * static_cast<float>(i), 0.0f}), Row(i)->transform()->localPosition());
        EXPECT_EQ(m_Template->transform()->parent().Get(), Row(i)->transform()->parent().Get());
    }
    EXPECT_EQ("InviteRow_1", Row(1)->gameObject()->name()->ToUtf8());
    EXPECT_EQ("RequestRow_2", Row(2)->gameObject()->name()->ToUtf8());
    EXPECT_FLOAT_EQ(120.0f, ContentLength());
    EXPECT_FALSE(MarkerShown());
    EXPECT_FALSE(m_Template->gameObject()->activeSelf());
}

TEST_F(InviteListTest, NothingToAnswerShowsTheMarkerAndNoContent)
{
    Session().friendRequests = {TestMatchSession::MakeFriendRequest("C", "Cleo", FriendRequest::kAccepted)};
    m_List->Refresh();
    EXPECT_EQ(0, m_List->Rows->Count());
    EXPECT_TRUE(MarkerShown());
    EXPECT_FLOAT_EQ(0.0f, ContentLength());
}

TEST_F(InviteListTest, APressTakesItsRowAtOnceAndPressesDuringTheWaitAndTheSlideDoNothing)
{
    Session().invitations = {TestMatchSession::MakeInvitation("A"), TestMatchSession::MakeInvitation("B")};
    Session().friendRequests = {TestMatchSession::MakeFriendRequest("D", "Dana")};
    m_List->Refresh();
    Ref<InviteRow> first = Row(0);
    first->OnAcceptPressed();
    EXPECT_EQ((std::vector<std::string>{"AcceptInvitation A"}), Session().answers);
    EXPECT_EQ(2, m_List->Rows->Count());
    EXPECT_TRUE(m_List->get_IsBusy());

    RunFor(0.1);
    Row(0)->OnDeclinePressed();
    RunFor(0.2);
    Row(1)->OnAcceptPressed();
    m_List->RefreshIfIdle();
    EXPECT_EQ(1u, Session().answers.size()) << "busy: presses are ignored";
    EXPECT_EQ(2, m_List->Rows->Count()) << "busy: no rebuild";

    RunFor(0.2 + 2 * kSlide + 0.1);
    EXPECT_FALSE(m_List->get_IsBusy());
    ASSERT_EQ(2, m_List->Rows->Count());
    EXPECT_EQ(1, Row(1)->get_Kind());
    EXPECT_EQ((Vector3{5.0f, 100.0f + kSpacing, 0.0f}), Row(1)->transform()->localPosition());

    Row(1)->OnDeclinePressed();
    EXPECT_EQ((std::vector<std::string>{"AcceptInvitation A", "DeclineFriendRequest D"}), Session().answers);
}

TEST_F(InviteListTest, ARebuildReturnsRowsBeyondTheEntriesAndASwitchOffInTheSlideLeavesTheListIdle)
{
    Session().invitations = {TestMatchSession::MakeInvitation("A"), TestMatchSession::MakeInvitation("B")};
    m_List->Refresh();
    Session().invitations.pop_back();
    m_List->Refresh();
    EXPECT_EQ(1, m_List->Rows->Count());

    Row(0)->OnDeclinePressed();
    ASSERT_TRUE(m_List->get_IsBusy());
    m_List->gameObject()->SetActive(false);
    EXPECT_FALSE(m_List->get_IsBusy());
    EXPECT_EQ(0, m_List->Rows->Count());
}

TEST_F(InviteListTest, ANearbyInviterNoLobbyKnowsShowsTheFallbackName)
{
    Ref<Game::Online::BattleInvitation> nearby = TestMatchSession::MakeInvitation("N1");
    nearby->FromNearbyPlayer = true;
    Session().invitations = {nearby};
    m_List->Refresh();
    EXPECT_EQ(InviteRow::kNearbyFallbackName, NameOn(0));

    InviteRow::SetNearbyNameSource([](const System::String& id) { return id.ToUtf8() == "N1" ? std::string("Nia") : std::string(); });
    m_List->Refresh();
    EXPECT_EQ("Nia", NameOn(0));
}
} // namespace
