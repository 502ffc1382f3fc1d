/*
 * Runs the intro as a chain of coroutines and per-frame flags. Start saves and blanks the versus
 * slots, waits for the team to come into view and calls Show; Update then notes a tap, LateUpdate
 * turns it into DismissRoutine, and that ends by sliding the banner in. RefillSlots and
 * ShowLoneOpponent read the lists Start filled, so they bring back the slots' contents only after
 * Start has saved them. BattleRuleState supplies the chosen rule and its settings, and its
 * ShowBanner flag decides whether the intro runs at all.
 */
#include "Game/Battle/Rules/RuleIntroPanel.h"

#include <vector>

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/Rules/BattleRuleState.h"
#include "Game/Battle/Rules/RandomTeamRule.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Figures/PlayerData.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;
using NuvroEngine::Vector3;

namespace
{
// A missing label or text becomes an empty string, so Start adds an entry for every slot and list
// positions keep matching slot positions.
Ref<System::String> TextOf(const Ref<RichText::RichTextBase>& label)
{
    return label != nullptr && label->text() != nullptr ? label->text() : System::String::New("");
}

// An index past the end gives an empty string, which is what a refill gets if Start has not saved
// the slots yet. Negative indexes are not checked; callers count up from 0.
Ref<System::String> Entry(const Ref<RuleIntroPanel::TextList>& list, int32_t index)
{
    return list != nullptr && index < list->Count() ? (*list.Get())[index] : System::String::New("");
}

// The outro state is left out on purpose of the check: a tap while it plays does not ask for a
// second dismissal.
bool IntroVisible(const Ref<NuvroEngine::Animator>& animator)
{
    auto states = ScriptRuntime::NewArray<Ref<System::String>>(2);
    (*states.Get())[0] = System::String::New(RuleIntroPanel::kIntroState);
    (*states.Get())[1] = System::String::New(RuleIntroPanel::kIdleState);
    return Game::Core::AnimatorHelper::IsInAnyState(animator, states);
}
} // namespace

void RuleIntroPanel::ctor()
{
    // Both lists exist from construction, so Start can add to them without a null check.
    SavedIcons = ScriptRuntime::New<TextList>();
    SavedTexts = ScriptRuntime::New<TextList>();
    DismissRequested = false;
}

Ref<System::String> RuleIntroPanel::SpriteNameOf(const Ref<Sprite2DToolkit::SpriteComponent>& sprite)
{
    if (sprite == nullptr || sprite->Sprite().Collection() == nullptr)
        return System::String::New("");
    const Sprite2D::SpriteDefinition* definition = sprite->Sprite().Collection()->Definition(sprite->Sprite().SpriteId());
    return System::String::New(definition != nullptr ? definition->name : std::string());
}

// Neither the index nor Versus is checked here; callers do that first. Icon and label are handled
// separately, so a slot with only one of them still shows that one.
void RuleIntroPanel::ShowSlot(int32_t index, const Ref<System::String>& icon, const Ref<System::String>& text)
{
    const Ref<VersusSlot>& slot = (*Versus->Slots.Get())[index];
    if (slot->Icon != nullptr && slot->Icon->Sprite().Collection() != nullptr)
        slot->Icon->Sprite().SetSprite(System::String::Utf8Of(icon));
    if (slot->Label != nullptr)
        slot->Label->set_text(text);
}

ScriptRuntime::IEnumerator RuleIntroPanel::Start()
{
    // Leaving here comes before any saving or blanking, so the versus slots keep what they show.
    if (!BattleRuleState::ShowBanner)
    {
        gameObject()->SetActive(false);
        co_return;
    }
    while (!Game::FrontEnd::SceneLoader::TransitionDone())
        co_yield nullptr;
    if (Banner != nullptr)
    {
        // The home position must be read before the shift, since both slides aim relative to it. A
        // banner placed at x = 10 gets home 10 and waits at 310.
        BannerHome = Banner->transform()->position();
        Banner->transform()->set_position(BannerHome + Vector3{kBannerStartOffset, 0.0f, 0.0f});
    }
    if (Host != nullptr)
        Host->RuleBanner = Ref<NuvroEngine::NovaBehaviour>(this);
    // The slots are read only at the end of the frame, so changes made to them earlier in that
    // frame are saved too.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    if (Versus != nullptr && Versus->Slots != nullptr)
        for (int32_t i = 0; i < Versus->Slots->Count(); ++i)
        {
            const Ref<VersusSlot>& slot = (*Versus->Slots.Get())[i];
            // Saving comes before ShowSlot blanks the same slot; the other way round the lists
            // would hold only blanks.
            SavedIcons->Add(SpriteNameOf(slot->Icon));
            SavedTexts->Add(TextOf(slot->Label));
            ShowSlot(i, System::String::New(kBlankSprite), System::String::New(""));
        }
    // Polls once per frame. Without a versus panel or team root there is nothing to wait for and
    // the intro follows directly.
    while (Versus != nullptr && Versus->TeamRoot != nullptr && !Versus->TeamRoot->activeSelf())
        co_yield nullptr;
    // The flag is read again because it may have been cleared during the waits. It is reset before
    // Show, so one request gives one intro.
    if (BattleRuleState::ShowBanner)
    {
        BattleRuleState::ShowBanner = false;
        Show();
    }
}

