#pragma once
// Keeps an animator in step across the networked game. The side that owns the object
// sends layer 0's state when it changes (type 40, with every parameter), the parameters
// chosen for auto-send at the send interval (type 41) and triggers when fired (type 42);
// the server relays what it receives to the object's ready observers, and the other side
// plays the state and sets the parameters. New observers get the full state with the
// object's initial state.
//
// Parameters, in the animator's order: a float as 4 bytes, an integer as its packed
// 32-bit pattern, a bool as one byte; triggers carry nothing.

#include <cstdint>
#include <string>

#include "ScriptApi/Networking/NetworkBehaviour.h"

namespace NuvroEngine
{
class Animator;
}

namespace NuvroEngine::Networking
{
class AnimationParametersMessage;
class NetworkMessageBase;
class AnimationStateMessage;
class AnimationTriggerMessage;
class NetworkMessage;

class NetworkAnimator : public NetworkBehaviour
{
public:
    // The animator's parameter types that travel.
    static constexpr int32_t kFloatParameter = 1;
    static constexpr int32_t kIntParameter = 3;
    static constexpr int32_t kBoolParameter = 4;

    Ref<NuvroEngine::Animator> animator() const;
    void set_animator(Ref<NuvroEngine::Animator> value);
    void ResetParameterOptions();
    void SetParameterAutoSend(int32_t index, bool value);
    bool GetParameterAutoSend(int32_t index) const;
    uint32_t parameterSendBits() const { return m_ParameterSendBits; }
    void SetTrigger(Ref<System::String> triggerName);
    void SetTrigger(int32_t hash);
    // The diagnostic text of parameter 0 to 5 (display only).
    Ref<System::String> param(int32_t index) const;

    bool OnSerialize(Ref<NetworkWriter> writer, bool initialState) override;
    void OnDeserialize(Ref<NetworkReader> reader, bool initialState) override;
    void FixedUpdate();

    // The server's and the client's handlers of types 40, 41 and 42.
    static void OnAnimationServerMessage(Ref<NetworkMessage> netMsg);
    static void OnAnimationParametersServerMessage(Ref<NetworkMessage> netMsg);
    static void OnAnimationTriggerServerMessage(Ref<NetworkMessage> netMsg);
    static void OnAnimationClientMessage(Ref<NetworkMessage> netMsg);
    static void OnAnimationParametersClientMessage(Ref<NetworkMessage> netMsg);
    static void OnAnimationTriggerClientMessage(Ref<NetworkMessage> netMsg);

    static void ResetForTests();

    Ref<NuvroEngine::Animator> m_Animator;
    uint32_t m_ParameterSendBits;
    int32_t m_AnimationHash;
    int32_t m_TransitionHash;
    Ref<NetworkWriter> m_ParameterWriter;
    float m_SendTimer;
    Ref<System::String> m_Param0;
    Ref<System::String> m_Param1;
    Ref<System::String> m_Param2;
    Ref<System::String> m_Param3;
    Ref<System::String> m_Param4;
    Ref<System::String> m_Param5;

    static Ref<AnimationStateMessage> s_AnimationMessage;
    static Ref<AnimationParametersMessage> s_AnimationParametersMessage;
    static Ref<AnimationTriggerMessage> s_AnimationTriggerMessage;

private:
    bool sendMessagesAllowed();
    void CheckSendRate();
    bool CheckAnimStateChanged(int32_t* stateHash, float* normalizedTime);
    void SendMessage(int16_t msgType, Ref<NetworkMessageBase> msg);
    void WriteParameters(Ref<NetworkWriter> writer, bool autoSend);
    void ReadParameters(Ref<NetworkReader> reader, bool autoSend);
    void SetDiagnostic(int32_t index, const char* prefix, Ref<System::String> name, const std::string& value);
    void HandleAnimMsg(Ref<AnimationStateMessage> msg);
    void HandleAnimParamsMsg(Ref<AnimationParametersMessage> msg);
    void HandleAnimTriggerMsg(int32_t hash);
    static Ref<NetworkAnimator> FindAnimator(Ref<NuvroEngine::GameObject> found);
};
} // namespace NuvroEngine::Networking
