#pragma once
// The battle emotes: the player's panel of emote buttons with its own speech bubble, and
// the opponent's bubble. A click shows the emote in the own bubble (picture, sound,
// animator state) and sends its id to the peer of an online battle, whose opponent bubble
// shows it. Sending is rate-limited by a draining count: each emote adds one, each
// cooldown period takes one away, and at the maximum the panel locks under a cooldown
// overlay whose clip height shows what is left of the period.

#include <cstdint>
#include <memory>
#include <vector>

#include "Game/Abilities/Emotes/EmoteConfig.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/Sprite2D/ToolkitEvent.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Abilities
{
// Shows an emote's picture, sound and animator state in a bubble and runs the bubble's
// pop-in, hold and pop-out; shared by the panel's own bubble and the opponent's.
struct EmoteBubbleParts
{
    static constexpr float kPopSeconds = 0.25f;
    static constexpr float kHoldSeconds = 1.5f;
    static constexpr float kPopOvershoot = 3.0f;

    // The entry's picture, sound and state when the config has the id; whether it has.
    static bool ShowEntry(const ScriptRuntime::Ref<EmoteConfig>& config, int32_t id, const ScriptRuntime::Ref<NuvroEngine::Animator>& bubble,
                          const ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>& bubbleSprite);
    // Stops the running animation, scales the bubble to zero and pops it in and out.
    static std::shared_ptr<Tween::Sequence> Pop(std::shared_ptr<Tween::Sequence>& running, const ScriptRuntime::Ref<NuvroEngine::Animator>& bubble);
    // Stops the running animation and scales the bubble down to nothing.
    static void Shrink(std::shared_ptr<Tween::Sequence>& running, const ScriptRuntime::Ref<NuvroEngine::Animator>& bubble);
};

class EmoteButton : public NuvroEngine::NovaBehaviour
{
public:
    int32_t Id() const { return m_Id; }
    void set_Id(int32_t value) { m_Id = value; }
    // Keeps the id and shows the sprite by name.
    void Setup(int32_t id, ScriptRuntime::Ref<System::String> spriteName);

    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> m_Item;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_Icon;
    int32_t m_Id;
};

class EmotePanel : public NuvroEngine::NovaBehaviour
{
public:
    using Vector3 = NuvroEngine::Vector3;
    using SpriteList = System::Collections::Generic::List<ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>>;
    using ButtonArray = ScriptRuntime::Array<ScriptRuntime::Ref<EmoteButton>>;

    static constexpr float kDefaultSpacing = 30.0f;
    static constexpr float kSlideSeconds = 0.25f;
    // Screen heights in pixels at which the panel sits higher.
    static constexpr int32_t kRaisedHeights[] = {2436, 609};
    static constexpr float kRaise = 20.0f;
    static constexpr Sprite2D::Color kUsable{1, 1, 1, 1};
    static constexpr Sprite2D::Color kGreyed{0.5f, 0.5f, 0.5f, 1};
    // The numeric keypad's 1: a development shortcut that sends emote 3.
    static constexpr int32_t kSendShortcutKey = 257;
    static constexpr int32_t kShortcutEmote = 3;
    static constexpr const char* kSentLogText = "EmotePanel: emote sent";

    void ctor();
    ScriptRuntime::IEnumerator Start();
    void Update();
    void OnDestroy();

    void SetEnabled(bool on);
    void Send(int32_t id);

    // The handlers the buttons, the battle and the tweens are bound to.
    void Open();
    void Close();
    void PutAway();
    void Lock();
    void Unlock();
    void BubbleShown();
    void Return();
    void BubbleHidden();
    void OnTutorialStep(bool showsStep);
    void OnResumed();
    void OnEmoteClicked(Sprite2D::UIItem& item);

    bool IsOpen() const { return m_Open; }
    float Count() const { return m_Count; }

    ScriptRuntime::Ref<EmoteConfig> m_Config;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> m_MainButton;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_MainButtonSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::ClippedSpriteComponent> m_CooldownOverlay;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_Panel;
    ScriptRuntime::Ref<SpriteList> m_ButtonSprites;
    float m_MainButtonOutX;
    float m_PanelOutX;
    ScriptRuntime::Ref<NuvroEngine::Animator> m_Bubble;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_BubbleSprite;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_ButtonsParent;
    ScriptRuntime::Ref<EmoteButton> m_TemplateButton;
    float m_Spacing;
    ScriptRuntime::Ref<ButtonArray> m_Buttons;
    Vector3 m_MainButtonHome;
    Vector3 m_PanelHome;
    bool m_Open;
    bool m_Hidden;
    float m_Timer;
    float m_Count;
    bool m_Enabled;

private:
    void BuildButtons();
    void SetInteractive(bool on, bool force);
    void SetOverlayAlpha(float alpha);
    void SetButtonItemsEnabled(bool on);
    void TintButtons(Sprite2D::Color colour);
    void SlideMainButton(float x);
    void Unbind();

    std::shared_ptr<Tween::Sequence> m_BubbleTween;
    int m_MainClick = 0;
    std::vector<int> m_ButtonClicks;
    bool m_BoundBattle = false;
    bool m_BoundTutorial = false;
};

class EmoteBubble : public NuvroEngine::NovaBehaviour
{
public:
    // The numeric keypad's 2: a development shortcut that shows emote 8.
    static constexpr int32_t kShowShortcutKey = 258;
    static constexpr int32_t kShortcutEmote = 8;

    void ctor();
    void Start();
    void Update();
    void OnDestroy();

    void SetEnabled(bool on);
    // Shows an emote the peer sent; an id without an entry shows nothing but still pops.
    void Show(int32_t id);
    void Hide();

    ScriptRuntime::Ref<EmoteConfig> m_Config;
    ScriptRuntime::Ref<NuvroEngine::Animator> m_Bubble;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_BubbleSprite;
    bool m_Enabled;

private:
    std::shared_ptr<Tween::Sequence> m_BubbleTween;
    bool m_BoundPause = false;
};
} // namespace Game::Abilities
