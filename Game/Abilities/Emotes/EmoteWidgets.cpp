/*
 * Runs the battle emotes: a panel that sends them and a bubble that shows one by id. A click in
 * the panel raises a count, may lock the panel, shows the emote in the panel's own bubble and
 * passes its id to the peer; when the bubble's animation ends, the main button returns. Update
 * lowers the count over time and unlocks the panel. Panel and bubble share the code that shows an
 * entry and animates the bubble, and both hear of pauses through the one installed battle link.
 * What Start subscribes, OnDestroy must remove.
 */
#include "Game/Abilities/Emotes/EmoteWidgets.h"

#include <algorithm>
#include <string>

#include "Game/Abilities/Emotes/EmoteBattleLink.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

#ifndef NUVRO_DEVELOPMENT_TOOLS
// Unless the build sets it, the keyboard shortcuts in the Update methods are left out.
#define NUVRO_DEVELOPMENT_TOOLS 0
#endif

namespace Game::Abilities
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// Not owned here. The widgets unsubscribe through this pointer, so a link has to stay installed
// until those bound to it are destroyed.
EmoteBattleLink* s_EmoteBattleLink = nullptr;

bool EmoteHasText(const Ref<System::String>& text)
{
    return text != nullptr && text->Length() > 0;
}

// The link while a battle manager exists, else null.
EmoteBattleLink* EmoteBattle()
{
    return s_EmoteBattleLink != nullptr && s_EmoteBattleLink->HasBattle() ? s_EmoteBattleLink : nullptr;
}

// Without a battle nothing counts as paused.
bool EmoteBattlePaused()
{
    EmoteBattleLink* battle = EmoteBattle();
    return battle != nullptr && battle->IsPaused();
}
} // namespace

EmoteBattleLink* EmoteBattleLink::Installed()
{
    return s_EmoteBattleLink;
}

void EmoteBattleLink::Install(EmoteBattleLink* link)
{
    s_EmoteBattleLink = link;
}

// Returns false only when there is no configuration or no entry with the id. Picture, sound and
// animator state are independent: one that is missing does not hold back the others or change the
// result.
bool EmoteBubbleParts::ShowEntry(const Ref<EmoteConfig>& config, int32_t id, const Ref<NuvroEngine::Animator>& bubble,
                                 const Ref<Sprite2DToolkit::SpriteComponent>& bubbleSprite)
{
    Ref<EmoteDef> entry = config != nullptr ? config->Find(id) : nullptr;
    if (entry == nullptr)
        return false;
    if (bubbleSprite != nullptr && entry->SpriteName != nullptr)
        bubbleSprite->Sprite().SetSprite(entry->SpriteName->ToUtf8());
    if (Core::ISoundPlayer* player = Core::ISoundPlayer::Instance(); player != nullptr && entry->SoundName != nullptr)
    {
        Core::SoundPlayRequest request;
        request.name = entry->SoundName->ToUtf8();
        request.group = Core::SoundGroup::EffectsGroup;
        request.volume = 1.0f;
        request.delay = 0.0f;
        player->Play(request);
    }
    if (EmoteHasText(entry->AnimState) && bubble != nullptr)
        bubble->Play(entry->AnimState);
    return true;
}

// Plays grow, hold and shrink as one sequence, lasting twice kPopSeconds plus kHoldSeconds. The
// caller keeps it in running, so that the next Pop or Shrink can stop it. Without a bubble the
// result is null and there is nothing to wait for.
std::shared_ptr<Tween::Sequence> EmoteBubbleParts::Pop(std::shared_ptr<Tween::Sequence>& running, const Ref<NuvroEngine::Animator>& bubble)
{
    if (running != nullptr)
        running->Kill();
    running = nullptr;
    if (bubble == nullptr)
        return nullptr;
    Ref<NuvroEngine::Transform> scaled = bubble->transform();
    // Starts from nothing even if an earlier pop was stopped halfway.
    scaled->set_localScale(Vector3::zero());
    running = Tweening::TweenHost::Manager().NewSequence();
    auto in = Tweening::Scale(scaled, 1.0f, kPopSeconds);
    // The back easings overshoot: the bubble grows a little past full size before it settles, and
    // swells briefly before it shrinks.
    in->SetEase(Tween::Ease::kOutBack).SetOvershoot(kPopOvershoot);
    auto out = Tweening::Scale(scaled, 0.0f, kPopSeconds);
    out->SetEase(Tween::Ease::kInBack).SetOvershoot(kPopOvershoot);
    running->Append(in).AppendInterval(kHoldSeconds).Append(out);
    return running;
}