void RuleIntroPanel::Show()
{
    if (IntroRoot != nullptr)
        IntroRoot->SetActive(true);
    if (IntroAnimator != nullptr)
    {
        // DisableAnimator may have switched the animator off, so it is enabled before the state is
        // played.
        IntroAnimator->set_enabled(true);
        IntroAnimator->Play(System::String::New(kIntroState));
    }
    if (IntroInput != nullptr)
        IntroInput->set_enabled(true);
}

void RuleIntroPanel::ShowWithLog()
{
    NuvroEngine::Debug::Log(System::String::New(kShowLogText));
    Show();
}

// While the animator is off, Update ignores taps, so the intro cannot be dismissed by one until
// Show enables it again.
void RuleIntroPanel::DisableAnimator()
{
    if (IntroAnimator != nullptr)
        IntroAnimator->set_enabled(false);
}

void RuleIntroPanel::SlideBannerIn()
{
    if (Banner == nullptr)
        return;
    // The slide starts from wherever the banner stands and ends at the position Start saved. The
    // icon changes only when a rule is set and the sprite has a collection; otherwise the old one
    // stays.
    Tweening::Move(Banner->transform(), BannerHome, 0.3f)->SetEase(Tween::Ease::kOutSine);
    if (BannerIcon != nullptr && BattleRuleState::Rule != nullptr && BannerIcon->Sprite().Collection() != nullptr)
        BannerIcon->Sprite().SetSprite(System::String::Utf8Of(BattleRuleState::Rule->IconName));
    Banner->SetActive(true);
}

void RuleIntroPanel::SlideBannerOut()
{
    // The target is reckoned from the home position, not the current one, so a banner with home x
    // = 10 ends at 210 even if it is called mid-slide. The banner stays active afterwards.
    if (Banner != nullptr)
        Tweening::Move(Banner->transform(), BannerHome + Vector3{kBannerExitOffset, 0.0f, 0.0f}, 0.4f)->SetEase(Tween::Ease::kInBack);
}

void RuleIntroPanel::RefillSlots()
{
    if (Versus == nullptr || Versus->Slots == nullptr)
        return;
    for (int32_t i = 0; i < Versus->Slots->Count(); ++i)
        ShowSlot(i, Entry(SavedIcons, i), Entry(SavedTexts, i));
}

void RuleIntroPanel::ShowLoneOpponent()
{
    Ref<BattleSetup> setup = BattleManager::CurrentSetup();
    if (setup != nullptr && setup->m_SecondTeam != nullptr)
    {
        // Removing from the back keeps the remaining indexes valid: a team of three loses 2, then
        // 1, and keeps 0. An empty team starts at -1 and skips the loop.
        for (int32_t i = setup->m_SecondTeam->Count() - 1; i >= 1; --i)
            setup->m_SecondTeam->RemoveAt(i);
        if (setup->m_SecondTeam->Count() > 0 && BattleRuleState::Settings != nullptr)
        {
            const Ref<Game::Figures::FigureStats>& lone = (*setup->m_SecondTeam.Get())[0];
            // The rule's Count serves as the health bonus here: a Count of 250 sets a bonus of
            // 250.
            lone->SetStatBonus(Game::Figures::kStatHealth, BattleRuleState::Settings->Count);
            lone->SetAbilityTier(kLoneOpponentTier);
        }
    }
    // The battle setup above is changed even when there are no slots to update.
    if (Versus == nullptr || Versus->Slots == nullptr || Versus->Slots->Count() == 0)
        return;
    ShowSlot(0, Entry(SavedIcons, 0), Entry(SavedTexts, 0));
    for (int32_t i = 1; i < Versus->Slots->Count(); ++i)
    {
        // Only the icon objects are hidden; the labels of these slots stay blank from Start.
        const Ref<VersusSlot>& slot = (*Versus->Slots.Get())[i];
        if (slot->Icon != nullptr)
            slot->Icon->gameObject()->SetActive(false);
    }
}

