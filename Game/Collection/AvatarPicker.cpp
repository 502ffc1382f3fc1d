/*
 * Runs the avatar selection screen, from the intro to the saved choice. Clicking an option opens
 * the panel with that avatar's picture, name and voice; a coroutine then unlocks confirm and back
 * when the opening animation has ended, and confirming saves the choice and reports the screen
 * complete. OnEnable and OnDisable are a pair: click handlers, the intro listener and the voice
 * host made by one are taken down by the other. Between clicks, Update counts down to random idle
 * lines. Buttons() fixes the index order that the handler setup, the stored ids and the unlocking
 * share.
 */
#include "Game/Collection/AvatarPicker.h"

#include <algorithm>
#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/AvatarChoice.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/FrontEnd/ScreenFlowHub.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Collection
{
using ScriptRuntime::Ref;

namespace
{
// Set by Awake, so the picker that woke last replaces an earlier one; ResetStatics clears it.
ScriptRuntime::RunObject<AvatarPicker> s_AvatarPickerInstance;

// The sprite names of the panel's pictures, by kind, in the order they are filled in.
constexpr std::pair<int32_t, const char*> kOptionSprites[] = {
    {2, "AvatarPictureBea"}, {16, "AvatarPictureEllis"}, {4, "AvatarPictureCora"}, {1, "AvatarPictureArlo"}, {8, "AvatarPictureDex"},
};

// A reference can be set while the engine object behind it is gone, so both are tested.
bool Usable(const AvatarPicker::ButtonRef& button)
{
    return button != nullptr && NuvroEngine::Object::op_Implicit(button.Get());
}
} // namespace

Ref<AvatarPicker> AvatarPicker::get_Instance()
{
    return Ref<AvatarPicker>(s_AvatarPickerInstance.Get());
}

void AvatarPicker::set_Instance(Ref<AvatarPicker> picker)
{
    if (picker == nullptr)
        s_AvatarPickerInstance.Clear();
    else
        s_AvatarPickerInstance.Set(std::move(picker));
}

void AvatarPicker::ResetStatics()
{
    s_AvatarPickerInstance.Clear();
}

void AvatarPicker::ctor()
{
    OptionSpriteNames = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, Ref<System::String>>>();
    for (const auto& [kind, sprite] : kOptionSprites)
        OptionSpriteNames->Add(kind, System::String::New(sprite));
    // Idle lines come 4 to 8 seconds apart unless other values are set on the component.
    IdleInterval = NuvroEngine::Vector2{4.0f, 8.0f};
}

void AvatarPicker::Awake()
{
    set_Instance(Ref<AvatarPicker>(this));
}

// Gives each button a fixed slot: 0 to 4 the options in the order of kAvatarKinds, 5 confirm, 6
// back, 7 and 8 close. Slots with no button hold null, so the numbers never shift and stay in step
// with m_ClickIds.
std::array<AvatarPicker::ButtonRef, AvatarPicker::kButtonCount> AvatarPicker::Buttons() const
{
    std::array<ButtonRef, kButtonCount> buttons{};
    for (size_t i = 0; i < kAvatarKinds.size(); ++i)
        if (optionButtons != nullptr && static_cast<int32_t>(i) < optionButtons->Length())
            buttons[i] = (*optionButtons)[static_cast<int32_t>(i)];
    buttons[5] = confirmButton;
    buttons[6] = backButton;
    buttons[7] = closeButton;
    buttons[8] = secondCloseButton;
    return buttons;
}

void AvatarPicker::SetInput(const ButtonRef& button, bool enabled)
{
    if (Usable(button))
        button->Item().SetEnabled(enabled);
}

void AvatarPicker::OnEnable()
{
    const std::array<ButtonRef, kButtonCount> buttons = Buttons();
    for (size_t i = 0; i < kButtonCount; ++i)
    {
        if (!Usable(buttons[i]))
            continue;
        std::function<void()> handler;
        // The kind is copied into the lambda from the slot, so slot 3 selects kAvatarKinds[3],
        // which is Dex with the value 8.
        if (i < kAvatarKinds.size())
            handler = [this, kind = static_cast<int32_t>(kAvatarKinds[i])] { SelectOption(kind); };
        else if (i == 5)
            handler = [this] { Confirm(); };
        else if (i == 6)
            handler = [this] { OnBackClicked(); };
        else
            handler = [this] { ClosePanel(); };
        m_ClickIds[i] = buttons[i]->Item().OnClick.Add(std::move(handler));
        // The options wait for the intro's marker, confirm and back for an open panel.
        if (i <= 6)
            SetInput(buttons[i], false);
    }
    // Looked up here although SelectOption activates the panel only later, so the first selection
    // already has its animator.
    if (selectionPanel != nullptr)
        panelAnimator = selectionPanel->GetComponentInChildren<NuvroEngine::Animator>(true);
    if (introEvents != nullptr)
        introEvents->add_SoundEvent(Game::Core::AnimatorHelper::SoundEventHandler(this, &AvatarPicker::OnAnimationEvent));
    idleCountdown = NuvroEngine::Random::Range(IdleInterval.x, IdleInterval.y);
    // Each enable makes its own voice host; the disable that follows releases it.
    voiceHost = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(kVoiceHostName));
    voiceSource = voiceHost->AddComponent<NuvroEngine::AudioSource>();
    LayOutForLanguage();
}