// Unlike Pop this starts from the current scale, so a bubble stopped in the middle closes from the
// size it had reached.
void EmoteBubbleParts::Shrink(std::shared_ptr<Tween::Sequence>& running, const Ref<NuvroEngine::Animator>& bubble)
{
    if (running != nullptr)
        running->Kill();
    running = nullptr;
    if (bubble != nullptr)
        Tweening::Scale(bubble->transform(), 0.0f, kPopSeconds)->SetEase(Tween::Ease::kInBack).SetOvershoot(kPopOvershoot);
}

void EmoteButton::Setup(int32_t id, Ref<System::String> spriteName)
{
    m_Id = id;
    // Without a sprite name the button keeps the picture it already has.
    if (m_Icon != nullptr && spriteName != nullptr)
        m_Icon->Sprite().SetSprite(spriteName->ToUtf8());
}

void EmotePanel::ctor()
{
    m_Spacing = kDefaultSpacing;
    m_Enabled = true;
}

ScriptRuntime::IEnumerator EmotePanel::Start()
{
    BuildButtons();
    const int32_t height = NuvroEngine::Screen::height();
    // Only an exact match with a listed screen height raises the panel and the main button.
    if (std::find(std::begin(kRaisedHeights), std::end(kRaisedHeights), height) != std::end(kRaisedHeights))
    {
        if (m_Panel != nullptr)
            m_Panel->set_localPosition(m_Panel->localPosition() + Vector3{0, kRaise, 0});
        if (m_MainButton != nullptr)
            m_MainButton->transform()->set_localPosition(m_MainButton->transform()->localPosition() + Vector3{0, kRaise, 0});
    }
    // The home positions are read after the raise, since the slides return to them; read earlier,
    // they would bring the parts back too low.
    if (m_Panel != nullptr)
        m_PanelHome = m_Panel->localPosition();
    if (m_MainButton != nullptr)
    {
        m_MainButtonHome = m_MainButton->transform()->localPosition();
        m_MainClick = m_MainButton->Item().OnClick.Add([this] { Open(); });
    }
    if (EmoteBattleLink* link = EmoteBattle(); link != nullptr)
    {
        const Ref<EmotePanel> self(this);
        link->BattleStarted.Add({self, &EmotePanel::Unlock});
        link->BattleEnded.Add({self, &EmotePanel::PutAway});
        link->Paused.Add({self, &EmotePanel::Lock});
        link->Resumed.Add({self, &EmotePanel::OnResumed});
        // Remembers that the four handlers were added, so Unbind removes them only in that case.
        m_BoundBattle = true;
        if (link->IsOpeningBattle())
            SetEnabled(false);
    }
    SetOverlayAlpha(0.0f);
    if (m_Bubble != nullptr)
        m_Bubble->transform()->set_localScale(Vector3::zero());

    // The tutorial is looked for at the end of the frame, so one that appears during this frame is
    // still found.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // Uses the link itself and not EmoteBattle(), because a tutorial counts even when no battle
    // manager exists.
    if (EmoteBattleLink* link = s_EmoteBattleLink; link != nullptr && link->HasTutorial())
    {
        link->TutorialStepChanged.Add({Ref<EmotePanel>(this), &EmotePanel::OnTutorialStep});
        m_BoundTutorial = true;
        // The event reports changes only, so the present state is applied by hand once.
        OnTutorialStep(link->TutorialShowsStep());
    }
}

