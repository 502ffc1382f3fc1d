/*
 * Runs the visuals attached to a battle figure: playing animator states, turning to face a camera,
 * and showing cut-ins through an extra camera. Bind must supply the figure first, because
 * side-dependent choices of cameras, opponent actions and cue states compare it with the battle's
 * two figures. After that, animation event texts drive a visual: the base class releases the
 * object on one text, and CutInVisual turns others into showing content or hiding it once it has
 * played out. Derived cut-ins supply the trigger texts and the content, either a model or
 * particles. Disabling drops the opponent subscriptions, so following resumes only with another
 * Bind.
 */
#include "Game/Battle/AccessoryVisual.h"

#include "Game/Battle/BattleManager.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;
namespace
{
using VisualHandler = BattleEvent<>::Handler;

bool TextIs(const std::string& text, const char* expected)
{
    return text == expected;
}

// Recurses depth first because a layer belongs to one object and is not inherited by its children.
// The root must not be null, since it is dereferenced before any check.
void SetLayerWithChildren(const Ref<NuvroEngine::Transform>& root, int32_t layer)
{
    root->gameObject()->set_layer(layer);
    const int32_t count = root->childCount();
    for (int32_t i = 0; i < count; ++i)
        SetLayerWithChildren(root->GetChild(i), layer);
}
} // namespace

void AccessoryVisual::ctor()
{
    // With this flag off, Bind still records the figure but sets up no following.
    m_BindEnabled = true;
}

void AccessoryVisual::Awake()
{
    // Replaces any earlier value, so StartFaceRoutine rotates this object's own transform.
    m_TurnTransform = transform();
}

void AccessoryVisual::OnEnable()
{
    if (m_AnimationEvents != nullptr)
        m_AnimationEvents->add_SoundEvent(Game::Core::AnimatorHelper::SoundEventHandler(this, &AccessoryVisual::OnAnimationEvent));
}

// Undoes what OnEnable and Bind set up. The handler is rebuilt here from the same object and
// method, which is how the removal identifies the one that was added.
void AccessoryVisual::OnDisable()
{
    if (m_AnimationEvents != nullptr)
        m_AnimationEvents->remove_SoundEvent(Game::Core::AnimatorHelper::SoundEventHandler(this, &AccessoryVisual::OnAnimationEvent));
    // The stored handle is needed to stop the routine, so it is cleared only afterwards.
    // PauseFollow has no exit of its own and runs until it is stopped.
    if (m_PauseFollowRoutine.Get() != nullptr)
        StopCoroutine(m_PauseFollowRoutine);
    m_PauseFollowRoutine = nullptr;
    Unfollow();
}

// Unsubscribes through the stored pointers before clearing them, which makes a repeated call
// harmless. The figure and the face camera are kept.
void AccessoryVisual::Unfollow()
{
    if (m_OpponentCamera != nullptr)
        m_OpponentCamera->remove_CutInReturning(VisualHandler(this, &AccessoryVisual::OnOpponentCameraReturned));
    if (m_OpponentActions != nullptr)
        m_OpponentActions->remove_AbilityExecuting(ActionManager::AbilityEvent::Handler(this, &AccessoryVisual::OnOpponentAbility));
    m_OpponentCamera = nullptr;
    m_OpponentActions = nullptr;
}

void AccessoryVisual::PlayState(Ref<System::String> state, bool restartRoutine, bool force)
{
    (void)restartRoutine;
    if (m_ModelAnimator == nullptr || state == nullptr || state->ToUtf8().empty())
        return;
    // Without force, a state that is already playing continues undisturbed. With force it restarts
    // from time 0.
    if (!force && Game::Core::AnimatorHelper::IsInState(m_ModelAnimator, state))
        return;
    m_ModelAnimator->Play(state, 0, 0.0f);
}

void AccessoryVisual::ShowCue(Ref<AccessoryVisualCue> cue, int32_t layer)
{
    if (cue == nullptr || m_ModelAnimator == nullptr)
        return;
    Ref<BattleManager> battle = BattleManager::Instance();
    const bool second = battle != nullptr && m_Figure != nullptr && m_Figure.Get() == battle->SecondFigure().Get();
    // The second side's own state is used only when it is set and not empty; otherwise both sides
    // share State. With no battle or no figure, second is false and State is used as well.
    const Ref<System::String>& state = second && cue->StateSecondSide != nullptr && !cue->StateSecondSide->ToUtf8().empty() ? cue->StateSecondSide : cue->State;
    if (state != nullptr)
        m_ModelAnimator->Play(state, layer, 0.0f);
}

