#pragma once
// The capsule machine of the shop scene as the guide drives it: the machine (published in
// Instance from its waking until it goes) with its capsules, the capsule it holds now, its
// ready flag, its fixed sequences, the lever's step and the event it raises with a result;
// each capsule with its figure, the figure's object, its body and collider; and the
// machine's view (published in Instance the same way) with its camera and lever. The base
// forms keep the state a scene gives them: a sequence plays nothing and ends at once, and
// the lever stands at step 0; the machine's own scene fills them in.

#include <cstdint>

#include "Game/Figures/FigureDefinition.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace NuvroEngine
{
class Camera;
class Collider;
class Rigidbody;
} // namespace NuvroEngine

namespace Game::Figures::Shop
{
class BlindBoxCapsule : public NuvroEngine::NovaBehaviour
{
public:
    // Destroys the figure's object when asked and sets the body kinematic as asked.
    virtual void Freeze(bool kinematic, bool removeFigure);
    virtual void SetFigure(ScriptRuntime::Ref<Game::Figures::FigureDefinition> figure) { Figure = figure; }

    ScriptRuntime::Ref<Game::Figures::FigureDefinition> Figure;
    ScriptRuntime::Ref<NuvroEngine::GameObject> FigureObject;
    ScriptRuntime::Ref<NuvroEngine::Rigidbody> Body;
    ScriptRuntime::Ref<NuvroEngine::Collider> Collider;
};

class BlindBoxMachine : public NuvroEngine::NovaBehaviour
{
public:
    using ResultHandler = ScriptRuntime::Delegate<void()>;
    using CapsuleList = System::Collections::Generic::List<ScriptRuntime::Ref<BlindBoxCapsule>>;

    static ScriptRuntime::Ref<BlindBoxMachine> get_Instance();
    static void ResetStatics();

    void ctor();
    void Awake();
    void OnDestroy();

    // Runs the machine's fixed sequence of the name; the base form ends at once.
    virtual ScriptRuntime::IEnumerator PlaySequence(ScriptRuntime::Ref<System::String> name);
    // The lever's step (1, 2, ...) as the view's lever stands; 0 here.
    virtual int32_t GetLeverStep() { return 0; }

    void add_Result(const ResultHandler& handler) { Result.Add(handler); }
    void remove_Result(const ResultHandler& handler) { Result.Remove(handler); }
    void RaiseResult() { Result.Invoke(); }

    ScriptRuntime::Event<> Result;
    ScriptRuntime::Ref<CapsuleList> Capsules;
    ScriptRuntime::Ref<BlindBoxCapsule> CurrentCapsule;
    bool Ready;
};

class MachineView : public NuvroEngine::NovaBehaviour
{
public:
    static ScriptRuntime::Ref<MachineView> get_Instance();
    static void ResetStatics();

    void Awake();
    void OnDestroy();

    ScriptRuntime::Ref<NuvroEngine::Camera> ViewCamera;
    ScriptRuntime::Ref<NuvroEngine::Transform> Lever;
};
} // namespace Game::Figures::Shop