void AvatarPicker::LayOutForLanguage()
{
    if (languageObjects == nullptr || languageObjects->Length() < 3)
        return;
    const int32_t language = static_cast<int32_t>(Game::Core::LocalizationService::Language());
    const bool thirdOnly = language == kThirdObjectLanguage;
    // Shows the third object alone for its language and the first two otherwise. For i = 2 the
    // right side is true, so it is active only when thirdOnly is true; for 0 and 1 it is the other
    // way round.
    for (int32_t i = 0; i < 3; ++i)
        if (const Ref<NuvroEngine::GameObject>& each = (*languageObjects)[i]; each != nullptr)
            each->SetActive(thirdOnly == (i == 2));
    if (std::find(std::begin(kLongTextLanguages), std::end(kLongTextLanguages), language) == std::end(kLongTextLanguages))
        return;
    const Ref<NuvroEngine::GameObject>& second = (*languageObjects)[1];
    if (second == nullptr)
        return;
    Ref<NuvroEngine::Transform> place = second->transform();
    place->set_localPosition(NuvroEngine::Vector3{place->position().x, kLongTextY, 0.0f});
    if (Ref<NuvroEngine::RectTransform> rect = second->GetComponent<NuvroEngine::RectTransform>(); rect != nullptr)
        rect->set_sizeDelta(NuvroEngine::Vector2{rect->sizeDelta().x, kLongTextHeight});
}

void AvatarPicker::OnDisable()
{
    const std::array<ButtonRef, kButtonCount> buttons = Buttons();
    for (size_t i = 0; i < kButtonCount; ++i)
    {
        // A button already gone has dropped its item and its handlers with it.
        if (m_ClickIds[i] != 0 && Usable(buttons[i]) && buttons[i]->m_Item != nullptr)
            buttons[i]->m_Item->OnClick.Remove(m_ClickIds[i]);
        // 0 means no handler is held, so a second disable, or an enable that skips this button,
        // leaves nothing to remove.
        m_ClickIds[i] = 0;
    }
    if (introEvents != nullptr)
        introEvents->remove_SoundEvent(Game::Core::AnimatorHelper::SoundEventHandler(this, &AvatarPicker::OnAnimationEvent));
    if (voiceHost != nullptr && NuvroEngine::Object::op_Implicit(voiceHost.Get()))
        NuvroEngine::Object::Destroy(voiceHost.Get());
    // voiceSource lives on the destroyed host, so both references go; SelectOption then sees no
    // source until the next enable makes one.
    voiceHost = nullptr;
    voiceSource = nullptr;
}

void AvatarPicker::OnAnimationEvent(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    // Other strings are ignored. The marker unlocks only slots 0 to 4; confirm and back wait for
    // UnlockConfirmAfterAnimation.
    if (animationEvent == nullptr || System::String::Utf8Of(animationEvent->stringParameter()) != kIntroMarker)
        return;
    const std::array<ButtonRef, kButtonCount> buttons = Buttons();
    for (size_t i = 0; i < kAvatarKinds.size(); ++i)
        SetInput(buttons[i], true);
}

void AvatarPicker::Update()
{
    idleCountdown -= NuvroEngine::Time::deltaTime();
    if (idleCountdown > 0.0f)
        return;
    // Restarted before playing, so a call that finds nothing to play still waits a full interval.
    idleCountdown = NuvroEngine::Random::Range(IdleInterval.x, IdleInterval.y);
    PlayRandomIdle();
}

