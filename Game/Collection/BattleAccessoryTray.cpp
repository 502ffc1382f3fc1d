/*
 * Turns touches on accessory slots into the choice for the coming battle, and slides the tray that
 * holds them. A slot button times each press and raises either its held or its tapped event; the
 * tray subscribes to both and shows the info pop-up or changes the selection. A tap's choice goes
 * through Choose, which writes the battle set-up and sends BattleItemChanged. Slots have no items
 * or tray handlers until Start has passed its two frame waits. OnDestroy relies on the flags and
 * ids that Start recorded to undo its subscriptions.
 */
#include "Game/Collection/BattleAccessoryTray.h"

#include <string>

#include "Game/App/AssetRegistry.h"
#include "Game/Collection/AccessoryLookup.h"
#include "Game/Collection/BattleItemChanged.h"
#include "Game/Collection/SpriteTint.h"
#include "Game/Collection/TowerBattleRules.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Online/Screen/PvpBattleScreen.h"
#include "Game/Story/Tutorial/TutorialStep.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Collection
{
using Game::Core::AccessoryItem;
using ScriptRuntime::Ref;

namespace
{
constexpr int32_t kTowerBattleKind = 1;
} // namespace

// Binds the slot to an accessory, or to none when the lookup finds nothing, as with the -1 the
// tray passes for slots beyond the equipped list.
void AccessorySlotButton::Setup(int32_t id)
{
    m_Item = FindAccessory(id);
    if (m_Item != nullptr)
    {
        TintSprite(m_Frame, NuvroEngine::Color::white());
        TintSprite(m_Icon, NuvroEngine::Color::white());
        m_Icon->Sprite().SetSprite(System::String::Utf8Of(m_Item->IconSpriteName()));
    }
    else
    {
        TintSprite(m_Icon, NuvroEngine::Color::clear());
        TintSprite(m_Frame, kGrey);
    }
    Sprite2D::UIItem& button = m_Button->Item();
    // Empty slots stay touchable too, because tapping one deselects the current accessory.
    button.SetEnabled(true);
    // A second set-up keeps one pair of handlers.
    ReleaseButton();
    m_PressId = button.OnPress.Add([this] { StartHold(); });
    m_ReleaseId = button.OnRelease.Add([this] { EndHold(); });
    m_Enabled = true;
}

// The press handlers from Setup stay registered while a slot is disabled, so only touch, tints and
// the flag have to be restored.
void AccessorySlotButton::Enable()
{
    m_Button->Item().SetEnabled(true);
    TintSprite(m_Icon, NuvroEngine::Color::white());
    TintSprite(m_Frame, NuvroEngine::Color::white());
    m_Enabled = true;
}

// Switching off the UI item is what blocks touches; m_Enabled lets the tray leave this slot out
// when it looks for a choice.
void AccessorySlotButton::Disable()
{
    m_Button->Item().SetEnabled(false);
    TintSprite(m_Icon, kGrey);
    TintSprite(m_Frame, kGrey);
    m_Enabled = false;
}

void AccessorySlotButton::StartHold()
{
    m_WasHeld = false;
    // A timer left from an earlier press would raise m_Held a second time.
    if (m_HoldRoutine != nullptr)
        StopCoroutine(m_HoldRoutine);
    m_HoldRoutine = StartCoroutine(HoldTimer());
}

// Adds up frame time until the long-press duration is reached. deltaTime follows the time scale,
// so at scale 0.5 a duration of 0.5 s takes about one real second.
ScriptRuntime::IEnumerator AccessorySlotButton::HoldTimer()
{
    const float holdTime = Game::Core::AssetRegistry::Instance()->GameSettings()->LongPressDuration();
    float held = 0.0f;
    while (true)
    {
        // Yielding before the first addition makes even a zero duration wait for one resume, by
        // which time StartHold has stored the handle that is cleared below.
        co_yield nullptr;
        held += NuvroEngine::Time::deltaTime();
        if (held >= holdTime)
            break;
    }
    // Set before the event, so that the coming release is not taken for a tap as well.
    m_WasHeld = true;
    // The coroutine is about to end by itself, so EndHold must find no handle to stop.
    m_HoldRoutine = nullptr;
    m_Held.Invoke(Ref<AccessorySlotButton>(this));
}

// Tells a tap from a hold. With a duration of 0.5 s, a release after 0.2 s stops the timer and
// raises m_Tapped; after 0.6 s m_WasHeld is already true and the release raises nothing.
void AccessorySlotButton::EndHold()
{
    if (m_HoldRoutine != nullptr)
        StopCoroutine(m_HoldRoutine);
    m_HoldRoutine = nullptr;
    if (!m_WasHeld)
        m_Tapped.Invoke(Ref<AccessorySlotButton>(this));
    m_WasHeld = false;
}

// An id of 0 stands for no handler, so this may run before the first set-up or twice in a row.
void AccessorySlotButton::ReleaseButton()
{
    if (m_Button == nullptr)
        return;
    if (m_PressId != 0)
        m_Button->Item().OnPress.Remove(m_PressId);
    if (m_ReleaseId != 0)
        m_Button->Item().OnRelease.Remove(m_ReleaseId);
    m_PressId = 0;
    m_ReleaseId = 0;
}

// Ends a running hold timer first, so that no hold is reported from a destroyed slot.
void AccessorySlotButton::OnDestroy()
{
    StopAllCoroutines();
    ReleaseButton();
    m_Tapped.Clear();
    m_Held.Clear();
}

// Order matters after the two waits: slots must be filled before forbidden ones can be matched,
// and those must be disabled before m_HasChoice is worked out.
ScriptRuntime::IEnumerator BattleAccessoryTray::Start()
{
    const Ref<Game::Figures::PlayerData> data = Game::Figures::PlayerData::Instance();
    // No owned items, or an unlock step not yet completed, means no tray. A null step sets no
    // condition. Nothing has been subscribed at this point, so OnDestroy has no handlers to
    // remove.
    if (data->get_OwnedItems()->Count() == 0 || (m_UnlockStep != nullptr && !m_UnlockStep->IsCompleted()))
    {
        gameObject()->SetActive(false);
        co_return;
    }
    m_TrayClick = m_TrayButton->Item().OnClick.Add([this] { Toggle(); });
    m_InfoPopup->gameObject()->SetActive(false);
    // The tray also runs without a versus screen; the flag tells OnDestroy whether handlers were
    // added.
    if (const Ref<Game::Online::PvpBattleScreen> screen = Game::Online::PvpBattleScreen::Instance(); screen != nullptr)
    {
        screen->add_Changed(ScriptRuntime::Event<>::Handler(this, &BattleAccessoryTray::CloseOnScreenChange));
        screen->add_ChangedWith(Game::Online::PvpBattleScreen::ObjectHandler(this, &BattleAccessoryTray::CloseOnScreenChangeWith));
        m_ListensToScreen = true;
    }
    const float width = static_cast<float>(NuvroEngine::Screen::width());
    const float height = static_cast<float>(NuvroEngine::Screen::height());
    // The sizes are floats so that the ratio keeps its fraction. 750 x 1334 gives 1.78 and the
    // tall place; 768 x 1024 gives 1.33, just under the limit, and the normal one.
    m_Panel->transform()->set_localPosition(height / width > kTallRatio ? m_PanelPositionTall : m_PanelPosition);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();

    const Ref<Game::Figures::PlayerData::IntList>& equipped = data->get_EquippedItemIds();
    for (int32_t i = 0; i < m_Slots->Length(); ++i)
    {
        const Ref<AccessorySlotButton>& slot = (*m_Slots)[i];
        // With equipped ids {3, 1} and six slots, slot 0 gets 3, slot 1 gets 1 and the other four
        // get -1. Equipped ids beyond the last slot are not shown.
        slot->Setup(i < equipped->Count() ? (*equipped)[i] : -1);
        slot->add_Tapped(AccessorySlotButton::ButtonHandler(this, &BattleAccessoryTray::OnSlotTapped));
        slot->add_Held(AccessorySlotButton::ButtonHandler(this, &BattleAccessoryTray::OnSlotHeld));
    }
    m_SetUp = true;
    m_Restricted = false;
    const Ref<Game::Battle::BattleSetup> setup = Game::Online::PvpBattleScreen::Setup();
    // The forbidden list counts only in a tower battle whose rules restrict accessories; in other
    // battles its ids have no effect.
    if (setup != nullptr && setup->m_Kind == kTowerBattleKind && TowerBattleRules::AccessoriesRestricted())
    {
        // Each id disables the first slot that holds it. With 2 and 3 forbidden and {1, 2}
        // equipped, slot 1 is greyed and 3 matches nothing.
        for (int32_t id : *TowerBattleRules::ForbiddenAccessories().Get())
            for (const Ref<AccessorySlotButton>& slot : *m_Slots.Get())
                if (slot->Item() != nullptr && slot->Item()->Id == id)
                {
                    slot->Disable();
                    break;
                }
        m_Restricted = true;
    }
    const Ref<NuvroEngine::Transform> root = m_SlidingRoot->transform();
    NuvroEngine::Vector3 closed = root->position();
    // The closed place is a world position beside the camera: camera x 0 and anchor x -80 give 0 -
    // (-80) = 80. It is set without a tween, so the tray starts out closed.
    closed.x = CameraX() - m_CloseAnchor->localPosition().x;
    root->set_position(closed);

    m_HasChoice = false;
    // Empty slots are enabled as well, so the item must be checked too, or a tray without
    // accessories would show the hint.
    for (const Ref<AccessorySlotButton>& slot : *m_Slots.Get())
        if (slot->Enabled() && slot->Item() != nullptr)
            m_HasChoice = true;
    if (m_HasChoice)
        StartHint();
    else
        m_Hint->SetActive(false);
}

// Falls back to 0 without a game camera, which places the tray relative to the world origin.
float BattleAccessoryTray::CameraX() const
{
    const Ref<Game::Core::GameCamera> gameCamera = Game::Core::GameCamera::Instance();
    return gameCamera != nullptr && gameCamera->Camera() != nullptr ? gameCamera->Camera()->transform()->position().x : 0.0f;
}

// Each round is 0.25 s of shaking and 0.75 s of rest. The previous tween is killed first because
// DisableAll hides the hint without ending it, and two tweens would turn the same transform.
void BattleAccessoryTray::StartHint()
{
    m_Hint->SetActive(true);
    if (m_HintTween != nullptr)
        m_HintTween->Kill();
    std::shared_ptr<Tween::Sequence> wiggle = Tweening::TweenHost::Manager().NewSequence();
    std::shared_ptr<Tween::ShakeTweener> shake = Tweening::ShakeRotation(m_Hint->transform(), kHintShakeSeconds, kHintShakeStrength, kHintVibrato, kHintRandomness);
    if (shake != nullptr)
        shake->SetFadeOut(false);
    wiggle->Append(shake);
    wiggle->AppendInterval(kHintInterval);
    // A count of -1 repeats without end, so the tween has to be killed explicitly.
    wiggle->SetLoops(-1, Tween::LoopType::kRestart);
    m_HintTween = wiggle;
}

void BattleAccessoryTray::CloseOnScreenChange()
{
    if (m_Closable)
        Close();
}

// Exists to fit the signature of the screen's second event; the argument is not used.
void BattleAccessoryTray::CloseOnScreenChangeWith(Ref<ScriptRuntime::Object>)
{
    CloseOnScreenChange();
}

void BattleAccessoryTray::ShowScreenHighlight(bool shown)
{
    if (const Ref<Game::Online::PvpBattleScreen> screen = Game::Online::PvpBattleScreen::Instance(); screen != nullptr)
        screen->ShowHighlight(shown);
}

// The parameter is the state the objects get, not that of the tray: false when it opens, true once
// it has closed.
void BattleAccessoryTray::SetHiddenWhileOpen(bool shown)
{
    if (m_HiddenWhileOpen == nullptr)
        return;
    for (const Ref<NuvroEngine::GameObject>& object : *m_HiddenWhileOpen.Get())
        if (object != nullptr)
            object->SetActive(shown);
}

void BattleAccessoryTray::PlayClip(const Ref<NuvroEngine::AudioClip>& clip)
{
    if (clip != nullptr)
        Game::Core::SoundPlayer::Instance()->PlayClip(clip, false, Game::Core::SoundPlayer::kDefaultPriority, Game::Core::SoundPlayer::kEffectsGroup, false, 1.0f, 0.0f);
}

void BattleAccessoryTray::EnableAll()
{
    for (const Ref<AccessorySlotButton>& slot : *m_Slots.Get())
        slot->Enable();
    for (int32_t i = 0; m_Sprites != nullptr && i < m_Sprites->Length(); ++i)
        TintSprite((*m_Sprites)[i], NuvroEngine::Color::white());
    TintSprite(m_TrayButton->gameObject()->GetComponent<Sprite2DToolkit::SpriteComponent>(), NuvroEngine::Color::white());
    m_TrayButton->Item().SetEnabled(true);
    // DisableAll hid the hint; it comes back only if Start found something to choose.
    if (m_HasChoice)
        StartHint();
    m_Enabled = true;
}

// Blocks input without moving the tray: an open one stays open and m_IsOpen keeps its value.
void BattleAccessoryTray::DisableAll()
{
    for (const Ref<AccessorySlotButton>& slot : *m_Slots.Get())
        slot->Disable();
    for (int32_t i = 0; m_Sprites != nullptr && i < m_Sprites->Length(); ++i)
        TintSprite((*m_Sprites)[i], AccessorySlotButton::kGrey);
    TintSprite(m_TrayButton->gameObject()->GetComponent<Sprite2DToolkit::SpriteComponent>(), AccessorySlotButton::kGrey);
    m_TrayButton->Item().SetEnabled(false);
    m_Hint->SetActive(false);
    m_Enabled = false;
}

// Opening is unconditional, while closing asks m_Closable, so a tray that may not close ignores
// the second click.
void BattleAccessoryTray::Toggle()
{
    if (!m_IsOpen)
    {
        m_IsOpen = true;
        const Ref<NuvroEngine::Transform> root = m_SlidingRoot->transform();
        // Ends a slide still under way, so that a tray reopened while closing is not pulled by two
        // tweens.
        Tweening::TweenHost::Manager().Kill(root.Get());
        // The target is local to the root's parent, whereas the closed place is in world space.
        // The ease runs past the target and settles back before OnOpened is called.
        Tweening::LocalMove(root, kOpenPosition, kSlideSeconds)->SetEase(Tween::Ease::kOutBack).SetOvershoot(kOvershoot).OnComplete([this] { OnOpened(); });
        SetHiddenWhileOpen(false);
        PlayClip(m_OpenSound);
        if (m_HintTween != nullptr)
            m_HintTween->Kill(true);
        m_HintTween = nullptr;
        m_Hint->SetActive(false);
        return;
    }
    if (m_Closable)
        Close();
}

// Called at the end of the slide, so the highlight and the listeners of m_Opened wait until the
// tray has arrived.
void BattleAccessoryTray::OnOpened()
{
    if (TowerBattleRules::CurrentTower() != nullptr)
        ShowScreenHighlight(true);
    m_Opened.Invoke();
}

// Does not ask m_Closable itself; Toggle, OnSlotTapped, ClearSelection and CloseOnScreenChange do
// so before they call it. A tray that is not open is left alone.
void BattleAccessoryTray::Close()
{
    if (!m_IsOpen)
        return;
    m_IsOpen = false;
    const Ref<NuvroEngine::Transform> root = m_SlidingRoot->transform();
    Tweening::TweenHost::Manager().Kill(root.Get());
    NuvroEngine::Vector3 closed = root->position();
    // Worked out again from the camera's present x, which may have changed since Start.
    closed.x = CameraX() - m_CloseAnchor->localPosition().x;
    // The hidden objects return only when the slide has ended, though m_IsOpen is already false.
    Tweening::Move(root, closed, kSlideSeconds)->OnComplete([this] { SetHiddenWhileOpen(true); });
    PlayClip(m_CloseSound);
    m_InfoPopup->gameObject()->SetActive(false);
    ShowScreenHighlight(false);
}

// Hands the tween to the caller, who can wait for it. The tray ends 600 below the camera's x, and
// m_IsOpen is not touched.
std::shared_ptr<Tween::Tween> BattleAccessoryTray::SlideOut()
{
    const Ref<NuvroEngine::Transform> root = m_SlidingRoot->transform();
    NuvroEngine::Vector3 out = root->position();
    out.x = CameraX() - kSlideOutDistance;
    return Tweening::Move(root, out, kSlideSeconds);
}

// An id of -1 means no accessory. The message goes out even when there is no set-up to write to.
void BattleAccessoryTray::Choose(int32_t id)
{
    if (const Ref<Game::Battle::BattleSetup> setup = Game::Online::PvpBattleScreen::Setup(); setup != nullptr)
        setup->m_FirstAccessory = id;
    Game::Core::TypeKeyedRegistry::Instance()->TryInvoke(ScriptRuntime::New<BattleItemChanged>(id));
}

void BattleAccessoryTray::OnSlotTapped(Ref<AccessorySlotButton> button)
{
    // A tray that may not close stays open while the player chooses.
    if (m_Closable)
        Close();
    // Close hides the pop-up as well, but it is skipped for a tray that may not close and returns
    // early for one that is not open.
    m_InfoPopup->gameObject()->SetActive(false);
    const Ref<AccessoryItem>& accessory = button->Item();
    // Compares the accessory objects, not their ids. Past this branch the slot is either empty or
    // the chosen one.
    if (accessory != nullptr && accessory.Get() != m_Selected.Get())
    {
        m_SelectedMarker->gameObject()->SetActive(true);
        m_SelectedMarker->Sprite().SetSprite(System::String::Utf8Of(accessory->IconSpriteName()));
        m_Selected = accessory;
        Choose(accessory->Id);
        return;
    }
    // Where closing is not allowed, a choice can be replaced but not cleared.
    if (!m_Closable)
        return;
    m_SelectedMarker->gameObject()->SetActive(false);
    m_Selected = nullptr;
    Choose(-1);
}

// Writes -1 straight into the set-up and, unlike Choose, sends no BattleItemChanged.
void BattleAccessoryTray::ClearSelection()
{
    if (!m_Closable)
        return;
    m_SelectedMarker->gameObject()->SetActive(false);
    m_Selected = nullptr;
    if (const Ref<Game::Battle::BattleSetup> setup = Game::Online::PvpBattleScreen::Setup(); setup != nullptr)
        setup->m_FirstAccessory = -1;
    Close();
}

void BattleAccessoryTray::OnSlotHeld(Ref<AccessorySlotButton> button)
{
    NuvroEngine::Debug::Log(System::String::New(kHeldLog));
    if (button->Item() == nullptr)
        return;
    const Ref<NuvroEngine::Transform> popup = m_InfoPopup->transform();
    m_InfoPopup->gameObject()->SetActive(true);
    // The pop-up takes the button's world position first and is then shifted in local space, which
    // moves it by -200 along z.
    popup->set_position(button->transform()->position());
    const NuvroEngine::Vector3 local = popup->localPosition();
    popup->set_localPosition(NuvroEngine::Vector3{local.x + kInfoOffset.x, local.y + kInfoOffset.y, local.z + kInfoOffset.z});
    m_InfoPopup->SetItem(button->Item());
    // Close and OnSlotTapped hide the pop-up without removing this handler, so the next hold may
    // find it still registered. The id check keeps it to one.
    if (m_InfoCloseClick == 0)
        m_InfoCloseClick = m_InfoCloseButton->Item().OnClick.Add([this] { CloseInfo(); });
}

void BattleAccessoryTray::CloseInfo()
{
    NuvroEngine::Debug::Log(System::String::New(kInfoClosedLog));
    if (m_InfoCloseClick != 0)
        m_InfoCloseButton->Item().OnClick.Remove(m_InfoCloseClick);
    m_InfoCloseClick = 0;
    m_InfoPopup->gameObject()->SetActive(false);
}

// The tray may be destroyed before Start has finished or after it left early, so each removal
// checks what was really added.
void BattleAccessoryTray::OnDestroy()
{
    if (m_SetUp)
        for (const Ref<AccessorySlotButton>& slot : *m_Slots.Get())
            if (slot != nullptr)
            {
                // Removal depends on a delegate built from the same object and method matching the
                // one added in Start.
                slot->remove_Tapped(AccessorySlotButton::ButtonHandler(this, &BattleAccessoryTray::OnSlotTapped));
                slot->remove_Held(AccessorySlotButton::ButtonHandler(this, &BattleAccessoryTray::OnSlotHeld));
            }
    if (m_ListensToScreen)
        if (const Ref<Game::Online::PvpBattleScreen> screen = Game::Online::PvpBattleScreen::Instance(); screen != nullptr)
        {
            screen->remove_Changed(ScriptRuntime::Event<>::Handler(this, &BattleAccessoryTray::CloseOnScreenChange));
            screen->remove_ChangedWith(Game::Online::PvpBattleScreen::ObjectHandler(this, &BattleAccessoryTray::CloseOnScreenChangeWith));
        }
    if (m_TrayClick != 0 && m_TrayButton != nullptr)
        m_TrayButton->Item().OnClick.Remove(m_TrayClick);
    // The endless hint tween would otherwise outlive the tray.
    if (m_HintTween != nullptr)
        m_HintTween->Kill();
    m_HintTween = nullptr;
}
} // namespace Game::Collection