void AccessoryVisual::Hide()
{
    // The fallback anchor is used when the hide anchor fails the engine's object check. If both
    // fail, no effect is spawned, but the sound and the deactivation below still happen.
    const Ref<NuvroEngine::Transform>& anchor = NuvroEngine::Object::op_Implicit(m_HideAnchor.Get()) ? m_HideAnchor : m_FallbackAnchor;
    if (NuvroEngine::Object::op_Implicit(anchor.Get()))
        Game::Core::ObjectPool::Spawn(System::String::New(kHideEffectPath), anchor->position());
    if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance())
    {
        Game::Core::SoundPlayRequest request;
        request.name = kHideSound;
        player->Play(request);
    }
    if (m_ModelAnimator != nullptr)
    {
        // PauseFollow may have left the speed at 0 during a pause, which would freeze the closing
        // state.
        m_ModelAnimator->set_speed(1.0f);
        // The existence check takes the state name with its layer prefix, while Play takes the
        // bare name along with a layer index.
        if (Game::Core::AnimatorHelper::HasState(m_ModelAnimator, 0, System::String::New(std::string(kLayerPathPrefix) + kClosingState)))
            m_ModelAnimator->Play(System::String::New(kClosingState), 0, 0.0f);
    }
    gameObject()->SetActive(false);
}

// Returns false when there is no battle or no figure, so callers that choose between two sides
// then treat the visual as belonging to the second one.
bool AccessoryVisual::IsFirstFigure() const
{
    Ref<BattleManager> battle = BattleManager::Instance();
    return battle != nullptr && m_Figure.Get() != nullptr && battle->FirstFigure().Get() == m_Figure.Get();
}

Ref<BattleCamera> AccessoryVisual::OwnCamera() const
{
    Ref<BattleManager> battle = BattleManager::Instance();
    if (battle == nullptr)
        return nullptr;
    // Any figure that is not the battle's first one gets the second camera.
    return IsFirstFigure() ? battle->m_FirstCamera : battle->m_SecondCamera;
}

// Stores the figure before any early return, so IsFirstFigure and ShowCue know it even when
// following is disabled or no battle exists.
void AccessoryVisual::Bind(Ref<BattleFigure> figure)
{
    m_Figure = std::move(figure);
    if (!m_BindEnabled)
        return;
    Ref<BattleManager> battle = BattleManager::Instance();
    if (battle == nullptr)
        return;
    // A second bind follows the new side only.
    Unfollow();
    // Must come after the figure is stored. For the first figure, for example, the opponent's
    // actions and camera are those of the second side, while the face camera is the first side's
    // own.
    const bool first = IsFirstFigure();
    m_OpponentActions = first ? battle->SecondSideActions() : battle->FirstSideActions();
    m_OpponentCamera = first ? battle->m_SecondCamera : battle->m_FirstCamera;
    m_FaceCamera = first ? battle->m_FirstCamera : battle->m_SecondCamera;
    if (m_OpponentActions != nullptr)
        m_OpponentActions->add_AbilityExecuting(ActionManager::AbilityEvent::Handler(this, &AccessoryVisual::OnOpponentAbility));
    if (m_OpponentCamera != nullptr)
        m_OpponentCamera->add_CutInReturning(VisualHandler(this, &AccessoryVisual::OnOpponentCameraReturned));
    // Stops the routine from an earlier bind so that a single PauseFollow writes the animator
    // speed.
    if (m_PauseFollowRoutine.Get() != nullptr)
        StopCoroutine(m_PauseFollowRoutine);
    m_PauseFollowRoutine = StartCoroutine(PauseFollow());
}

// Turns the visual towards the opponent's camera while the opponent uses an ability of kind 0.
// OnOpponentCameraReturned later restores its own side's camera.
void AccessoryVisual::OnOpponentAbility(Ref<ActionManager>, Ref<Game::Figures::FigureStats> record, Ref<Game::Abilities::AbilityDefinition> ability)
{
    // Compares stats by identity, so an ability executed by the bound figure itself never switches
    // the camera.
    if (m_Figure != nullptr && record.Get() == m_Figure->Stats().Get())
        return;
    if (ability == nullptr || ability->Kind() != 0)
        return;
    Ref<BattleManager> battle = BattleManager::Instance();
    if (battle != nullptr)
        m_FaceCamera = IsFirstFigure() ? battle->m_SecondCamera : battle->m_FirstCamera;
}