// Makes one button per entry, with the template itself as the first. Without a configuration the
// array is empty but not null.
void EmotePanel::BuildButtons()
{
    const int32_t count = m_Config != nullptr && m_Config->Entries != nullptr ? m_Config->Entries->Count() : 0;
    m_Buttons = ScriptRuntime::NewArray<Ref<EmoteButton>>(count);
    if (m_TemplateButton == nullptr)
        return;
    const Vector3 first = m_TemplateButton->transform()->localPosition();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<EmoteButton> button = m_TemplateButton;
        if (i > 0)
        {
            Ref<NuvroEngine::GameObject> copy = NuvroEngine::Object::Instantiate(m_TemplateButton->gameObject());
            if (m_ButtonsParent != nullptr)
                copy->transform()->SetParent(m_ButtonsParent, false);
            button = copy->GetComponent<EmoteButton>();
        }
        button->transform()->set_localPosition(first + Vector3{0, -m_Spacing * static_cast<float>(i), 0});
        // Runs through the entries backwards while the buttons go downwards. With three entries,
        // button 0 at the template's place gets entry 2, button 1 one spacing lower gets entry 1,
        // and button 2 at the bottom gets entry 0.
        const Ref<EmoteDef>& entry = (*m_Config->Entries.Get())[count - 1 - i];
        // An empty entry still takes up a button, with id 0 and no new picture, so the places of
        // the others do not shift.
        button->Setup(entry != nullptr ? entry->Id : 0, entry != nullptr ? entry->SpriteName : nullptr);
        (*m_Buttons.Get())[i] = button;
        if (button->m_Item != nullptr)
        {
            // The ids are stored in button order, skipping buttons without an item; Unbind counts
            // on that order.
            m_ButtonClicks.push_back(button->m_Item->Item().OnClickWithItem.Add([this](Sprite2D::UIItem& item) { OnEmoteClicked(item); }));
            // The buttons take no clicks until Open or Unlock enables them.
            button->m_Item->Item().SetEnabled(false);
        }
    }
}

void EmotePanel::OnEmoteClicked(Sprite2D::UIItem& item)
{
    if (!m_Enabled || !item.Enabled())
        return;
    Ref<EmoteButton> clicked;
    // The click brings only the sprite item, so the button is found by comparing addresses.
    for (const Ref<EmoteButton>& button : *m_Buttons.Get())
        if (button != nullptr && button->m_Item != nullptr && &button->m_Item->Item() == &item)
            clicked = button;
    if (clicked == nullptr)
        return;
    m_Count += 1.0f;
    // A button that was found implies a configuration, as none is built without one. Each click
    // starts the full cooldown again.
    m_Timer = m_Config->Cooldown;
    // With the default of 4, the fourth click before any count has drained locks the panel.
    if (m_Count >= static_cast<float>(m_Config->MaxSent))
    {
        Lock();
        SetOverlayAlpha(1.0f);
    }
    // Comes after Lock, which kills the running pop; the other way round it would kill the pop of
    // the emote just sent.
    Send(clicked->Id());
}

void EmotePanel::Send(int32_t id)
{
    if (!m_Enabled)
        return;
    // Only an id found in the configuration is logged and sent, and the peer receives the id
    // alone.
    if (EmoteBubbleParts::ShowEntry(m_Config, id, m_Bubble, m_BubbleSprite))
    {
        std::string logged = kSentLogText;
        logged += ' ';
        logged += std::to_string(id);
        NuvroEngine::Debug::Log(System::String::New(logged));
        if (Online::OnlineConnectionManager* connection = Online::OnlineConnectionManager::Instance(); connection != nullptr)
            connection->SendEmoteToPeer(id);
    }
    BubbleShown();
    // The callback uses this panel, which is why OnDestroy kills the sequence.
    if (std::shared_ptr<Tween::Sequence> pop = EmoteBubbleParts::Pop(m_BubbleTween, m_Bubble); pop != nullptr)
        pop->OnComplete([this] {
            BubbleHidden();
            Return();
        });
}

