#pragma once
// Small behaviours of the battle view: the per-device camera offset for notched screens,
// an object that follows a figure's camera anchor and faces the figure's camera,
// renderers that hide while they or their parent are scaled to nothing, and an object that
// survives scene loads.

#include <cstdint>

#include "Game/Battle/BattleCamera.h"
#include "Game/Battle/BattleFigure.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game::Battle
{
class BattleCameraOffsetAdapter : public NuvroEngine::NovaBehaviour
{
public:
    // Screen heights in pixels of the notched devices.
    static constexpr int32_t kNotchedHeights[] = {2436, 609, 1792};

    void Awake();
    void Start();
    void ApplyOffset();

    ScriptRuntime::Ref<BattleCamera> m_BattleCamera;
    NuvroEngine::Vector3 m_DefaultOffset;
    NuvroEngine::Vector3 m_NotchOffset;
    ScriptRuntime::Ref<System::String> m_DeviceModel;
};

class FigureFollower : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kFollowRate = 12.0f;

    void ctor();
    void Update();
    void SetFigure(ScriptRuntime::Ref<BattleFigure> figure);
    void AssignFigure(ScriptRuntime::Ref<BattleFigure> figure) { SetFigure(std::move(figure)); }
    void ClearFigure() { m_Figure = nullptr; }
    const ScriptRuntime::Ref<BattleFigure>& Figure() const { return m_Figure; }

    ScriptRuntime::Ref<NuvroEngine::Component> m_LookTarget;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_FollowTarget;
    NuvroEngine::Vector3 m_FollowOffset;
    ScriptRuntime::Ref<BattleFigure> m_Figure;
};

class ScaleRendererCuller : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kHiddenScale = 0.01f;

    void ctor();
    void Start();
    void Update();

    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::Renderer>>> m_Renderers;
};

class PersistAcrossScenes : public NuvroEngine::NovaBehaviour
{
public:
    void Awake();
};
} // namespace Game::Battle