void AccessoryVisual::OnOpponentCameraReturned()
{
    m_FaceCamera = OwnCamera();
}

// Rewrites the animator speed on every pass, so a speed set elsewhere lasts only until the next
// one. The animator is held only if the battle is both paused and in progress; a pause outside a
// running battle leaves the speed at 1.
ScriptRuntime::IEnumerator AccessoryVisual::PauseFollow()
{
    for (;;)
    {
        Ref<BattleManager> battle = BattleManager::Instance();
        const bool held = battle != nullptr && battle->IsPaused() && battle->IsInProgress();
        if (m_ModelAnimator != nullptr)
            m_ModelAnimator->set_speed(held ? 0.0f : 1.0f);
        co_yield nullptr;
    }
}

// Reads m_FaceCamera again on every pass, so a camera switched by an event takes effect without
// restarting the routine. While a needed object is missing or the battle is not in progress, the
// last rotation stays.
ScriptRuntime::IEnumerator AccessoryVisual::StartFaceRoutine()
{
    for (;;)
    {
        Ref<BattleManager> battle = BattleManager::Instance();
        if (battle != nullptr && battle->IsInProgress() && m_FaceCamera != nullptr && m_FaceCamera->m_ViewCamera != nullptr &&
            m_TurnTransform != nullptr)
        {
            const NuvroEngine::Vector3 euler = m_FaceCamera->m_ViewCamera->transform()->rotation().eulerAngles();
            // Only the yaw is taken over, so the visual stays upright however the camera is
            // tilted. A camera at pitch 20 and yaw 30 gives a rotation of (0, 120, 0).
            m_TurnTransform->set_rotation(NuvroEngine::Quaternion::Euler(0.0f, euler.y + 90.0f, 0.0f));
        }
        co_yield nullptr;
    }
}

// A matching text hands the whole object to the pool, so an override should do its own work before
// calling this.
void AccessoryVisual::OnAnimationEvent(AnimationEventRef animationEvent)
{
    if (animationEvent != nullptr && TextIs(System::String::Utf8Of(animationEvent->stringParameter()), kReleaseText))
        Game::Core::ObjectPool::Release(gameObject());
}

// Zero is relative to the model's parent, so the model returns to its attachment point and not to
// the world origin.
void AccessoryVisual::ResetModelPosition()
{
    if (m_ModelAnimator != nullptr)
        m_ModelAnimator->transform()->set_localPosition(NuvroEngine::Vector3{0, 0, 0});
}

int32_t CutInVisual::LayerOf(const char* name)
{
    return NuvroEngine::LayerMask::NameToLayer(System::String::New(name));
}

void CutInVisual::Start()
{
    if (Ref<BattleManager> battle = BattleManager::Instance(); battle != nullptr)
    {
        // These subscriptions last until OnDestroy, unlike the base class's, which end in
        // OnDisable.
        battle->add_Paused(VisualHandler(this, &CutInVisual::OnBattlePaused));
        battle->add_Resumed(VisualHandler(this, &CutInVisual::OnBattleResumed));
    }
}

void CutInVisual::OnEnable()
{
    AccessoryVisual::OnEnable();
    // Hiding content only deactivates it and leaves it on the cut-in layer, so the normal layer is
    // restored when the visual is used again.
    ContentToNormalLayer();
}

void CutInVisual::OnDisable()
{
    AccessoryVisual::OnDisable();
    // The engine stops the hide routine with the others; the camera stays where it is
    // until the next cut-in's end or the visual's destruction.
    m_HideRoutine = nullptr;
    m_Hiding = false;
    // Hides the content directly, because the routine that would have done so no longer reaches
    // its end.
    HideContent();
}

void CutInVisual::OnDestroy()
{
    if (Ref<BattleManager> battle = BattleManager::Instance(); battle != nullptr)
    {
        battle->remove_Paused(VisualHandler(this, &CutInVisual::OnBattlePaused));
        battle->remove_Resumed(VisualHandler(this, &CutInVisual::OnBattleResumed));
    }
    // The camera lives on an object of its own, outside this visual's hierarchy, so it has to be
    // destroyed explicitly. Destroying the holder removes the component too.
    if (m_CutInCamera != nullptr)
        NuvroEngine::Object::Destroy(m_CutInCamera->gameObject().Get());
}

void CutInVisual::OnBattlePaused()
{
    if (m_CutInCamera != nullptr)
        m_CutInCamera->gameObject()->SetActive(false);
}

void CutInVisual::OnBattleResumed()
{
    if (m_CutInCamera != nullptr)
        m_CutInCamera->gameObject()->SetActive(true);
}

