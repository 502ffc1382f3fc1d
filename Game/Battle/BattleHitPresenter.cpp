/*
 * Turns hits, notices and free texts into pooled damage popups on the HUD. Each show first asks
 * the battle-text setting, then takes a popup from the pool, maps a world point to the HUD through
 * the camera the figure is seen by, adds a fixed offset, places the popup, fills it and only then
 * activates it. That last order matters, because a popup plays its state when it is enabled. The
 * presenter is a single lazily made object, and it fetches the battle manager again whenever its
 * cached one is gone. The anchor queries use the same mapping but ignore the setting.
 */
#include "Game/Battle/BattleHitPresenter.h"

#include "ScriptApi/CoreModule/Debug.h"

#include <string>

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;
using NuvroEngine::Vector3;
namespace Texts = VisualTexts;

namespace
{
// Filled by Instance(), and emptied by ResetStatics() or by the presenter's own OnDestroy().
ScriptRuntime::RunObject<BattleHitPresenter> s_HitPresenter;

// Offsets are added after the mapping to the HUD, so they are in HUD units and do not depend on
// the battle camera. A hit over a point that maps to (10, 20, 30) is placed at (10, -40, 130).
constexpr Vector3 kHitOffset{0, -60, 100};
constexpr Vector3 kTextOffset{0, -10, 100};
constexpr Vector3 kAnchorOffset{0, -30, 100};

Vector3 Plus(Vector3 a, Vector3 b)
{
    return Vector3{a.x + b.x, a.y + b.y, a.z + b.z};
}

// Compares records by identity, so two records with equal values stay distinct. A missing team or
// record counts as not listed.
bool PresenterTeamListsRecord(const BattleManager::TeamList& team, const Ref<FigureStats>& record)
{
    if (team == nullptr || record == nullptr)
        return false;
    for (const Ref<FigureStats>& listed : *team.Get())
        if (listed.Get() == record.Get())
            return true;
    return false;
}

// Replaces the first occurrence only and cuts exactly three characters, the length of a marker
// such as "{0}"; a longer marker would leave its tail in the text. Text without the marker comes
// back unchanged.
std::string ReplaceArgument(std::string text, const char* marker, const std::string& value)
{
    const size_t at = text.find(marker);
    if (at != std::string::npos)
        text.replace(at, 3, value);
    return text;
}

bool TextsShown()
{
    return BattleTuning::Current().ShowBattleTexts();
}
} // namespace

Ref<BattleHitPresenter> BattleHitPresenter::Instance()
{
    BattleHitPresenter* presenter = s_HitPresenter.Get();
    // The engine's own object test is used, not a plain null check, so that a destroyed presenter
    // is replaced and not handed out.
    if (NuvroEngine::Object::op_Implicit(presenter))
        return Ref<BattleHitPresenter>(presenter);
    Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(Texts::kPresenterObjectName));
    Ref<BattleHitPresenter> made = host->AddComponent<BattleHitPresenter>();
    s_HitPresenter.Set(made);
    return made;
}

void BattleHitPresenter::ResetStatics()
{
    // Only forgets the presenter; its game object is not destroyed here.
    s_HitPresenter.Set(nullptr);
}

void BattleHitPresenter::OnDestroy()
{
    // A presenter that is no longer the registered one must not clear the entry of its successor.
    if (s_HitPresenter.Get() == this)
        s_HitPresenter.Set(nullptr);
    m_Manager = nullptr;
}

Ref<BattleManager> BattleHitPresenter::Manager()
{
    if (!NuvroEngine::Object::op_Implicit(m_Manager.Get()))
        m_Manager = BattleManager::Instance();
    return m_Manager;
}

// Picks the camera by precedence. Without a split the current camera serves everyone; in a split,
// the first camera's split shot wins over the second's, and either one takes every figure. Only
// when neither is shown does the team decide, and a figure not listed in the first team falls to
// the second camera.
Ref<NuvroEngine::Camera> BattleHitPresenter::CameraFor(FigureRef figure)
{
    Ref<BattleManager> manager = Manager();
    const Ref<SplitScreenView>& split = manager->m_SplitView;
    if (!split->Shown())
        return split->CurrentCamera();
    const Ref<BattleCamera>& first = manager->m_FirstCamera;
    const Ref<BattleCamera>& second = manager->m_SecondCamera;
    if (first->SplitShotShown())
        return first->m_ViewCamera;
    if (second->SplitShotShown())
        return second->m_ViewCamera;
    return PresenterTeamListsRecord(manager->FirstTeam(), figure->Stats()) ? first->m_ViewCamera : second->m_ViewCamera;
}

