#pragma once
// The game's generic modal pop-up: an animated window with a title, a message, a number
// line, a confirm button, a cancel button and an optional third button. Callers spawn it
// from the object pool, fill its texts, listen to Confirmed or Cancelled (or wait for it
// to deactivate and read Result) and activate it. A press disables every button, plays the
// hide state to its end, raises the matching event and deactivates the window; on
// deactivation the listeners are dropped, so a pop-up taken again from the pool starts
// without any.

#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Platform/Sprite2D/UIItem.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace RichText
{
class RichTextBase;
}
namespace Sprite2DToolkit
{
class UIItemComponent;
}

namespace Game::FrontEnd
{
class PopupWidget : public NuvroEngine::NovaBehaviour
{
public:
    using Handler = ScriptRuntime::Delegate<void()>;
    using TextRef = ScriptRuntime::Ref<RichText::RichTextBase>;
    using ButtonRef = ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent>;

    static constexpr const char* kHideState = "Hide";
    static constexpr const char* kPopupLayer = "UI";
    static constexpr const char* kCountPrefix = "x";
    static constexpr const char* kCountFirstText = " (first)";
    static constexpr const char* kCountOtherText = "";
    static constexpr const char* kCoinSprite = "Coin";
    static constexpr const char* kSecondCurrencySprite = "Gem";
    static constexpr NuvroEngine::Color kEnabledColour{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr NuvroEngine::Color kDisabledColour{0.5f, 0.5f, 0.5f, 1.0f};

    // Colours the object's toolkit sprite and rich text, then each child's, depth first.
    static void SetColourRecursive(ScriptRuntime::Ref<NuvroEngine::GameObject> gameObject, NuvroEngine::Color colour);

    void add_Confirmed(const Handler& handler) { m_Confirmed.Add(handler); }
    void remove_Confirmed(const Handler& handler) { m_Confirmed.Remove(handler); }
    void add_Cancelled(const Handler& handler) { m_Cancelled.Add(handler); }
    void remove_Cancelled(const Handler& handler) { m_Cancelled.Remove(handler); }
    void RaiseConfirmed() { m_Confirmed.Invoke(); }
    void RaiseCancelled() { m_Cancelled.Invoke(); }
    size_t ListenerCount() const { return m_Confirmed.Count() + m_Cancelled.Count(); }
    bool Result() const { return result; }
    int32_t get_Result() const { return result ? 1 : 0; }
    int32_t get_Amount() const { return amount; }
    // Keeps a figure's release value (FigureInstance::ReleaseValue) as the amount.
    void SetupRelease(int32_t releaseValue) { amount = releaseValue; }

    virtual void OnEnable();
    virtual void OnDisable();
    void Confirm();
    void OnSecondaryReleased(Sprite2D::UIItem& item);
    void SetNumber(int32_t value);
    // The number line as a price: the currency's sprite (1 the second currency, any
    // other the coins) and the amount.
    void SetPrice(int32_t currency, int32_t amount);
    void SetCount(bool first, int32_t value);
    void DisableConfirm();
    void EnableConfirm();
    void UseSingleButton();
    void SetLayerRecursive();
    void SetTitle(const std::string& text);
    void SetMessage(const std::string& text);
    // Whether a close is under way (the buttons are off until the window deactivates).
    bool IsClosing() const { return closing; }

    ScriptRuntime::Ref<NuvroEngine::Animator> animator;
    TextRef titleText;
    TextRef messageText;
    ButtonRef confirmButton;
    ButtonRef cancelButton;
    ButtonRef extraButton;
    bool anyButtonCloses;
    TextRef numberText;
    ScriptRuntime::Event<> m_Confirmed;
    ScriptRuntime::Event<> m_Cancelled;
    bool result;
    bool closing;
    int32_t amount;

protected:
    // Whether the confirm button's click reaches Confirm (a subclass may take it off).
    void SubscribeConfirm(bool subscribe);

private:
    ScriptRuntime::IEnumerator CloseRoutine();
    void StartClose();
    void SetButtonsEnabled(bool enabled);

    int m_ConfirmHandler = 0;
    int m_CancelHandler = 0;
    int m_ExtraHandler = 0;
};
} // namespace Game::FrontEnd