// Show and hide are tested independently, with the texts chosen by the derived class. A null event
// is treated as empty text.
void CutInVisual::OnAnimationEvent(AnimationEventRef animationEvent)
{
    const std::string text = animationEvent != nullptr ? System::String::Utf8Of(animationEvent->stringParameter()) : std::string();
    if (IsShowTrigger(text))
    {
        ShowContent();
        ShowCamera();
    }
    if (IsHideTrigger(text))
    {
        // A new hide trigger replaces a wait already in progress, so two routines never compete
        // over the same content.
        if (m_HideRoutine.Get() != nullptr)
            StopCoroutine(m_HideRoutine);
        m_HideRoutine = nullptr;
        // Set before the start because the routine can finish inside StartCoroutine when nothing
        // is playing. It then clears both m_HideRoutine and m_Hiding, and the check below avoids
        // storing the handle of a finished routine.
        m_Hiding = true;
        Ref<NuvroEngine::Coroutine> routine = StartCoroutine(HideWhenPlayedOut());
        if (m_Hiding)
            m_HideRoutine = routine;
    }
    // Comes last because the base handler may release this object to the pool.
    AccessoryVisual::OnAnimationEvent(animationEvent);
}

// Creates the camera on first use and afterwards reactivates the same one, since HideWhenPlayedOut
// only deactivates it.
void CutInVisual::ShowCamera()
{
    if (m_CutInCamera == nullptr)
    {
        Ref<NuvroEngine::GameObject> holder = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(kCameraName));
        m_CutInCamera = holder->AddComponent<NuvroEngine::Camera>();
    }
    else
    {
        m_CutInCamera->gameObject()->SetActive(true);
    }
    Ref<BattleCamera> side = OwnCamera();
    if (side == nullptr || side->m_ViewCamera == nullptr)
        return;
    m_CutInCamera->CopyFrom(side->m_ViewCamera.Get());
    // Parenting makes the cut-in camera follow the side's camera; passing true keeps its world
    // placement at the moment of attachment.
    m_CutInCamera->transform()->SetParent(side->m_ViewCamera->transform(), true);
    auto names = ScriptRuntime::NewArray<Ref<System::String>>(1);
    (*names.Get())[0] = System::String::New(kCutInLayer);
    // The mask and depth are set after CopyFrom, which would otherwise overwrite them with the
    // side camera's values. A mask holds one bit per layer, so a layer with index 5 becomes 32;
    // that is why GetMask is used here and not the index from LayerOf.
    m_CutInCamera->set_cullingMask(NuvroEngine::LayerMask::GetMask(names));
    m_CutInCamera->set_depth(kCameraDepth);
}

// Waits while the content plays, then hides it and switches the camera off. If nothing is playing
// at the start, it runs to its end without yielding once.
ScriptRuntime::IEnumerator CutInVisual::HideWhenPlayedOut()
{
    while (ContentPlaying())
        co_yield nullptr;
    HideContent();
    if (m_CutInCamera != nullptr)
    {
        m_CutInCamera->gameObject()->SetActive(false);
        // Detached so that the idle camera no longer moves with, or gets destroyed along with, the
        // side's camera. ShowCamera attaches it again.
        m_CutInCamera->transform()->SetParent(nullptr, true);
    }
    m_HideRoutine = nullptr;
    m_Hiding = false;
}

void ModelCutInVisualBase::Start()
{
    if (m_CutInModel != nullptr)
        m_CutInModel->SetActive(false);
    // Called explicitly because the base Start makes the pause and resume subscriptions.
    CutInVisual::Start();
}

void ModelCutInVisualBase::ShowContent()
{
    if (m_CutInModel == nullptr)
        return;
    m_CutInModel->SetActive(true);
    // The position is copied once, so the model does not follow the anchor afterwards. Without an
    // anchor it stays where it was.
    if (m_Anchor != nullptr)
        m_CutInModel->transform()->set_position(m_Anchor->position());
    // The cut-in camera renders only this layer, so each part of the model has to be moved to it.
    SetLayerWithChildren(m_CutInModel->transform(), LayerOf(kCutInLayer));
}

// Normalized time reaches 1 at the end of the first pass: 0.4 is still playing, while a looping
// state at 1.2 counts as finished. Without an animator the content counts as finished at once, so
// a hide trigger takes effect immediately.
bool ModelCutInVisualBase::ContentPlaying()
{
    return m_CutInAnimator != nullptr && m_CutInAnimator->GetCurrentAnimatorStateInfo(0).normalizedTime() < 1.0f;
}

