#pragma once
// The split-screen view over the two battle cameras: which one is current, and the split
// shown whenever the two stand at different places or turn differently (the other
// camera's view switched on, its inset shown, the divider faded in). The split's angle,
// offset and scale are what the battle cameras tween during their cut-in shots.

#include "Game/Toolkits/Tween/TweenFades.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game::Battle
{
class BattleCamera;

class SplitScreenView : public NuvroEngine::NovaBehaviour
{
public:
    // The engine's approximate equality of vectors and of rotations.
    static constexpr float kEqualSquaredDistance = 9.99999944e-11f;
    static constexpr float kEqualRotationDot = 0.999999f;

    virtual ~SplitScreenView() = default;

    void ctor();
    void OnValidate();
    void Update();

    void SetCurrentCamera(ScriptRuntime::Ref<NuvroEngine::Camera> camera);
    ScriptRuntime::Ref<NuvroEngine::Camera> CurrentCamera() const { return m_CameraAIsCurrent ? m_CameraA : m_CameraB; }
    void Show();
    void Hide(bool lockAfterwards);

    bool Shown() const { return m_Shown; }
    void set_Shown(bool value) { m_Shown = value; }
    bool IsSplit() const { return m_Shown; }
    bool Locked() const { return m_Locked; }
    void set_Locked(bool value) { m_Locked = value; }
    float SplitAngle() const { return m_SplitAngle; }
    void set_SplitAngle(float value);
    NuvroEngine::Vector3 SplitOffset() const { return m_SplitOffset; }
    void set_SplitOffset(NuvroEngine::Vector3 value);
    float SplitScale() const { return m_SplitScale; }
    void set_SplitScale(float value);

    ScriptRuntime::Ref<NuvroEngine::Camera> m_CameraA;
    ScriptRuntime::Ref<NuvroEngine::Camera> m_CameraB;
    ScriptRuntime::Ref<BattleCamera> m_ViewA;
    ScriptRuntime::Ref<BattleCamera> m_ViewB;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_HalfA;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_HalfB;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_Divider;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_InsetB;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_InsetA;
    ScriptRuntime::Ref<NuvroEngine::Renderer> m_DividerRenderer;
    float m_FadeDuration;
    float m_MinSplitDistance;
    float m_MinSplitAngle;
    bool m_CameraAIsCurrent;
    bool m_Shown;
    bool m_Locked;
    float m_SplitAngle;
    NuvroEngine::Vector3 m_SplitOffset;
    float m_SplitScale;

private:
    void ApplyAngle();
    void ApplyOffset();
    void ApplyScale();
    void FadeDivider(float alpha);
    // Shows or hides the camera's view with its inset.
    void SetOtherView(const ScriptRuntime::Ref<BattleCamera>& view, const ScriptRuntime::Ref<NuvroEngine::GameObject>& inset, bool on);
};
} // namespace Game::Battle