void EmotePanel::Update()
{
#if NUVRO_DEVELOPMENT_TOOLS
    if (NuvroEngine::Input::GetKeyDown(static_cast<NuvroEngine::KeyCode>(kSendShortcutKey)))
        Send(kShortcutEmote);
#endif
    // Lowers the count by one per cooldown. With the defaults, a count of 4 falls to 3 after 5
    // seconds, which unlocks the panel, and reaches 0 after 20 seconds if nothing more is sent.
    if (m_Count > 0.0f && m_Config != nullptr)
    {
        m_Timer -= NuvroEngine::Time::deltaTime();
        if (m_Timer <= 0.0f)
        {
            m_Count -= 1.0f;
            // At zero the timer is left alone; the next click sets it.
            if (m_Count > 0.0f)
                m_Timer = m_Config->Cooldown;
            if (m_Count < static_cast<float>(m_Config->MaxSent))
            {
                Unlock();
                SetOverlayAlpha(0.0f);
            }
        }
        if (m_Count >= static_cast<float>(m_Config->MaxSent) && m_CooldownOverlay != nullptr)
        {
            Sprite2D::ClippedSprite& overlay = m_CooldownOverlay->Sprite();
            // The share of the cooldown still to run sets the overlay's height: 2 of 5 seconds
            // left show 0.4 of it. The clamp keeps the share between 0 and 1.
            const float left = std::clamp(m_Timer / m_Config->Cooldown, 0.0f, 1.0f);
            overlay.SetClipRect(Sprite2D::Rect{0, 0, overlay.ClipRect().width, left});
        }
    }
    // Letting go of the mouse anywhere closes an open panel, but not during a pause.
    if (m_Open && NuvroEngine::Input::GetMouseButtonUp(0) && !EmoteBattlePaused())
        Close();
}

void EmotePanel::SetEnabled(bool on)
{
    // The flag is kept besides the active state because battle events and tween callbacks can
    // still call an inactive panel; many methods test it first.
    m_Enabled = on;
    gameObject()->SetActive(on);
}

// A request that may be refused. Switching on needs a panel that is not put away, no pause and a
// count below the maximum; switching off needs at least one reason, such as a pause, the maximum
// or no battle. With force either goes through.
void EmotePanel::SetInteractive(bool on, bool force)
{
    if (m_MainButton == nullptr)
        return;
    EmoteBattleLink* link = EmoteBattle();
    const bool paused = link != nullptr && link->IsPaused();
    // Without a configuration there is no maximum to reach.
    const bool belowMaximum = m_Config == nullptr || m_Count < static_cast<float>(m_Config->MaxSent);
    if (on)
    {
        const bool allowed = !m_Hidden && !paused && belowMaximum;
        if (!allowed && !force)
            return;
        m_MainButton->Item().SetEnabled(true);
        if (m_MainButtonSprite != nullptr)
            m_MainButtonSprite->Sprite().SetColor(kUsable);
        return;
    }
    if (!(force || m_Hidden || link == nullptr || paused || !belowMaximum))
        return;
    m_MainButton->Item().SetEnabled(false);
    // Grey stands for a pause only; at the maximum the button keeps its usual colour and the
    // cooldown overlay shows the lock.
    if (m_MainButtonSprite != nullptr)
        m_MainButtonSprite->Sprite().SetColor(paused ? kGreyed : kUsable);
}

void EmotePanel::SetOverlayAlpha(float alpha)
{
    if (m_CooldownOverlay != nullptr)
        m_CooldownOverlay->Sprite().SetAlpha(alpha);
}

void EmotePanel::SetButtonItemsEnabled(bool on)
{
    // An event can arrive before Start has built the buttons.
    if (m_Buttons == nullptr)
        return;
    for (const Ref<EmoteButton>& button : *m_Buttons.Get())
        if (button != nullptr && button->m_Item != nullptr)
            button->m_Item->Item().SetEnabled(on);
}

void EmotePanel::TintButtons(Sprite2D::Color colour)
{
    if (m_ButtonSprites != nullptr)
        for (const Ref<Sprite2DToolkit::SpriteComponent>& sprite : *m_ButtonSprites.Get())
            if (sprite != nullptr)
                sprite->Sprite().SetColor(colour);
    if (m_Buttons != nullptr)
        for (const Ref<EmoteButton>& button : *m_Buttons.Get())
            if (button != nullptr && button->m_Icon != nullptr)
                button->m_Icon->Sprite().SetColor(colour);
}