void ModelCutInVisualBase::HideContent()
{
    if (m_CutInModel != nullptr)
        m_CutInModel->SetActive(false);
}

void ModelCutInVisualBase::ContentToNormalLayer()
{
    if (m_CutInModel != nullptr)
        SetLayerWithChildren(m_CutInModel->transform(), LayerOf(kNormalLayer));
}

bool ModelCutInVisual::IsShowTrigger(const std::string& text) const
{
    return TextIs(text, kShowTextA);
}

bool ModelCutInVisual::IsHideTrigger(const std::string& text) const
{
    return TextIs(text, kHideTextA) || TextIs(text, kHideTextB);
}

void SwitchableModelCutInVisual::ctor()
{
    // Runs the base initialisation as well, which turns binding on.
    AccessoryVisual::ctor();
    m_SecondTriggerEnabled = true;
}

// The switch governs the second text for showing and for hiding alike. Turned off, only kShowTextB
// shows and only kHideTextA hides; turned on, the class reacts to the same texts as
// DualTriggerModelCutInVisual.
bool SwitchableModelCutInVisual::IsShowTrigger(const std::string& text) const
{
    return TextIs(text, kShowTextB) || (m_SecondTriggerEnabled && TextIs(text, kShowTextC));
}

bool SwitchableModelCutInVisual::IsHideTrigger(const std::string& text) const
{
    return TextIs(text, kHideTextA) || (m_SecondTriggerEnabled && TextIs(text, kHideTextB));
}

bool DualTriggerModelCutInVisual::IsShowTrigger(const std::string& text) const
{
    return TextIs(text, kShowTextB) || TextIs(text, kShowTextC);
}

bool DualTriggerModelCutInVisual::IsHideTrigger(const std::string& text) const
{
    return TextIs(text, kHideTextA) || TextIs(text, kHideTextB);
}

bool ParticleCutInVisual::IsShowTrigger(const std::string& text) const
{
    return TextIs(text, kShowTextD);
}

bool ParticleCutInVisual::IsHideTrigger(const std::string& text) const
{
    return TextIs(text, kHideTextA);
}

void ParticleCutInVisual::ShowContent()
{
    if (m_CutInParticles == nullptr)
        return;
    // Activation comes first because particles do not play on an inactive object. Clearing then
    // removes remnants of an earlier run, so each show starts empty.
    m_CutInParticles->gameObject()->SetActive(true);
    m_CutInParticles->Clear(true);
    m_CutInParticles->Play(true);
    m_CutInParticles->gameObject()->set_layer(LayerOf(kCutInLayer));
}

// Counts live particles instead of elapsed time, so the hide routine lets the remaining ones die
// out before the object is deactivated.
bool ParticleCutInVisual::ContentPlaying()
{
    return m_CutInParticles != nullptr && m_CutInParticles->particleCount() > 0;
}

void ParticleCutInVisual::HideContent()
{
    if (m_CutInParticles != nullptr)
        m_CutInParticles->gameObject()->SetActive(false);
}

void ParticleCutInVisual::ContentToNormalLayer()
{
    if (m_CutInParticles != nullptr)
        m_CutInParticles->gameObject()->set_layer(LayerOf(kNormalLayer));
}
} // namespace Game::Battle