void RuleIntroPanel::ShowRandomTeam()
{
    // Without a versus panel the method ends before the draw, so the player's team is not filled
    // either.
    if (Versus == nullptr)
        return;
    if (Versus->Entries != nullptr)
        for (const Ref<VersusEntry>& entry : *Versus->Entries.Get())
            if (entry != nullptr && entry->Emphasis != nullptr)
                entry->Emphasis->set_enabled(false);
    if (Versus->TeamHint != nullptr)
        Versus->TeamHint->SetActive(false);
    if (RandomTeamNotice != nullptr)
        RandomTeamNotice->SetActive(true);

    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    const std::vector<RandomTeamRule::FigureRef> picks = RandomTeamRule::Draw(player->get_Figures().Get());

    // Blanks the slots again, in case they were refilled since Start.
    if (Versus->Slots != nullptr)
        for (int32_t i = 0; i < Versus->Slots->Count(); ++i)
            ShowSlot(i, System::String::New(kBlankSprite), System::String::New(""));

    // The order places the first pick in the second display, the second pick in the first and the
    // third in the third. All of them are disabled before any figure is shown, including those
    // that get no pick.
    const Ref<VersusTeamDisplay> displays[3] = {Versus->SecondDisplay, Versus->FirstDisplay, Versus->ThirdDisplay};
    for (const Ref<VersusTeamDisplay>& display : displays)
        if (display != nullptr)
            display->set_enabled(false);
    for (size_t k = 0; k < picks.size(); ++k)
        if (displays[k] != nullptr)
            displays[k]->ShowFigure(picks[k]);
    // The same picks go to the displays and to the player's team, so what is shown and what fights
    // agree.
    RandomTeamRule::FillTeam(*player, picks);

    if (Versus->Entries != nullptr)
        for (const Ref<VersusEntry>& entry : *Versus->Entries.Get())
            if (entry != nullptr && entry->Sprite != nullptr)
                entry->Sprite->Sprite().SetColor(Sprite2D::Color{kRandomTeamTint.r, kRandomTeamTint.g, kRandomTeamTint.b, kRandomTeamTint.a});
}

bool RuleIntroPanel::IsAnimating() const
{
    return Game::Core::AnimatorHelper::IsPlaying(IntroAnimator);
}

void RuleIntroPanel::Update()
{
    // A tap counts only on the frame the button goes down, and only while the animator is active
    // and enabled.
    if (!NuvroEngine::Input::GetMouseButtonDown(0) || IntroAnimator == nullptr || !IntroAnimator->isActiveAndEnabled())
        return;
    // An open pop-up on the host swallows the tap; without a host only the animator's state
    // matters.
    if (IntroVisible(IntroAnimator) && (Host == nullptr || Host->OpenPopup == nullptr))
        DismissRequested = true;
}

void RuleIntroPanel::LateUpdate()
{
    if (!DismissRequested)
        return;
    // Cleared before the coroutine starts, so one tap starts one dismissal. The coroutine runs up
    // to its first yield at once, so the outro begins in the frame of the tap.
    DismissRequested = false;
    StartCoroutine(DismissRoutine());
}

ScriptRuntime::IEnumerator RuleIntroPanel::DismissRoutine()
{
    if (IntroAnimator != nullptr)
    {
        IntroAnimator->Play(System::String::New(kOutroState));
        // Without this zero-length update the loop below could still be asking about the state
        // that played before the outro.
        IntroAnimator->Update(0.0f);
    }
    while (IntroAnimator != nullptr && IsAnimating())
        co_yield nullptr;
    // Input stays on until the outro has ended, and the banner moves only after that.
    if (IntroInput != nullptr)
        IntroInput->set_enabled(false);
    SlideBannerIn();
}
} // namespace Game::Battle

// The registered names are strings separate from the C++ identifiers, so renaming a member does
// not rename it for scripts. RefillSlots, ShowLoneOpponent, ShowRandomTeam and DismissRoutine are
// not registered.
NUVRO_SCRIPT_CLASS(Game::Battle::RuleIntroPanel, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "RuleIntroPanel")
{
    using Game::Battle::RuleIntroPanel;
    c.Field("Versus", &RuleIntroPanel::Versus);
    c.Field("IntroRoot", &RuleIntroPanel::IntroRoot);
    c.Field("Banner", &RuleIntroPanel::Banner);
    c.Field("BannerIcon", &RuleIntroPanel::BannerIcon);
    c.Field("Host", &RuleIntroPanel::Host);
    c.Field("BannerHome", &RuleIntroPanel::BannerHome);
    c.Field("RandomTeamNotice", &RuleIntroPanel::RandomTeamNotice);
    c.Field("IntroAnimator", &RuleIntroPanel::IntroAnimator);
    c.Field("IntroInput", &RuleIntroPanel::IntroInput);
    c.Field("SavedIcons", &RuleIntroPanel::SavedIcons);
    c.Field("SavedTexts", &RuleIntroPanel::SavedTexts);
    c.Field("DismissRequested", &RuleIntroPanel::DismissRequested);
    c.Method("ctor", &RuleIntroPanel::ctor);
    c.Method("Start", &RuleIntroPanel::Start);
    c.Method("Update", &RuleIntroPanel::Update);
    c.Method("LateUpdate", &RuleIntroPanel::LateUpdate);
    c.Method("Show", &RuleIntroPanel::Show);
    c.Method("ShowWithLog", &RuleIntroPanel::ShowWithLog);
    c.Method("DisableAnimator", &RuleIntroPanel::DisableAnimator);
    c.Method("SlideBannerIn", &RuleIntroPanel::SlideBannerIn);
    c.Method("SlideBannerOut", &RuleIntroPanel::SlideBannerOut);
}