void EmotePanel::SlideMainButton(float x)
{
    if (m_MainButton != nullptr)
        Tweening::MoveAxis(m_MainButton->transform(), Tweening::Axis::kX, x, kSlideSeconds, true);
}

void EmotePanel::Open()
{
    // Opening during a pause is remembered, but the buttons stay off until an unlock.
    m_Open = true;
    if (!EmoteBattlePaused())
        SetButtonItemsEnabled(true);
}

void EmotePanel::Close()
{
    m_Open = false;
    // Switched off before the slide starts, so no click counts while the panel moves away.
    SetButtonItemsEnabled(false);
    // The main button first slides out, and its return begins only when that slide is complete.
    if (m_MainButton != nullptr)
        Tweening::MoveAxis(m_MainButton->transform(), Tweening::Axis::kX, m_MainButtonOutX, kSlideSeconds, true)->OnComplete([this] { Return(); });
    if (m_Panel != nullptr)
        Tweening::LocalMove(m_Panel, m_PanelHome, kSlideSeconds)->SetEase(Tween::Ease::kInBack);
}

void EmotePanel::PutAway()
{
    // Set before SetInteractive, which takes it as a reason to switch off. From then on an Unlock
    // without force no longer brings the main button back.
    m_Hidden = true;
    if (m_MainButton != nullptr)
        Tweening::LocalMove(m_MainButton->transform(), m_MainButtonHome, kSlideSeconds);
    SetInteractive(false, false);
    if (m_Panel != nullptr)
        Tweening::MoveAxis(m_Panel, Tweening::Axis::kX, m_PanelOutX, kSlideSeconds, true)->SetEase(Tween::Ease::kOutBack).OnComplete([this] { BubbleHidden(); });
}

// Serves both the pause event and a full count. A disabled panel ignores it.
void EmotePanel::Lock()
{
    if (!m_Enabled)
        return;
    SetInteractive(false, false);
    SetButtonItemsEnabled(false);
    TintButtons(kGreyed);
    EmoteBubbleParts::Shrink(m_BubbleTween, m_Bubble);
}

void EmotePanel::Unlock()
{
    if (!m_Enabled)
        return;
    SetInteractive(true, false);
    SetButtonItemsEnabled(true);
    TintButtons(kUsable);
}

void EmotePanel::OnResumed()
{
    // The count's own unlock opens a panel locked at the maximum once it drains.
    if (m_Config == nullptr || m_Count < static_cast<float>(m_Config->MaxSent))
        Unlock();
}

void EmotePanel::BubbleShown()
{
    // Switched on again here because BubbleHidden deactivates it after a pop.
    if (m_Bubble != nullptr)
        m_Bubble->gameObject()->SetActive(true);
    // Before the battle has started the main button stays where it is.
    if (EmoteBattle() != nullptr && EmoteBattle()->HasStarted() && m_Enabled)
        SlideMainButton(m_MainButtonOutX);
}

void EmotePanel::Return()
{
    if (m_Enabled && m_MainButton != nullptr)
        Tweening::LocalMove(m_MainButton->transform(), m_MainButtonHome, kSlideSeconds);
}

void EmotePanel::BubbleHidden()
{
    if (m_Bubble != nullptr)
        m_Bubble->gameObject()->SetActive(false);
}

// Changes the active state directly and leaves m_Enabled alone, so the panel can come back when
// the step ends. During the opening battle it stays hidden even without a step.
void EmotePanel::OnTutorialStep(bool showsStep)
{
    if (!m_Enabled)
        return;
    const bool opening = EmoteBattle() != nullptr && EmoteBattle()->IsOpeningBattle();
    gameObject()->SetActive(!showsStep && !opening);
}