// Goes from the battle world to screen coordinates through the figure's camera, then from the
// screen into the HUD camera's world. The screen point's depth is passed along, so it affects the
// resulting z.
Vector3 BattleHitPresenter::HudPoint(const FigureRef& figure, Vector3 world)
{
    const Vector3 screen = CameraFor(figure)->WorldToScreenPoint(world);
    return Manager()->m_HudCamera->ScreenToWorldPoint(screen);
}

Ref<DamagePopup> BattleHitPresenter::SpawnPopup()
{
    Ref<DamagePopup> popup = Core::ObjectPool::Spawn<DamagePopup>(System::String::New(Texts::kDamagePopupPath), Vector3{0, 0, 0}, false);
    // A popup without its main text counts as none, since the lines below and the callers write to
    // that text unchecked.
    if (popup == nullptr || popup->m_MainText == nullptr)
    {
        NuvroEngine::Debug::LogWarning(System::String::New(kNoPopupWarning));
        return nullptr;
    }
    // Popups are reused, and ShowText may have left auto-sizing on, so both settings are written
    // at every spawn.
    popup->m_MainText->set_enableAutoSizing(false);
    popup->m_MainText->set_fontSize(kPopupFontSize);
    return popup;
}

Vector3 BattleHitPresenter::Scatter(Vector3 position)
{
    // The integer range leaves out its upper bound, so x moves by -30 to 29 and y by -30 to 19. X
    // is drawn before y; swapping the draws would change the result for a given seed.
    const int32_t x = NuvroEngine::Random::Range(-kScatterX, kScatterX);
    const int32_t y = NuvroEngine::Random::Range(-kScatterDown, kScatterUp);
    return Vector3{position.x + static_cast<float>(x), position.y + static_cast<float>(y), position.z};
}

void BattleHitPresenter::Place(const Ref<DamagePopup>& popup, Vector3 position)
{
    popup->transform()->set_position(position);
}

void BattleHitPresenter::Activate(const Ref<DamagePopup>& popup)
{
    popup->gameObject()->SetActive(true);
}

void BattleHitPresenter::ShowAmount(Ref<AmountNotice> notice, FigureRef figure)
{
    // Refused before spawning, so a text that is not shown takes nothing from the pool.
    if (!TextsShown() || !notice->show)
        return;
    Ref<DamagePopup> popup = SpawnPopup();
    if (popup == nullptr)
        return;
    Place(popup, Plus(HudPoint(figure, figure->m_EffectAnchor->position()), kHitOffset));
    popup->ShowAmount(notice);
    Activate(popup);
}

void BattleHitPresenter::ShowHit(Ref<HitResult> hit, FigureRef figure)
{
    if (!TextsShown() || !hit->showNumbers())
        return;
    Ref<DamagePopup> popup = SpawnPopup();
    if (popup == nullptr)
        return;
    Vector3 position = Plus(HudPoint(figure, figure->m_EffectAnchor->position()), kHitOffset);
    if (hit->scatter())
        position = Scatter(position);
    Place(popup, position);
    popup->ShowHit(hit, System::String::New(Texts::kHitPopupState));
    Activate(popup);
}

// Unlike ShowHit, this starts from the caller's world point and animation state, and does not ask
// the hit whether its numbers are to be shown. Scatter still applies.
void BattleHitPresenter::ShowHitAt(Ref<HitResult> hit, FigureRef figure, Ref<System::String> state, Vector3 point)
{
    if (!TextsShown())
        return;
    Ref<DamagePopup> popup = SpawnPopup();
    if (popup == nullptr)
        return;
    Vector3 position = Plus(HudPoint(figure, point), kHitOffset);
    if (hit->scatter())
        position = Scatter(position);
    Place(popup, position);
    popup->ShowHit(hit, std::move(state));
    Activate(popup);
}

