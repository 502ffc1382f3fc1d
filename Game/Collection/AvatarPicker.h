#pragma once
// The screen on which a new player picks one of the five avatar characters: the five
// characters stand on it saying idle lines at random intervals (never the same character
// twice in a row); tapping one opens the selection panel with the character's picture,
// name and one of its selection lines; confirming saves the choice through the avatar
// choice service and raises Confirmed and the completion of the screen flow the opening
// waits for. The options take taps once the intro's marker event has come; confirm and
// back once the panel's opening animation has ended.

#include <array>
#include <cstddef>
#include <cstdint>

#include "Game/Collection/AvatarKind.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/SpriteAnimation/SpriteAnimationPlayer.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/AudioModule/AudioSource.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Collection
{
// One character's voice: its kind, the player of its animations, its idle line and the
// lines one of which it says when selected.
class AvatarVoiceEntry : public ScriptRuntime::Object
{
public:
    int32_t kind;
    ScriptRuntime::Ref<Game::Core::SpriteAnimationPlayer> character;
    ScriptRuntime::Ref<NuvroEngine::AudioClip> idleClip;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::AudioClip>>> selectionClips;
};

class AvatarPicker : public NuvroEngine::NovaBehaviour
{
public:
    using VoiceEntryRef = ScriptRuntime::Ref<AvatarVoiceEntry>;
    using ButtonRef = ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent>;

    static constexpr const char* kOpenState = "Open";
    static constexpr const char* kCloseState = "Close";
    static constexpr const char* kIdleAnimation = "Talk";
    static constexpr const char* kIdleFollowUp = "Idle";
    // The text of the intro's event that opens the options.
    static constexpr const char* kIntroMarker = "AvatarOptionsReady";
    static constexpr const char* kVoiceHostName = "AvatarVoice";
    static constexpr const char* kSelectedLogText = ": avatar selected";
    static constexpr const char* kRepeatLogText = " spoke last; another one speaks";
    // The language whose texts the third language object holds, and the two whose longer
    // texts move the second one down.
    static constexpr int32_t kThirdObjectLanguage = 184;
    static constexpr int32_t kLongTextLanguages[] = {147, 57};
    static constexpr float kLongTextY = -20.0f;
    static constexpr float kLongTextHeight = 40.0f;
    static constexpr int32_t kIdlePriority = 128;

    static ScriptRuntime::Ref<AvatarPicker> get_Instance();
    static void set_Instance(ScriptRuntime::Ref<AvatarPicker> picker);
    static void ResetStatics();

    void ctor();
    void Awake();
    void OnEnable();
    void OnDisable();
    void Update();

    void SelectOption(int32_t kind);
    void Confirm();
    void ClosePanel();
    void OnBackClicked() { ClosePanel(); }
    void PlayRandomIdle();
    void OnAnimationEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);
    ScriptRuntime::IEnumerator UnlockConfirmAfterAnimation();
    void add_Confirmed(const ScriptRuntime::Delegate<void()>& handler) { Confirmed.Add(handler); }
    void remove_Confirmed(const ScriptRuntime::Delegate<void()>& handler) { Confirmed.Remove(handler); }

    // Avatar kind to the sprite name of the panel's picture.
    ScriptRuntime::Ref<System::Collections::Generic::Dictionary<int32_t, ScriptRuntime::Ref<System::String>>> OptionSpriteNames;
    ScriptRuntime::Event<> Confirmed;
    // The option buttons, in the order of the kinds 1, 2, 4, 8, 16.
    ScriptRuntime::Ref<ScriptRuntime::Array<ButtonRef>> optionButtons;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::GameObject>>> languageObjects;
    ScriptRuntime::Ref<NuvroEngine::GameObject> selectionPanel;
    ScriptRuntime::Ref<RichText::RichTextBase> panelName;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> panelPicture;
    ButtonRef confirmButton;
    ButtonRef backButton;
    ButtonRef closeButton;
    ButtonRef secondCloseButton;
    ScriptRuntime::Ref<Game::Core::AnimatorHelper> introEvents;
    ScriptRuntime::Ref<ScriptRuntime::Array<VoiceEntryRef>> VoiceEntries;
    // The shortest and longest seconds between idle lines.
    NuvroEngine::Vector2 IdleInterval;

    int32_t selected;
    VoiceEntryRef lastPlayed;
    ScriptRuntime::Ref<NuvroEngine::Animator> panelAnimator;
    float idleCountdown;
    ScriptRuntime::Ref<NuvroEngine::GameObject> voiceHost;
    ScriptRuntime::Ref<NuvroEngine::AudioSource> voiceSource;

private:
    // The buttons in the order the click handlers go on: the five options, confirm, back
    // and the two close buttons (null where the scene has none).
    static constexpr size_t kButtonCount = 9;
    std::array<ButtonRef, kButtonCount> Buttons() const;
    void SetInput(const ButtonRef& button, bool enabled);
    void LayOutForLanguage();

    // The ids of the click handlers added while enabled (0 for none), to take out again.
    std::array<int, kButtonCount> m_ClickIds{};
};
} // namespace Game::Collection