void EmotePanel::Unbind()
{
    if (m_MainButton != nullptr && m_MainClick != 0)
        m_MainButton->Item().OnClick.Remove(m_MainClick);
    m_MainClick = 0;
    if (m_Buttons != nullptr)
    {
        // Advances only for buttons with an item, matching how BuildButtons stored the ids.
        size_t next = 0;
        for (const Ref<EmoteButton>& button : *m_Buttons.Get())
            if (button != nullptr && button->m_Item != nullptr && next < m_ButtonClicks.size())
                button->m_Item->Item().OnClickWithItem.Remove(m_ButtonClicks[next++]);
    }
    m_ButtonClicks.clear();
    const Ref<EmotePanel> self(this);
    // Takes the link without asking for a battle: the battle manager may already be gone while the
    // link's events still hold the handlers.
    if (EmoteBattleLink* link = s_EmoteBattleLink; link != nullptr)
    {
        if (m_BoundBattle)
        {
            link->BattleStarted.Remove({self, &EmotePanel::Unlock});
            link->BattleEnded.Remove({self, &EmotePanel::PutAway});
            link->Paused.Remove({self, &EmotePanel::Lock});
            link->Resumed.Remove({self, &EmotePanel::OnResumed});
        }
        if (m_BoundTutorial)
            link->TutorialStepChanged.Remove({self, &EmotePanel::OnTutorialStep});
    }
    // With the flags, ids and click list cleared, a second Unbind removes nothing.
    m_BoundBattle = m_BoundTutorial = false;
}

void EmotePanel::OnDestroy()
{
    Unbind();
    if (m_BubbleTween != nullptr)
        m_BubbleTween->Kill();
    m_BubbleTween = nullptr;
}

void EmoteBubble::ctor()
{
    m_Enabled = true;
}

// The bubble starts at zero scale and follows only the pause, which closes it; resuming does not
// bring it back.
void EmoteBubble::Start()
{
    if (m_Bubble != nullptr)
        m_Bubble->transform()->set_localScale(Vector3::zero());
    if (EmoteBattle() != nullptr)
    {
        s_EmoteBattleLink->Paused.Add({Ref<EmoteBubble>(this), &EmoteBubble::Hide});
        m_BoundPause = true;
    }
}

void EmoteBubble::Update()
{
#if NUVRO_DEVELOPMENT_TOOLS
    if (NuvroEngine::Input::GetKeyDown(static_cast<NuvroEngine::KeyCode>(kShowShortcutKey)))
        Show(kShortcutEmote);
#endif
}

void EmoteBubble::OnDestroy()
{
    // Goes by the flag from Start and not by a running battle, which may have ended before the
    // bubble is destroyed.
    if (m_BoundPause && s_EmoteBattleLink != nullptr)
        s_EmoteBattleLink->Paused.Remove({Ref<EmoteBubble>(this), &EmoteBubble::Hide});
    m_BoundPause = false;
    if (m_BubbleTween != nullptr)
        m_BubbleTween->Kill();
    m_BubbleTween = nullptr;
}

void EmoteBubble::SetEnabled(bool on)
{
    m_Enabled = on;
    gameObject()->SetActive(on);
}

// Needs no callback at the end, since the pop itself finishes at zero scale. Nothing is logged or
// sent from here.
void EmoteBubble::Show(int32_t id)
{
    if (!m_Enabled)
        return;
    EmoteBubbleParts::ShowEntry(m_Config, id, m_Bubble, m_BubbleSprite);
    EmoteBubbleParts::Pop(m_BubbleTween, m_Bubble);
}

void EmoteBubble::Hide()
{
    if (m_Enabled)
        EmoteBubbleParts::Shrink(m_BubbleTween, m_Bubble);
}
} // namespace Game::Abilities

NUVRO_SCRIPT_CLASS(Game::Abilities::EmoteButton, NuvroEngine::NovaBehaviour, "Game.Abilities.dll", "Game.Abilities", "EmoteButton")
{
    using Game::Abilities::EmoteButton;
    c.Field("item", &EmoteButton::m_Item);
    c.Field("icon", &EmoteButton::m_Icon);
    c.Field("id", &EmoteButton::m_Id);
    c.Method("get_Id", &EmoteButton::Id);
    c.Method("set_Id", &EmoteButton::set_Id);
    c.Method("Setup", &EmoteButton::Setup);
}

