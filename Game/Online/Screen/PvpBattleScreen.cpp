/*
 * Keeps the current preparation screen and the set-up of its battle in file statics, and ties the
 * screen's outside hooks to its life. The set-up can be stored before a screen exists; Awake then
 * makes the new screen the current one and OnDestroy gives the place up. OnEnable and OnDisable
 * form a pair around the back button, the multi-touch switch and the invite handler. Functions
 * that use the statics first drop what an earlier run of the script runtime left, and the tables
 * at the end register the members for scripts.
 */
#include "Game/Online/Screen/PvpBattleScreen.h"

#include "Game/Online/OnlineSession.h"
#include "Game/Online/RoomCountdown.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Input.h"

namespace Game::Online
{
using Game::Battle::BattleSetup;
using ScriptRuntime::Ref;

namespace
{
// The screen is held without a count, as the engine holds the behaviour: it clears
// itself when it goes. The set-up is held by a count of its own. Both are forgotten when
// the script runtime restarts.
PvpBattleScreen* s_PvpScreen = nullptr;
// A plain pointer that owns one count: SetSetup takes it with Detach and gives it back with Adopt.
// Other code must not overwrite it while the run lasts, or that count is lost.
BattleSetup* s_PreparedSetup = nullptr;
// The run that both pointers belong to.
uint64_t s_PvpScreenGeneration = 0;

void ForgetScreenStaticsOfAnotherRun()
{
    if (s_PvpScreenGeneration == ScriptRuntime::RuntimeGeneration())
        return;
    s_PvpScreen = nullptr;
    // The count is not given back here: the object belongs to a run that has ended, so the pointer
    // must not be followed.
    s_PreparedSetup = nullptr;
    s_PvpScreenGeneration = ScriptRuntime::RuntimeGeneration();
}
} // namespace

Ref<PvpBattleScreen> PvpBattleScreen::Instance()
{
    ForgetScreenStaticsOfAnotherRun();
    return Ref<PvpBattleScreen>(s_PvpScreen);
}

Ref<BattleSetup> PvpBattleScreen::Setup()
{
    ForgetScreenStaticsOfAnotherRun();
    // This constructor takes a count for the caller, unlike Adopt, so the one held by the static
    // stays untouched.
    return Ref<BattleSetup>(s_PreparedSetup);
}

void PvpBattleScreen::SetSetup(Ref<BattleSetup> setup)
{
    ForgetScreenStaticsOfAnotherRun();
    // The static already holds a count on this object; the count that came with the argument goes
    // when the argument does.
    if (s_PreparedSetup == setup.Get())
        return;
    // Adopt wraps the old count in a temporary, which releases it at the end of the statement.
    // Detach then moves the argument's count into the static without raising it. With A stored and
    // B passed in, A loses one count and B's changes hands; with null passed in, the slot just
    // ends up empty.
    if (s_PreparedSetup != nullptr)
        Ref<BattleSetup>::Adopt(s_PreparedSetup);
    s_PreparedSetup = setup.Detach();
}

void PvpBattleScreen::ResetStatics()
{
    ForgetScreenStaticsOfAnotherRun();
    // The countdown's handlers hold screens of the run being reset.
    RoomCountdown::ResetStatics();
    s_PvpScreen = nullptr;
    // Goes through SetSetup so that the count is given back while the run is still alive, which a
    // plain assignment of null would not do.
    SetSetup(nullptr);
}

void PvpBattleScreen::Awake()
{
    ForgetScreenStaticsOfAnotherRun();
    // The latest screen to wake takes the place, even while an earlier one still exists; OnDestroy
    // allows for that.
    s_PvpScreen = this;
    if (NuvroEngine::Object::op_Implicit(BackButton.Get()))
        BackButton->gameObject()->SetActive(false);
    // The panel is tested before its indicator, since either reference may be unset.
    if (NuvroEngine::Object::op_Implicit(TeamPanel.Get()) && NuvroEngine::Object::op_Implicit(TeamPanel->OpponentReadyIndicator.Get()))
        TeamPanel->OpponentReadyIndicator->SetActive(false);
    if (NuvroEngine::Object::op_Implicit(CountdownLabel.Get()))
        CountdownLabel->set_text(System::String::New(""));
    if (NuvroEngine::Object::op_Implicit(Header.Get()))
        Header->gameObject()->SetActive(true);
}

void PvpBattleScreen::OnEnable()
{
    // A set m_BackButton also marks the hook as in place, so the click handler is not added twice.
    if (NuvroEngine::Object::op_Implicit(BackButton.Get()) && m_BackButton == nullptr)
    {
        // Unhooked when the screen is switched off, so the handler holds it without a count.
        Sprite2D::UIItem& button = BackButton->Item();
        m_BackButtonHook = button.OnClick.Add([this] { OnBackPressed(); });
        // The button can go before the screen does. The token lets OnDisable find that out before
        // it follows the raw pointer.
        m_BackButtonAlive = button.AliveToken();
        m_BackButton = &button;
    }
    NuvroEngine::Input::set_multiTouchEnabled(false);
    // The flag prevents a second handler. Without a current session nothing is added and the flag
    // stays down, so a later enable tries again.
    if (MatchSession* session = MatchSession::Current(); session != nullptr && !m_ListensToInvites)
    {
        // Unlike the button's handler, this one is built from a counted reference, so it can keep
        // the screen alive until OnDisable removes it.
        session->InviteAccepted().Add(ScriptRuntime::InterlockedEvent<>::Handler(Ref<PvpBattleScreen>(this), &PvpBattleScreen::OnInviteAccepted));
        m_ListensToInvites = true;
    }
}

void PvpBattleScreen::OnDisable()
{
    if (m_BackButton != nullptr && *m_BackButtonAlive)
        m_BackButton->OnClick.Remove(m_BackButtonHook);
    m_BackButton = nullptr;
    // Sets true outright, whatever the value was before OnEnable switched it off.
    NuvroEngine::Input::set_multiTouchEnabled(true);
    if (MatchSession* session = MatchSession::Current(); session != nullptr && m_ListensToInvites)
        session->InviteAccepted().Remove(ScriptRuntime::InterlockedEvent<>::Handler(Ref<PvpBattleScreen>(this), &PvpBattleScreen::OnInviteAccepted));
    // Cleared even when the session is already gone, so the next enable listens to whichever
    // session is current then.
    m_ListensToInvites = false;
}

// Registered below as the script constructor, so a panel starts with a card list of its own and
// not with null.
void PvpTeamPanel::ctor()
{
    OpponentCards = ScriptRuntime::New<OpponentCardList>();
}

void PvpBattleScreen::OnDestroy()
{
    ForgetScreenStaticsOfAnotherRun();
    // A newer screen may have taken the place already. If A wakes, then B, the pointer is B's, and
    // destroying A must leave it alone.
    if (s_PvpScreen == this)
        s_PvpScreen = nullptr;
    StopListening();
}

void PvpBattleScreen::ShowHighlight(bool shown)
{
    if (NuvroEngine::Object::op_Implicit(Highlight.Get()))
        Highlight->SetActive(shown);
}
} // namespace Game::Online

