#pragma once
// The view of a runtime animator controller (a controller asset or an override
// controller) that a controller playable plays: its state machine, parameter names, clips
// and state machine behaviours. The controller is held by reference, so a destroyed
// controller reads as one without a state machine.

#include "Runtime/Animation/Assets/RuntimeAnimatorController.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"

class RuntimeAnimatorControllerSource final : public AnimatorControllerSource
{
public:
    explicit RuntimeAnimatorControllerSource(RuntimeAnimatorController* controller) : m_Controller(controller) {}

    RuntimeAnimatorController* GetController() const { return m_Controller; }
    // Only for a controller over the same state machine: the playable keeps the state
    // machine it built and reads the clips from the new one.
    void SetController(RuntimeAnimatorController* controller) { m_Controller = controller; }

    const kolvex::animation::ControllerConstant* GetControllerConstant() const override;
    const char* GetName() const override;
    const char* GetParameterName(uint32_t id) const override;
    uint32_t GetClipCount() const override;
    AnimationClip* GetClip(uint32_t index) const override;
    bool IsMultiThreadedStateMachine() const override;
    bool HasStateMachineBehaviours() const override;
    int32_t GetInstanceID() const override { return m_Controller.GetInstanceID(); }
    uint32_t GetStateMachineBehaviourCount() const override;
    // A behaviour shared between animators, or one that does not resolve, is handed out
    // as it is; any other is copied for the playable.
    int32_t PrepareStateMachineBehaviour(uint32_t index, bool& copied, core::string& className) override;
    void DestroyStateMachineBehaviourCopy(int32_t instanceID) override;

private:
    PPtr<RuntimeAnimatorController> m_Controller;
    mutable core::string m_ParameterName;
};
