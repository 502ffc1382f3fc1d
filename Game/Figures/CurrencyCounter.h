#pragma once
// A label that counts its shown amount towards the player's balance of one currency
// (faster the larger the gap: a count over a gap of d digits runs at 10^d per second, at
// least 100)
// and slides in and out along its local x; set to show itself, it slides in when the
// balance changes and out again once the count has settled and a pause has passed.

#include <cstdint>
#include <memory>
#include <string>

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Tween
{
class Tween;
} // namespace Tween

namespace RichText
{
class RichTextBase;
} // namespace RichText

namespace Sprite2DToolkit
{
class SlicedSpriteComponent;
} // namespace Sprite2DToolkit

namespace Game::Figures
{
class PlayerData;

class CurrencyCounter : public NuvroEngine::NovaBehaviour
{
public:
    // The label's text: the amount, a space and the currency's symbol.
    static std::string Symbol(int32_t currencyType);
    static constexpr float kPunchScale = 1.2f;
    static constexpr float kPunchSeconds = 0.2f;
    static constexpr float kMinimumSpeed = 100.0f;

    void ctor();
    void Update();
    void OnDestroy();

    void Bind(ScriptRuntime::Ref<PlayerData> record);
    // Out of line: the header knows the player data only by name.
    void set_PlayerData(ScriptRuntime::Ref<PlayerData> record);
    int32_t Balance() const;
    void Show();
    void Hide();
    void ScheduleHide();
    void ResetToBalance();
    // Counted on screen before the record changes: shown and target move by the delta.
    void AddInstant(int32_t delta);
    void Punch();
    void set_ShowCommas(bool value);
    void set_Visible(bool value);
    void OnCurrencyChanged(int32_t currencyType, int32_t balance);
    std::string Text() const;

    int32_t currencyType;
    ScriptRuntime::Ref<RichText::RichTextBase> label;
    ScriptRuntime::Ref<Sprite2DToolkit::SlicedSpriteComponent> panel;
    float rate;
    bool showCommas;
    bool autoUpdate;
    bool autoShow;
    float hideDelay;
    float showHideDuration;
    int32_t displayAmount;
    int32_t targetAmount;
    float hideCountdown;
    std::shared_ptr<Tween::Tween> punchTween;
    bool IsShown;
    bool HidePending;
    bool Visible;
    ScriptRuntime::Ref<Game::Figures::PlayerData> Record;

private:
    void WriteText();
    void Subscribe(bool on);

    bool m_Counting = false;
    int32_t m_CountTarget = 0;
    float m_CountSpeed = kMinimumSpeed;
};
} // namespace Game::Figures