// The script names of the fields carry no prefix. The tween, the click ids and the bound flags are
// not listed, as they are native bookkeeping that OnDestroy clears.
NUVRO_SCRIPT_CLASS(Game::Abilities::EmotePanel, NuvroEngine::NovaBehaviour, "Game.Abilities.dll", "Game.Abilities", "EmotePanel")
{
    using Game::Abilities::EmotePanel;
    c.Field("config", &EmotePanel::m_Config);
    c.Field("mainButton", &EmotePanel::m_MainButton);
    c.Field("mainButtonSprite", &EmotePanel::m_MainButtonSprite);
    c.Field("cooldownOverlay", &EmotePanel::m_CooldownOverlay);
    c.Field("panel", &EmotePanel::m_Panel);
    c.Field("buttonSprites", &EmotePanel::m_ButtonSprites);
    c.Field("mainButtonOutX", &EmotePanel::m_MainButtonOutX);
    c.Field("panelOutX", &EmotePanel::m_PanelOutX);
    c.Field("bubble", &EmotePanel::m_Bubble);
    c.Field("bubbleSprite", &EmotePanel::m_BubbleSprite);
    c.Field("buttonsParent", &EmotePanel::m_ButtonsParent);
    c.Field("templateButton", &EmotePanel::m_TemplateButton);
    c.Field("spacing", &EmotePanel::m_Spacing);
    c.Field("buttons", &EmotePanel::m_Buttons);
    c.Field("mainButtonHome", &EmotePanel::m_MainButtonHome);
    c.Field("panelHome", &EmotePanel::m_PanelHome);
    c.Field("open", &EmotePanel::m_Open);
    c.Field("hidden", &EmotePanel::m_Hidden);
    c.Field("timer", &EmotePanel::m_Timer);
    c.Field("count", &EmotePanel::m_Count);
    c.Field("enabled", &EmotePanel::m_Enabled);
    c.Method("ctor", &EmotePanel::ctor);
    c.Method("Start", &EmotePanel::Start);
    c.Method("Update", &EmotePanel::Update);
    c.Method("OnDestroy", &EmotePanel::OnDestroy);
    c.Method("SetEnabled", &EmotePanel::SetEnabled);
    c.Method("Send", &EmotePanel::Send);
    c.Method("Open", &EmotePanel::Open);
    c.Method("Close", &EmotePanel::Close);
    c.Method("PutAway", &EmotePanel::PutAway);
    c.Method("Lock", &EmotePanel::Lock);
    c.Method("Unlock", &EmotePanel::Unlock);
    c.Method("BubbleShown", &EmotePanel::BubbleShown);
    c.Method("Return", &EmotePanel::Return);
    c.Method("BubbleHidden", &EmotePanel::BubbleHidden);
    c.Method("OnTutorialStep", &EmotePanel::OnTutorialStep);
    c.Method("OnResumed", &EmotePanel::OnResumed);
}

NUVRO_SCRIPT_CLASS(Game::Abilities::EmoteBubble, NuvroEngine::NovaBehaviour, "Game.Abilities.dll", "Game.Abilities", "EmoteBubble")
{
    using Game::Abilities::EmoteBubble;
    c.Field("config", &EmoteBubble::m_Config);
    c.Field("bubble", &EmoteBubble::m_Bubble);
    c.Field("bubbleSprite", &EmoteBubble::m_BubbleSprite);
    c.Field("enabled", &EmoteBubble::m_Enabled);
    c.Method("ctor", &EmoteBubble::ctor);
    c.Method("Start", &EmoteBubble::Start);
    c.Method("Update", &EmoteBubble::Update);
    c.Method("OnDestroy", &EmoteBubble::OnDestroy);
    c.Method("SetEnabled", &EmoteBubble::SetEnabled);
    c.Method("Show", &EmoteBubble::Show);
    c.Method("Hide", &EmoteBubble::Hide);
}