namespace
{
// The three events are C++ members with no Field entry in the table, so the references their
// handlers hold are reported to the runtime's visitor here. An event added to the screen needs a
// line here too.
void TraversePvpBattleScreen(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* screen = static_cast<Game::Online::PvpBattleScreen*>(object);
    screen->Changed.VisitReferences(visitor);
    screen->ChangedWith.VisitReferences(visitor);
    screen->IntroFinished.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Online::PvpTeamPanel, NuvroEngine::NovaBehaviour, "Game.Online.dll", "Game.Online", "PvpTeamPanel")
{
    using Game::Online::PvpTeamPanel;
    c.Field("ActionButton", &PvpTeamPanel::ActionButton);
    c.Field("Picker", &PvpTeamPanel::Picker);
    c.Field("Stage", &PvpTeamPanel::Stage);
    c.Field("OpponentReadyIndicator", &PvpTeamPanel::OpponentReadyIndicator);
    c.Field("WaitingIndicator", &PvpTeamPanel::WaitingIndicator);
    c.Field("OpponentCards", &PvpTeamPanel::OpponentCards);
    c.Field("LeftPortraitAnchor", &PvpTeamPanel::LeftPortraitAnchor);
    c.Field("RightPortraitAnchor", &PvpTeamPanel::RightPortraitAnchor);
    c.Field("OpponentLabel", &PvpTeamPanel::OpponentLabel);
    c.Field("FightButtonBody", &PvpTeamPanel::FightButtonBody);
    c.Field("TitleLabel", &PvpTeamPanel::TitleLabel);
    c.Field("OnlineOnlyObject", &PvpTeamPanel::OnlineOnlyObject);
    c.Method("ctor", &PvpTeamPanel::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Online::PvpBattleScreen, NuvroEngine::NovaBehaviour, "Game.Online.dll", "Game.Online", "PvpBattleScreen")
{
    using Game::Online::PvpBattleScreen;
    // Adds the events' references to what the runtime learns from the fields listed below.
    c.Traverse(&TraversePvpBattleScreen);
    c.Field("BackButton", &PvpBattleScreen::BackButton);
    c.Field("OpponentNameLabel", &PvpBattleScreen::OpponentNameLabel);
    c.Field("SelectionHint", &PvpBattleScreen::SelectionHint);
    c.Field("Highlight", &PvpBattleScreen::Highlight);
    c.Method("ShowHighlight", &PvpBattleScreen::ShowHighlight);
    c.Field("Music", &PvpBattleScreen::Music);
    c.Field("IntroClip", &PvpBattleScreen::IntroClip);
    c.Field("FightLabel", &PvpBattleScreen::FightLabel);
    c.Field("FightBackdrop", &PvpBattleScreen::FightBackdrop);
    c.Field("VersusCamera", &PvpBattleScreen::VersusCamera);
    c.Field("SpecialBattleBanner", &PvpBattleScreen::SpecialBattleBanner);
    c.Field("ModelFadeDelay", &PvpBattleScreen::ModelFadeDelay);
    c.Field("ModelFadeDuration", &PvpBattleScreen::ModelFadeDuration);
    c.Field("ModelFadeEase", &PvpBattleScreen::ModelFadeEase);
    c.Field("Picker", &PvpBattleScreen::Picker);
    c.Field("InputBehaviour", &PvpBattleScreen::InputBehaviour);
    c.Field("TintedSprite", &PvpBattleScreen::TintedSprite);
    c.Field("ItemPicker", &PvpBattleScreen::ItemPicker);
    c.Field("TeamPanel", &PvpBattleScreen::TeamPanel);
    c.Field("SlotBar", &PvpBattleScreen::SlotBar);
    c.Field("ExtraWidget", &PvpBattleScreen::ExtraWidget);
    c.Field("Stage", &PvpBattleScreen::Stage);
    c.Field("CountdownLabel", &PvpBattleScreen::CountdownLabel);
    c.Field("Header", &PvpBattleScreen::Header);
    c.Field("OpponentRatingGroup", &PvpBattleScreen::OpponentRatingGroup);
    c.Field("OpponentExtraGroup", &PvpBattleScreen::OpponentExtraGroup);
    c.Field("OpponentRatingLabel", &PvpBattleScreen::OpponentRatingLabel);
    c.Field("LastShownSeconds", &PvpBattleScreen::LastShownSeconds);
    c.Field("IsLeaving", &PvpBattleScreen::IsLeaving);
    c.Method("OnBackPressed", &PvpBattleScreen::OnBackPressed);
    c.Method("ConfirmTeam", &PvpBattleScreen::ConfirmTeam);
    c.Method("OnTimerExpired", &PvpBattleScreen::OnTimerExpired);
    c.Method("ReleaseSlotModel", &PvpBattleScreen::ReleaseSlotModel);
    c.Method("RefreshOpponentCards", &PvpBattleScreen::RefreshOpponentCards);
    // These static accessors are registered under get_ and set_ names, the form in which scripts
    // see properties, so their script names differ from the C++ ones.
    c.Method("get_Instance", &PvpBattleScreen::Instance);
    c.Method("get_Setup", &PvpBattleScreen::Setup);
    c.Method("set_Setup", &PvpBattleScreen::SetSetup);
    c.Method("get_IsLeaving", &PvpBattleScreen::get_IsLeaving);
    c.Method("set_IsLeaving", &PvpBattleScreen::set_IsLeaving);
    c.Method("ctor", &PvpBattleScreen::ctor);
    c.Method("Awake", &PvpBattleScreen::Awake);
    c.Method("Start", &PvpBattleScreen::Start);
    c.Method("PreloadModel", &PvpBattleScreen::PreloadModel);
    c.Method("OnOpponentLockedIn", &PvpBattleScreen::OnOpponentLockedIn);
    c.Method("OnInviteAccepted", &PvpBattleScreen::OnInviteAccepted);
    c.Method("PulseOpponentReady", &PvpBattleScreen::PulseOpponentReady);
    c.Method("Update", &PvpBattleScreen::Update);
    c.Method("OnEnable", &PvpBattleScreen::OnEnable);
    c.Method("OnDisable", &PvpBattleScreen::OnDisable);
    c.Method("OnDestroy", &PvpBattleScreen::OnDestroy);
}