namespace
{
// The two events are not among the fields registered below, so the references their handlers hold
// are reported to the visitor here.
void TraverseAccessorySlotButton(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* button = static_cast<Game::Collection::AccessorySlotButton*>(object);
    button->m_Tapped.VisitReferences(visitor);
    button->m_Held.VisitReferences(visitor);
}

void TraverseBattleAccessoryTray(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Collection::BattleAccessoryTray*>(object)->m_Opened.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Collection::AccessorySlotButton, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "AccessorySlotButton")
{
    using Game::Collection::AccessorySlotButton;
    c.Traverse(&TraverseAccessorySlotButton);
    c.Field("Button", &AccessorySlotButton::m_Button);
    c.Field("Icon", &AccessorySlotButton::m_Icon);
    c.Field("Frame", &AccessorySlotButton::m_Frame);
    // The handle belongs to a running coroutine and means nothing once saved, so it is kept out of
    // serialization.
    c.Field("HoldRoutine", &AccessorySlotButton::m_HoldRoutine, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("WasHeld", &AccessorySlotButton::m_WasHeld);
    c.Field("Item", &AccessorySlotButton::m_Item);
    c.Field("Enabled", &AccessorySlotButton::m_Enabled);
    c.Method("Setup", &AccessorySlotButton::Setup);
    c.Method("Enable", &AccessorySlotButton::Enable);
    c.Method("Disable", &AccessorySlotButton::Disable);
    c.Method("get_Item", &AccessorySlotButton::Item);
    c.Method("set_Item", &AccessorySlotButton::SetItem);
    c.Method("get_Enabled", &AccessorySlotButton::Enabled);
    c.Method("set_Enabled", &AccessorySlotButton::SetEnabled);
    c.Method("OnDestroy", &AccessorySlotButton::OnDestroy);
}

// The registered names are plain strings, so renaming a C++ member does not change the name it is
// registered under.
NUVRO_SCRIPT_CLASS(Game::Collection::BattleAccessoryTray, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "BattleAccessoryTray")
{
    using Game::Collection::BattleAccessoryTray;
    c.Traverse(&TraverseBattleAccessoryTray);
    c.Field("Panel", &BattleAccessoryTray::m_Panel);
    c.Field("SlidingRoot", &BattleAccessoryTray::m_SlidingRoot);
    c.Field("CloseAnchor", &BattleAccessoryTray::m_CloseAnchor);
    c.Field("Sprites", &BattleAccessoryTray::m_Sprites);
    c.Field("SelectedMarker", &BattleAccessoryTray::m_SelectedMarker);
    c.Field("HiddenWhileOpen", &BattleAccessoryTray::m_HiddenWhileOpen);
    c.Field("OpenSound", &BattleAccessoryTray::m_OpenSound);
    c.Field("CloseSound", &BattleAccessoryTray::m_CloseSound);
    c.Field("Slots", &BattleAccessoryTray::m_Slots);
    c.Field("InfoPopup", &BattleAccessoryTray::m_InfoPopup);
    c.Field("TrayButton", &BattleAccessoryTray::m_TrayButton);
    c.Field("InfoCloseButton", &BattleAccessoryTray::m_InfoCloseButton);
    c.Field("Hint", &BattleAccessoryTray::m_Hint);
    c.Field("m_Unused", &BattleAccessoryTray::m_Unused);
    c.Field("PanelPosition", &BattleAccessoryTray::m_PanelPosition);
    c.Field("PanelPositionTall", &BattleAccessoryTray::m_PanelPositionTall);
    c.Field("UnlockStep", &BattleAccessoryTray::m_UnlockStep);
    c.Field("IsOpen", &BattleAccessoryTray::m_IsOpen);
    c.Field("Restricted", &BattleAccessoryTray::m_Restricted);
    c.Field("HasChoice", &BattleAccessoryTray::m_HasChoice);
    c.Field("Selected", &BattleAccessoryTray::m_Selected);
    c.Field("Closable", &BattleAccessoryTray::m_Closable);
    c.Field("Enabled", &BattleAccessoryTray::m_Enabled);
    c.Method("ctor", &BattleAccessoryTray::ctor);
    c.Method("Start", &BattleAccessoryTray::Start);
    c.Method("OnDestroy", &BattleAccessoryTray::OnDestroy);
    c.Method("EnableAll", &BattleAccessoryTray::EnableAll);
    c.Method("DisableAll", &BattleAccessoryTray::DisableAll);
    c.Method("Toggle", &BattleAccessoryTray::Toggle);
    c.Method("Close", &BattleAccessoryTray::Close);
    c.Method("ClearSelection", &BattleAccessoryTray::ClearSelection);
    c.Method("OnSlotTapped", &BattleAccessoryTray::OnSlotTapped);
    c.Method("OnSlotHeld", &BattleAccessoryTray::OnSlotHeld);
    c.Method("CloseInfo", &BattleAccessoryTray::CloseInfo);
    c.Method("get_Closable", &BattleAccessoryTray::Closable);
    c.Method("set_Closable", &BattleAccessoryTray::SetClosable);
    c.Method("get_Enabled", &BattleAccessoryTray::Enabled);
    c.Method("set_Enabled", &BattleAccessoryTray::SetEnabled);
}
