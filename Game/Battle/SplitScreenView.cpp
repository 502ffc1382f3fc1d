/*
 * Keeps a split screen in step with two battle cameras. Update compares the cameras and, when they
 * part or meet, switches the second view with its inset and fades the divider; Show and Hide do
 * this on request for the camera that is not current. All three record the outcome in m_Shown, so
 * a repeated request does nothing, while m_Locked holds back Update alone. The angle, offset and
 * scale setters store a value and lay it onto the two halves and the divider.
 */
#include "Game/Battle/SplitScreenView.h"

#include <algorithm>

#include "Game/Battle/BattleCamera.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;
using NuvroEngine::Vector3;

namespace
{
// Compares squared lengths, which spares a square root; the limit of about 1e-10 corresponds to a
// distance of about 1e-5.
bool ApproximatelyEqual(Vector3 a, Vector3 b)
{
    const Vector3 d{a.x - b.x, a.y - b.y, a.z - b.z};
    return d.x * d.x + d.y * d.y + d.z * d.z < SplitScreenView::kEqualSquaredDistance;
}

// For unit quaternions the dot product is the cosine of half the angle between them, so the limit
// of 0.999999 tolerates a turn of roughly 0.16 degrees.
bool SameTurn(NuvroEngine::Quaternion a, NuvroEngine::Quaternion b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w > SplitScreenView::kEqualRotationDot;
}

// Replaces only the z angle and keeps the piece's x and y; a missing piece is skipped.
void TurnPiece(const Ref<NuvroEngine::Transform>& piece, float angle)
{
    if (piece == nullptr)
        return;
    const Vector3 euler = piece->localEulerAngles();
    piece->set_localEulerAngles(Vector3{euler.x, euler.y, angle});
}
} // namespace

// Sets only the fields with a non-zero start; the split angle and offset and the shown and locked
// flags are not touched here.
void SplitScreenView::ctor()
{
    m_FadeDuration = 0.15f;
    m_MinSplitDistance = 1.0f;
    m_MinSplitAngle = 1.0f;
    m_CameraAIsCurrent = true;
    m_SplitScale = 1.0f;
}

void SplitScreenView::OnValidate()
{
    // A value written straight to a field bypasses its setter, so the distance is clamped here (-2
    // becomes 0) and the angle is laid onto the pieces again.
    m_MinSplitDistance = std::max(0.0f, m_MinSplitDistance);
    ApplyAngle();
}

void SplitScreenView::SetCurrentCamera(Ref<NuvroEngine::Camera> camera)
{
    // Null, or a camera that is neither of the two, leaves the current choice as it was.
    if (camera.Get() == nullptr)
        return;
    if (camera.Get() == m_CameraA.Get())
        m_CameraAIsCurrent = true;
    else if (camera.Get() == m_CameraB.Get())
        m_CameraAIsCurrent = false;
}

void SplitScreenView::SetOtherView(const Ref<BattleCamera>& view, const Ref<NuvroEngine::GameObject>& inset, bool on)
{
    if (on)
    {
        // The inset goes on before the cameras and off after them, so this method never leaves the
        // cameras enabled over an inactive inset in between. Either reference may be null.
        if (inset != nullptr)
            inset->SetActive(true);
        if (view != nullptr)
            view->SetCamerasEnabled(true);
        return;
    }
    if (view != nullptr)
        view->SetCamerasEnabled(false);
    if (inset != nullptr)
        inset->SetActive(false);
}

void SplitScreenView::FadeDivider(float alpha)
{
    if (m_DividerRenderer == nullptr)
        return;
    Ref<NuvroEngine::Material> material = m_DividerRenderer->material();
    // Ends a fade still running on this material; otherwise two tweens would write its alpha when
    // the split is toggled within one fade duration.
    Tweening::TweenHost::Manager().Kill(material.Get());
    Tweening::Fade(material, alpha, m_FadeDuration);
}

void SplitScreenView::Show()
{
    if (m_Shown)
        return;
    if (m_CameraAIsCurrent)
        SetOtherView(m_ViewB, m_InsetB, true);
    else
        SetOtherView(m_ViewA, m_InsetA, true);
    FadeDivider(1.0f);
    m_Shown = true;
}

void SplitScreenView::Hide(bool lockAfterwards)
{
    if (!m_Shown)
        return;
    if (m_CameraAIsCurrent)
        SetOtherView(m_ViewB, m_InsetB, false);
    else
        SetOtherView(m_ViewA, m_InsetA, false);
    FadeDivider(0.0f);
    m_Shown = false;
    // Reached only if the split was showing, so Hide(true) on a hidden split does not lock. The
    // lock keeps Update from bringing the split back while the cameras are still apart.
    if (lockAfterwards)
        m_Locked = true;
}

void SplitScreenView::Update()
{
    if (m_Locked || m_CameraA == nullptr || m_CameraB == nullptr)
        return;
    Ref<NuvroEngine::Transform> a = m_CameraA->transform();
    Ref<NuvroEngine::Transform> b = m_CameraB->transform();
    const bool together = ApproximatelyEqual(a->position(), b->position()) && SameTurn(a->localRotation(), b->localRotation());
    // Only a disagreement between the flag and the cameras leads to action; shown and apart, or
    // hidden and together, falls through without restarting the divider's fade.
    if (m_Shown && together)
    {
        SetOtherView(m_ViewB, m_InsetB, false);
        FadeDivider(0.0f);
        m_Shown = false;
        return;
    }
    if (!m_Shown && !together)
    {
        SetOtherView(m_ViewB, m_InsetB, true);
        FadeDivider(1.0f);
        m_Shown = true;
    }
}