// Picks an entry other than the last one played where it can. With three entries, one of them just
// played, two candidates remain and the index is 0 or 1.
void AvatarPicker::PlayRandomIdle()
{
    if (VoiceEntries == nullptr || VoiceEntries->Length() == 0)
        return;
    std::vector<VoiceEntryRef> candidates;
    for (const VoiceEntryRef& entry : *VoiceEntries)
        candidates.push_back(entry);
    if (lastPlayed != nullptr)
    {
        const std::string speaker = lastPlayed->character != nullptr ? System::String::Utf8Of(lastPlayed->character->gameObject()->name()) : std::string();
        NuvroEngine::Debug::Log(System::String::New(speaker + kRepeatLogText));
        candidates.erase(std::remove_if(candidates.begin(), candidates.end(), [this](const VoiceEntryRef& each) { return each.Get() == lastPlayed.Get(); }),
                         candidates.end());
        // A lone character speaks again rather than picking from nothing.
        if (candidates.empty())
            candidates.push_back(lastPlayed);
    }
    const VoiceEntryRef picked = candidates[static_cast<size_t>(NuvroEngine::Random::Range(0, static_cast<int32_t>(candidates.size())))];
    // An empty entry can be drawn; that turn passes in silence and lastPlayed stays as it was.
    if (picked == nullptr)
        return;
    if (picked->character != nullptr)
    {
        picked->character->Play(kIdleAnimation);
        // Queued behind the idle animation, so the character goes on to it when the first one
        // ends.
        picked->character->Enqueue(kIdleFollowUp);
    }
    // The sound is optional: without a player or a clip the entry still counts as the last one
    // played.
    if (Ref<Game::Core::SoundPlayer> sounds = Game::Core::SoundPlayer::Instance(); sounds != nullptr && picked->idleClip != nullptr)
        sounds->PlayClip(picked->idleClip, false, kIdlePriority, Game::Core::SoundPlayer::kVoiceGroup, false, 1.0f, 0.0f);
    lastPlayed = picked;
}

// Opens the panel for one avatar. Each part is checked on its own, so a missing picture, name or
// voice doesn't stop the rest.
void AvatarPicker::SelectOption(int32_t kind)
{
    NuvroEngine::Debug::Log(System::String::New(std::to_string(kind) + kSelectedLogText));
    selected = kind;
    // The animator sits in the panel, so the panel is activated before the animator is told to
    // play.
    if (selectionPanel != nullptr)
        selectionPanel->SetActive(true);
    if (panelAnimator != nullptr)
        panelAnimator->Play(System::String::New(kOpenState));
    Ref<System::String> sprite;
    if (panelPicture != nullptr && OptionSpriteNames != nullptr && OptionSpriteNames->TryGetValue(kind, &sprite))
        panelPicture->Sprite().SetSprite(System::String::Utf8Of(sprite));
    if (panelName != nullptr)
        panelName->set_text(System::String::New(Game::Core::LocalizationService::GetText(AvatarKindName(kind))));

    if (voiceSource != nullptr && voiceSource->clip() != nullptr && voiceSource->isPlaying())
        voiceSource->Stop();
    if (VoiceEntries != nullptr && voiceSource != nullptr)
        for (const VoiceEntryRef& entry : *VoiceEntries)
        {
            // Entries of another avatar or without clips are passed over. If several match, the
            // last one is heard, because each sets the clip of the same source.
            if (entry == nullptr || entry->kind != selected || entry->selectionClips == nullptr || entry->selectionClips->Length() == 0)
                continue;
            voiceSource->set_clip((*entry->selectionClips)[NuvroEngine::Random::Range(0, entry->selectionClips->Length())]);
            voiceSource->Play();
        }
    StartCoroutine(UnlockConfirmAfterAnimation());
}

ScriptRuntime::IEnumerator AvatarPicker::UnlockConfirmAfterAnimation()
{
    // Waits a frame first, so IsPlaying isn't asked in the same frame in which SelectOption called
    // Play. Without a panel animator the buttons unlock right after that frame.
    co_yield nullptr;
    while (panelAnimator != nullptr && Game::Core::AnimatorHelper::IsPlaying(panelAnimator))
        co_yield nullptr;
    SetInput(backButton, true);
    SetInput(confirmButton, true);
}

