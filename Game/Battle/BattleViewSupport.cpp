/*
 * Four small script components for the battle scene, followed by their registration with the
 * script runtime. The offset adapter looks up its camera and device model in Awake, and Start then
 * chooses an offset from them and has the camera move to its framing. The follower takes its
 * targets from SetFigure, which places it at once, and Update then eases it along frame by frame.
 * The culler gathers its renderers once in Start and decides their visibility again in every
 * Update.
 */
#include "Game/Battle/BattleViewSupport.h"

#include <algorithm>

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleVisualTexts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;
using NuvroEngine::Vector3;
namespace Texts = VisualTexts;

void BattleCameraOffsetAdapter::Awake()
{
    // A camera already set on the component wins; otherwise it must sit on the same object.
    if (m_BattleCamera == nullptr)
        m_BattleCamera = GetComponent<BattleCamera>();
    m_DeviceModel = NuvroEngine::SystemInfo::deviceModel();
    NuvroEngine::Debug::Log(m_DeviceModel);
}

void BattleCameraOffsetAdapter::ApplyOffset()
{
    if (m_BattleCamera == nullptr)
        return;
    const int32_t height = NuvroEngine::Screen::height();
    // Heights match exactly, with no range: 2436 counts as notched, 2435 goes on to the model
    // check.
    bool notched = std::find(std::begin(kNotchedHeights), std::end(kNotchedHeights), height) != std::end(kNotchedHeights);
    // The model is consulted only when the height is not listed, and a null model counts as not
    // notched.
    if (!notched)
        notched = m_DeviceModel != nullptr && m_DeviceModel->ToUtf8() == Texts::kNotchedDeviceModel;
    m_BattleCamera->m_CameraOffset = notched ? m_NotchOffset : m_DefaultOffset;
}

void BattleCameraOffsetAdapter::Start()
{
    // The offset has to be stored before MoveToFramed, because ApplyOffset itself only writes the
    // field.
    ApplyOffset();
    if (m_BattleCamera != nullptr)
        m_BattleCamera->MoveToFramed(false, 0.0f);
}

void FigureFollower::ctor()
{
    m_FollowOffset = Vector3{0.0f, 1.55f, 0.0f};
}

void FigureFollower::Update()
{
    // The two targets are independent and either may be null. Turning comes before moving, so the
    // facing is worked out from the position the follower had before this frame's step.
    if (m_LookTarget != nullptr)
        transform()->LookAt(m_LookTarget->transform()->position(), Vector3{0, 1, 0});
    if (m_FollowTarget != nullptr)
    {
        const Vector3 from = transform()->position();
        const Vector3 target = m_FollowTarget->position();
        const Vector3 goal{target.x + m_FollowOffset.x, target.y + m_FollowOffset.y, target.z + m_FollowOffset.z};
        // Share of the remaining distance covered this frame: 0.2 at 1/60 s. The clamp makes a
        // frame of 1/12 s or longer land on the goal instead of passing it.
        const float t = std::clamp(NuvroEngine::Time::deltaTime() * kFollowRate, 0.0f, 1.0f);
        transform()->set_position(Vector3{from.x + (goal.x - from.x) * t, from.y + (goal.y - from.y) * t, from.z + (goal.z - from.z) * t});
    }
}

void FigureFollower::SetFigure(Ref<BattleFigure> figure)
{
    // Passing the current figure again changes nothing, so the follower goes on easing. After
    // ClearFigure the same figure counts as new and places it again.
    if (figure.Get() == m_Figure.Get())
        return;
    m_Figure = std::move(figure);
    // A null figure drops only the figure; both targets stay, and Update keeps using them.
    if (m_Figure == nullptr)
        return;
    Ref<BattleManager> manager = BattleManager::Instance();
    // Any figure other than the manager's first gets the second camera.
    const Ref<BattleCamera>& camera = m_Figure.Get() == manager->FirstFigure().Get() ? manager->m_FirstCamera : manager->m_SecondCamera;
    m_LookTarget = camera->m_ViewCamera;
    m_FollowTarget = m_Figure->m_CameraAnchor;
    const Vector3 anchor = m_FollowTarget->position();
    // Jumps straight to the goal, so Update does not glide over from the previous figure. The
    // figure needs its camera anchor set by now.
    transform()->set_position(Vector3{anchor.x + m_FollowOffset.x, anchor.y + m_FollowOffset.y, anchor.z + m_FollowOffset.z});
}