void SplitScreenView::set_SplitAngle(float value)
{
    if (value == m_SplitAngle)
        return;
    m_SplitAngle = value;
    ApplyAngle();
}

void SplitScreenView::set_SplitOffset(Vector3 value)
{
    // Offsets closer than about 1e-5 to the stored one are ignored, whereas the angle and scale
    // setters skip only an exactly equal value.
    if (ApproximatelyEqual(value, m_SplitOffset))
        return;
    m_SplitOffset = value;
    ApplyOffset();
}

void SplitScreenView::set_SplitScale(float value)
{
    if (value == m_SplitScale)
        return;
    m_SplitScale = value;
    ApplyScale();
}

void SplitScreenView::ApplyAngle()
{
    TurnPiece(m_HalfA, m_SplitAngle);
    TurnPiece(m_Divider, m_SplitAngle);
    // The second half faces the opposite way: an angle of 30 turns the first half and the divider
    // to 30 and this one to -150.
    TurnPiece(m_HalfB, m_SplitAngle - 180.0f);
}

void SplitScreenView::ApplyOffset()
{
    for (const Ref<NuvroEngine::Transform>* piece : {&m_HalfA, &m_HalfB, &m_Divider})
        if (*piece != nullptr)
        {
            // Each piece keeps its own depth: an offset of (3, 4, 9) moves it to x 3 and y 4, and
            // the 9 is not used.
            const Vector3 position = (*piece)->localPosition();
            (*piece)->set_localPosition(Vector3{m_SplitOffset.x, m_SplitOffset.y, position.z});
        }
}

void SplitScreenView::ApplyScale()
{
    for (const Ref<NuvroEngine::Transform>* piece : {&m_HalfA, &m_HalfB, &m_Divider})
        if (*piece != nullptr)
        {
            const Vector3 scale = (*piece)->localScale();
            (*piece)->set_localScale(Vector3{m_SplitScale, m_SplitScale, scale.z});
        }
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::SplitScreenView, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "SplitScreenView")
{
    using Game::Battle::SplitScreenView;
    c.Field("cameraA", &SplitScreenView::m_CameraA);
    c.Field("cameraB", &SplitScreenView::m_CameraB);
    c.Field("viewA", &SplitScreenView::m_ViewA);
    c.Field("viewB", &SplitScreenView::m_ViewB);
    c.Field("halfA", &SplitScreenView::m_HalfA);
    c.Field("halfB", &SplitScreenView::m_HalfB);
    c.Field("divider", &SplitScreenView::m_Divider);
    c.Field("insetB", &SplitScreenView::m_InsetB);
    c.Field("insetA", &SplitScreenView::m_InsetA);
    c.Field("dividerRenderer", &SplitScreenView::m_DividerRenderer);
    c.Field("fadeDuration", &SplitScreenView::m_FadeDuration);
    c.Field("minSplitDistance", &SplitScreenView::m_MinSplitDistance);
    c.Field("minSplitAngle", &SplitScreenView::m_MinSplitAngle);
    c.Field("cameraAIsCurrent", &SplitScreenView::m_CameraAIsCurrent);
    c.Field("shown", &SplitScreenView::m_Shown);
    c.Field("locked", &SplitScreenView::m_Locked);
    c.Field("splitAngle", &SplitScreenView::m_SplitAngle);
    c.Field("splitOffset", &SplitScreenView::m_SplitOffset);
    c.Field("splitScale", &SplitScreenView::m_SplitScale);
    c.Method("ctor", &SplitScreenView::ctor);
    c.Method("OnValidate", &SplitScreenView::OnValidate);
    c.Method("Update", &SplitScreenView::Update);
    c.Method("SetCurrentCamera", &SplitScreenView::SetCurrentCamera);
    c.Method("get_CurrentCamera", &SplitScreenView::CurrentCamera);
    c.Method("Show", &SplitScreenView::Show);
    c.Method("Hide", &SplitScreenView::Hide);
    c.Method("get_Shown", &SplitScreenView::Shown);
    // Writes the flag alone, without switching a view or fading the divider as Show and Hide do.
    c.Method("set_Shown", &SplitScreenView::set_Shown);
    c.Method("get_Locked", &SplitScreenView::Locked);
    c.Method("set_Locked", &SplitScreenView::set_Locked);
    c.Method("get_SplitAngle", &SplitScreenView::SplitAngle);
    c.Method("set_SplitAngle", &SplitScreenView::set_SplitAngle);
    c.Method("get_SplitOffset", &SplitScreenView::SplitOffset);
    c.Method("set_SplitOffset", &SplitScreenView::set_SplitOffset);
    c.Method("get_SplitScale", &SplitScreenView::SplitScale);
    c.Method("set_SplitScale", &SplitScreenView::set_SplitScale);
}