// Builds the text and leaves popup and placement to ShowText. The fixed kind ignores both amount
// and name.
void BattleHitPresenter::ShowNotice(Ref<ValueNotice> notice, FigureRef figure)
{
    if (!TextsShown() || !notice->show)
        return;
    std::string text;
    if (notice->kind == ValueNotice::kFixedTextKind)
        text = Core::LocalizationService::GetText(Texts::kFixedNoticeKey, Texts::kBattleTable);
    else
    {
        // A notice without a name key gets an empty name, and the rest of the format is still
        // filled.
        const std::string name = notice->nameKey == nullptr ? std::string() : Core::LocalizationService::GetText(notice->nameKey->ToUtf8(), Texts::kBattleTable);
        text = Texts::kNoticeFormat;
        // Only the sign of a positive amount is chosen here; a negative number brings its own
        // minus from to_string. With the name "Speed", 5 gives "+5 Speed", 0 gives "0 Speed" and
        // -5 gives "-5 Speed". The name goes in last, so a marker inside it is not replaced.
        text = ReplaceArgument(text, "{0}", notice->amount > 0 ? Texts::kPositiveSign : Texts::kOtherSign);
        text = ReplaceArgument(text, "{1}", std::to_string(notice->amount));
        text = ReplaceArgument(text, "{2}", name);
    }
    ShowText(System::String::New(text), std::move(figure), false);
}

void BattleHitPresenter::ShowText(Ref<System::String> text, FigureRef figure, bool autoSize)
{
    if (!TextsShown())
        return;
    Ref<DamagePopup> popup = SpawnPopup();
    if (popup == nullptr)
        return;
    // Overrides the auto-sizing that SpawnPopup has just turned off.
    popup->m_MainText->set_enableAutoSizing(autoSize);
    Vector3 position = Plus(HudPoint(figure, figure->m_EffectAnchor->position()), kTextOffset);
    // Without a game camera there is no corner to measure from, and the text stays at its plain
    // offset.
    if (Ref<Core::GameCamera> gameCamera = Core::GameCamera::Instance())
    {
        Ref<NuvroEngine::Transform> corner = gameCamera->UpperRightAnchor();
        const float top = corner->position().y;
        // Negative when the text is less than the margin below the corner. With the corner at 500
        // and the text at 400 it is 500 - 548 = -48, so the text moves to 352, plus the anchor's
        // inset if it has one. A text at 300 gives 52 and stays.
        const float below = top - (position.y + kTopMargin);
        if (below < 0.0f)
        {
            Ref<Sprite2DToolkit::CameraAnchorComponent> anchor = corner->GetComponent<Sprite2DToolkit::CameraAnchorComponent>();
            position.y = position.y + below + (anchor != nullptr ? anchor->VerticalInset() : 0.0f);
        }
    }
    Place(popup, position);
    popup->ShowText(std::move(text));
    Activate(popup);
}

// Falls back to the effect anchor when the figure has no camera anchor, even if the caller asked
// for that one.
Vector3 BattleHitPresenter::AnchorPoint(FigureRef figure, bool useCameraAnchor)
{
    const Ref<NuvroEngine::Transform>& anchor = useCameraAnchor && figure->m_CameraAnchor != nullptr ? figure->m_CameraAnchor : figure->m_EffectAnchor;
    return Plus(HudPoint(figure, anchor->position()), kAnchorOffset);
}

Vector3 BattleHitPresenter::ToHud(FigureRef figure, Ref<NuvroEngine::Transform> target)
{
    return HudPoint(figure, target->position());
}
} // namespace Game::Battle

// Lists the instance methods callers use; the static functions and the private helpers are not
// registered.
NUVRO_SCRIPT_CLASS(Game::Battle::BattleHitPresenter, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "BattleHitPresenter")
{
    using Game::Battle::BattleHitPresenter;
    c.Field("manager", &BattleHitPresenter::m_Manager);
    c.Method("OnDestroy", &BattleHitPresenter::OnDestroy);
    c.Method("ShowAmount", &BattleHitPresenter::ShowAmount);
    c.Method("ShowHit", &BattleHitPresenter::ShowHit);
    c.Method("ShowHitAt", &BattleHitPresenter::ShowHitAt);
    c.Method("ShowNotice", &BattleHitPresenter::ShowNotice);
    c.Method("ShowText", &BattleHitPresenter::ShowText);
    c.Method("AnchorPoint", &BattleHitPresenter::AnchorPoint);
    c.Method("ToHud", &BattleHitPresenter::ToHud);
    c.Method("CameraFor", &BattleHitPresenter::CameraFor);
}