void AvatarPicker::Confirm()
{
    // Saved first, so handlers of Confirmed and whatever follows the completed screen already read
    // the new choice.
    Game::Core::IAvatarChoice::Instance().SetChoice(AvatarKindName(selected));
    ClosePanel();
    Confirmed.Invoke();
    // The picker is the screen the opening's next scene shows: its choice completes it.
    Game::FrontEnd::ScreenFlowHub::RaiseCompleted();
}

// Plays the closing state but doesn't deactivate the panel. Confirm and back are locked again
// here, and the next SelectOption starts the coroutine that unlocks them.
void AvatarPicker::ClosePanel()
{
    if (panelAnimator != nullptr)
        panelAnimator->Play(System::String::New(kCloseState));
    SetInput(backButton, false);
    SetInput(confirmButton, false);
}
} // namespace Game::Collection

namespace
{
// Confirmed isn't a registered field, so the references its handlers hold are passed to the
// visitor here.
void TraverseAvatarPicker(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Collection::AvatarPicker*>(object)->Confirmed.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Collection::AvatarVoiceEntry, ScriptRuntime::Object, "Game.Collection.dll", "Game.Collection", "AvatarVoiceEntry")
{
    using Game::Collection::AvatarVoiceEntry;
    // The entries are plain script objects, not components, and are marked serializable as the
    // elements of VoiceEntries.
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("kind", &AvatarVoiceEntry::kind);
    c.Field("character", &AvatarVoiceEntry::character);
    c.Field("idleClip", &AvatarVoiceEntry::idleClip);
    c.Field("selectionClips", &AvatarVoiceEntry::selectionClips);
}

NUVRO_SCRIPT_CLASS(Game::Collection::AvatarPicker, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "AvatarPicker")
{
    using Game::Collection::AvatarPicker;
    // For state the picker builds while running, such as the countdown and the voice host: it is
    // registered but not serialized.
    constexpr int32_t kRunTime = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("OptionSpriteNames", &AvatarPicker::OptionSpriteNames);
    c.Field("optionButtons", &AvatarPicker::optionButtons);
    c.Field("languageObjects", &AvatarPicker::languageObjects);
    c.Field("selectionPanel", &AvatarPicker::selectionPanel);
    c.Field("panelName", &AvatarPicker::panelName);
    c.Field("panelPicture", &AvatarPicker::panelPicture);
    c.Field("confirmButton", &AvatarPicker::confirmButton);
    c.Field("backButton", &AvatarPicker::backButton);
    c.Field("closeButton", &AvatarPicker::closeButton);
    c.Field("secondCloseButton", &AvatarPicker::secondCloseButton);
    c.Field("introEvents", &AvatarPicker::introEvents);
    c.Field("VoiceEntries", &AvatarPicker::VoiceEntries);
    c.Field("IdleInterval", &AvatarPicker::IdleInterval);
    c.Field("selected", &AvatarPicker::selected, kRunTime);
    c.Field("lastPlayed", &AvatarPicker::lastPlayed, kRunTime);
    c.Field("panelAnimator", &AvatarPicker::panelAnimator, kRunTime);
    c.Field("idleCountdown", &AvatarPicker::idleCountdown, kRunTime);
    c.Field("voiceHost", &AvatarPicker::voiceHost, kRunTime);
    c.Field("voiceSource", &AvatarPicker::voiceSource, kRunTime);
    c.Traverse(&TraverseAvatarPicker);
    c.Method("ctor", &AvatarPicker::ctor);
    c.Method("Awake", &AvatarPicker::Awake);
    c.Method("OnEnable", &AvatarPicker::OnEnable);
    c.Method("OnDisable", &AvatarPicker::OnDisable);
    c.Method("Update", &AvatarPicker::Update);
    c.Method("get_Instance", &AvatarPicker::get_Instance);
    c.Method("set_Instance", &AvatarPicker::set_Instance);
    c.Method("SelectOption", &AvatarPicker::SelectOption);
    c.Method("Confirm", &AvatarPicker::Confirm);
    c.Method("ClosePanel", &AvatarPicker::ClosePanel);
    c.Method("OnBackClicked", &AvatarPicker::OnBackClicked);
    c.Method("PlayRandomIdle", &AvatarPicker::PlayRandomIdle);
    c.Method("OnAnimationEvent", &AvatarPicker::OnAnimationEvent);
    c.Method("UnlockConfirmAfterAnimation", &AvatarPicker::UnlockConfirmAfterAnimation);
}
