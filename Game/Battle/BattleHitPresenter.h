#pragma once
// The floating battle texts on the HUD: a hit's numbers, a record's amount and value
// notices and free texts over a figure, each a pooled damage popup placed over the figure
// as the figure's side camera sees it; and where a figure's anchors lie on the HUD. A
// game setting turns all texts off.

#include "Game/Battle/BattleFigure.h"
#include "Game/Battle/BattleNotices.h"
#include "Game/Battle/DamagePopup.h"
#include "Game/Battle/HitResult.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class BattleManager;

class BattleHitPresenter : public NuvroEngine::NovaBehaviour
{
public:
    using Vector3 = NuvroEngine::Vector3;
    using FigureRef = ScriptRuntime::Ref<BattleFigure>;

    static constexpr float kPopupFontSize = 45.0f;
    static constexpr const char* kNoPopupWarning = "BattleHitPresenter: the pool has no damage popup to give; the text is not shown";
    // A text keeps this far below the top of the screen.
    static constexpr float kTopMargin = 148.0f;
    static constexpr int32_t kScatterX = 30;
    static constexpr int32_t kScatterDown = 30;
    static constexpr int32_t kScatterUp = 20;

    // The presenter, made on a game object of its own when there is none.
    static ScriptRuntime::Ref<BattleHitPresenter> Instance();
    static void ResetStatics();

    void OnDestroy();

    void ShowAmount(ScriptRuntime::Ref<AmountNotice> notice, FigureRef figure);
    void ShowHit(ScriptRuntime::Ref<HitResult> hit, FigureRef figure);
    void ShowHitAt(ScriptRuntime::Ref<HitResult> hit, FigureRef figure, ScriptRuntime::Ref<System::String> state, Vector3 point);
    void ShowNotice(ScriptRuntime::Ref<ValueNotice> notice, FigureRef figure);
    void ShowText(ScriptRuntime::Ref<System::String> text, FigureRef figure, bool autoSize);
    Vector3 AnchorPoint(FigureRef figure, bool useCameraAnchor);
    Vector3 ToHud(FigureRef figure, ScriptRuntime::Ref<NuvroEngine::Transform> target);
    ScriptRuntime::Ref<NuvroEngine::Camera> CameraFor(FigureRef figure);

    ScriptRuntime::Ref<BattleManager> m_Manager;

private:
    ScriptRuntime::Ref<BattleManager> Manager();
    Vector3 HudPoint(const FigureRef& figure, Vector3 world);
    // A popup from the pool with its font set; none, with a warning, when the pool has
    // none to give (the show then shows nothing).
    ScriptRuntime::Ref<DamagePopup> SpawnPopup();
    static Vector3 Scatter(Vector3 position);
    static void Place(const ScriptRuntime::Ref<DamagePopup>& popup, Vector3 position);
    static void Activate(const ScriptRuntime::Ref<DamagePopup>& popup);
};
} // namespace Game::Battle