void ScaleRendererCuller::ctor()
{
    m_Renderers = ScriptRuntime::New<System::Collections::Generic::List<Ref<NuvroEngine::Renderer>>>();
}

void ScaleRendererCuller::Start()
{
    m_Renderers->Clear();
    Ref<ScriptRuntime::Array<Ref<NuvroEngine::Renderer>>> found = GetComponentsInChildren<NuvroEngine::Renderer>(true);
    for (const Ref<NuvroEngine::Renderer>& renderer : *found.Get())
        m_Renderers->Add(renderer);
}

void ScaleRendererCuller::Update()
{
    // The flag is written every frame, so a value set elsewhere lasts only until the next Update.
    for (const Ref<NuvroEngine::Renderer>& renderer : *m_Renderers.Get())
    {
        Ref<NuvroEngine::Transform> own = renderer->transform();
        Ref<NuvroEngine::Transform> parent = own->parent();
        // Only x counts, and a renderer without a parent is treated as having a parent scale of 1.
        // The comparison is strict: an own scale of exactly 0.01 hides.
        const float parentScale = parent == nullptr ? 1.0f : parent->localScale().x;
        const float ownScale = own->localScale().x;
        // A negative own scale is a mirrored renderer, still seen; a negative parent scale
        // hides it.
        renderer->set_enabled(parentScale > kHiddenScale && (ownScale > kHiddenScale || ownScale < 0.0f));
    }
}

void PersistAcrossScenes::Awake()
{
    NuvroEngine::Object::DontDestroyOnLoad(gameObject().Get());
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::BattleCameraOffsetAdapter, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "BattleCameraOffsetAdapter")
{
    using Game::Battle::BattleCameraOffsetAdapter;
    c.Field("battleCamera", &BattleCameraOffsetAdapter::m_BattleCamera);
    c.Field("defaultOffset", &BattleCameraOffsetAdapter::m_DefaultOffset);
    c.Field("notchOffset", &BattleCameraOffsetAdapter::m_NotchOffset);
    c.Field("deviceModel", &BattleCameraOffsetAdapter::m_DeviceModel);
    c.Method("Awake", &BattleCameraOffsetAdapter::Awake);
    c.Method("Start", &BattleCameraOffsetAdapter::Start);
    c.Method("ApplyOffset", &BattleCameraOffsetAdapter::ApplyOffset);
}

NUVRO_SCRIPT_CLASS(Game::Battle::FigureFollower, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "FigureFollower")
{
    using Game::Battle::FigureFollower;
    c.Field("lookTarget", &FigureFollower::m_LookTarget);
    c.Field("followTarget", &FigureFollower::m_FollowTarget);
    c.Field("followOffset", &FigureFollower::m_FollowOffset);
    c.Field("figure", &FigureFollower::m_Figure);
    c.Method("ctor", &FigureFollower::ctor);
    c.Method("Update", &FigureFollower::Update);
    c.Method("SetFigure", &FigureFollower::SetFigure);
    c.Method("AssignFigure", &FigureFollower::AssignFigure);
    c.Method("ClearFigure", &FigureFollower::ClearFigure);
    c.Method("get_Figure", &FigureFollower::Figure);
}

NUVRO_SCRIPT_CLASS(Game::Battle::ScaleRendererCuller, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "ScaleRendererCuller")
{
    using Game::Battle::ScaleRendererCuller;
    c.Field("renderers", &ScaleRendererCuller::m_Renderers);
    c.Method("ctor", &ScaleRendererCuller::ctor);
    c.Method("Start", &ScaleRendererCuller::Start);
    c.Method("Update", &ScaleRendererCuller::Update);
}

NUVRO_SCRIPT_CLASS(Game::Battle::PersistAcrossScenes, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "PersistAcrossScenes")
{
    c.Method("Awake", &Game::Battle::PersistAcrossScenes::Awake);
}