// Connects the script class to this C++ type. The quoted names are what the script side uses, so
// renaming a C++ member must leave them unchanged. The second argument is the base class.
NUVRO_SCRIPT_CLASS(Game::Battle::AccessoryVisual, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "AccessoryVisual")
{
    using Game::Battle::AccessoryVisual;
    c.Field("modelAnimator", &AccessoryVisual::m_ModelAnimator);
    c.Field("animationEvents", &AccessoryVisual::m_AnimationEvents);
    c.Field("bindEnabled", &AccessoryVisual::m_BindEnabled);
    c.Field("hideAnchor", &AccessoryVisual::m_HideAnchor);
    c.Field("fallbackAnchor", &AccessoryVisual::m_FallbackAnchor);
    c.Field("dropAnchor", &AccessoryVisual::m_DropAnchor);
    c.Field("turnTransform", &AccessoryVisual::m_TurnTransform);
    c.Field("pauseFollowRoutine", &AccessoryVisual::m_PauseFollowRoutine);
    c.Field("figure", &AccessoryVisual::m_Figure);
    c.Field("opponentActions", &AccessoryVisual::m_OpponentActions);
    c.Field("opponentCamera", &AccessoryVisual::m_OpponentCamera);
    c.Field("faceCamera", &AccessoryVisual::m_FaceCamera);
    c.Field("faceRoutine", &AccessoryVisual::m_FaceRoutine);
    c.Method("ctor", &AccessoryVisual::ctor);
    c.Method("Awake", &AccessoryVisual::Awake);
    c.Method("OnEnable", &AccessoryVisual::OnEnable).Virtual();
    c.Method("OnDisable", &AccessoryVisual::OnDisable).Virtual();
    c.Method("Bind", &AccessoryVisual::Bind);
    c.Method("OnOpponentAbility", &AccessoryVisual::OnOpponentAbility);
    c.Method("OnOpponentCameraReturned", &AccessoryVisual::OnOpponentCameraReturned);
    c.Method("StartFaceRoutine", &AccessoryVisual::StartFaceRoutine);
    c.Method("OnAnimationEvent", &AccessoryVisual::OnAnimationEvent).Virtual();
    c.Method("ResetModelPosition", &AccessoryVisual::ResetModelPosition);
    c.Method("PlayState", &AccessoryVisual::PlayState);
    c.Method("ShowCue", &AccessoryVisual::ShowCue);
    c.Method("Hide", &AccessoryVisual::Hide);
}

// The three methods marked Virtual here replace the base class's entries of the same names. Hooks
// such as ShowContent and IsShowTrigger are not registered and are reached through C++ calls
// alone.
NUVRO_SCRIPT_CLASS(Game::Battle::CutInVisual, Game::Battle::AccessoryVisual, "Game.Battle.dll", "Game.Battle", "CutInVisual")
{
    using Game::Battle::CutInVisual;
    c.Field("cutInCamera", &CutInVisual::m_CutInCamera);
    c.Field("hideRoutine", &CutInVisual::m_HideRoutine);
    c.Field("hiding", &CutInVisual::m_Hiding);
    c.Method("Start", &CutInVisual::Start);
    c.Method("OnEnable", &CutInVisual::OnEnable).Virtual();
    c.Method("OnDisable", &CutInVisual::OnDisable).Virtual();
    c.Method("OnDestroy", &CutInVisual::OnDestroy);
    c.Method("OnAnimationEvent", &CutInVisual::OnAnimationEvent).Virtual();
    c.Method("OnBattlePaused", &CutInVisual::OnBattlePaused);
    c.Method("OnBattleResumed", &CutInVisual::OnBattleResumed);
}

NUVRO_SCRIPT_CLASS(Game::Battle::ModelCutInVisualBase, Game::Battle::CutInVisual, "Game.Battle.dll", "Game.Battle", "ModelCutInVisualBase")
{
    using Game::Battle::ModelCutInVisualBase;
    c.Field("cutInModel", &ModelCutInVisualBase::m_CutInModel);
    c.Field("cutInAnimator", &ModelCutInVisualBase::m_CutInAnimator);
    c.Field("anchor", &ModelCutInVisualBase::m_Anchor);
    c.Method("Start", &ModelCutInVisualBase::Start);
}

// The body is empty because this class adds only C++ trigger overrides; its fields and Start come
// from the base registration.
NUVRO_SCRIPT_CLASS(Game::Battle::ModelCutInVisual, Game::Battle::ModelCutInVisualBase, "Game.Battle.dll", "Game.Battle", "ModelCutInVisual") {}

NUVRO_SCRIPT_CLASS(Game::Battle::SwitchableModelCutInVisual, Game::Battle::ModelCutInVisualBase, "Game.Battle.dll", "Game.Battle", "SwitchableModelCutInVisual")
{
    using Game::Battle::SwitchableModelCutInVisual;
    c.Field("secondTriggerEnabled", &SwitchableModelCutInVisual::m_SecondTriggerEnabled);
    c.Method("ctor", &SwitchableModelCutInVisual::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Battle::DualTriggerModelCutInVisual, Game::Battle::ModelCutInVisualBase, "Game.Battle.dll", "Game.Battle", "DualTriggerModelCutInVisual") {}

NUVRO_SCRIPT_CLASS(Game::Battle::ParticleCutInVisual, Game::Battle::CutInVisual, "Game.Battle.dll", "Game.Battle", "ParticleCutInVisual")
{
    using Game::Battle::ParticleCutInVisual;
    // Only the particle reference is registered; Start and the event methods are inherited from
    // CutInVisual.
    c.Field("cutInParticles", &ParticleCutInVisual::m_CutInParticles);
}
