#pragma once
// The records of a figure's data that the battle reads: the camera framing that can
// replace the definition's, the voice lines grouped by occasion, and the empty record
// created with every figure entry of the character screens.

#include "Game/Core/Helpers/RandomSoundSet.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Battle
{
// Framing vectors of the two sides' cameras: ordinary (idle) and special (action)
// positions with their Euler rotations. Only the action vectors can be set.
class CameraFramingSet : public ScriptRuntime::Object
{
public:
    NuvroEngine::Vector3 firstIdlePosition() const { return m_FirstIdlePosition; }
    NuvroEngine::Vector3 firstIdleRotation() const { return m_FirstIdleRotation; }
    NuvroEngine::Vector3 firstActionPosition() const { return m_FirstActionPosition; }
    void set_firstActionPosition(NuvroEngine::Vector3 value) { m_FirstActionPosition = value; }
    NuvroEngine::Vector3 firstActionRotation() const { return m_FirstActionRotation; }
    void set_firstActionRotation(NuvroEngine::Vector3 value) { m_FirstActionRotation = value; }
    NuvroEngine::Vector3 secondIdlePosition() const { return m_SecondIdlePosition; }
    NuvroEngine::Vector3 secondIdleRotation() const { return m_SecondIdleRotation; }
    NuvroEngine::Vector3 secondActionPosition() const { return m_SecondActionPosition; }
    void set_secondActionPosition(NuvroEngine::Vector3 value) { m_SecondActionPosition = value; }
    NuvroEngine::Vector3 secondActionRotation() const { return m_SecondActionRotation; }
    void set_secondActionRotation(NuvroEngine::Vector3 value) { m_SecondActionRotation = value; }
    NuvroEngine::Vector3 extraVectorA() const { return m_ExtraVectorA; }
    NuvroEngine::Vector3 extraVectorB() const { return m_ExtraVectorB; }
    NuvroEngine::Vector3 dropOffset() const { return m_DropOffset; }

    NuvroEngine::Vector3 m_FirstIdlePosition;
    NuvroEngine::Vector3 m_FirstIdleRotation;
    NuvroEngine::Vector3 m_FirstActionPosition;
    NuvroEngine::Vector3 m_FirstActionRotation;
    NuvroEngine::Vector3 m_SecondIdlePosition;
    NuvroEngine::Vector3 m_SecondIdleRotation;
    NuvroEngine::Vector3 m_SecondActionPosition;
    NuvroEngine::Vector3 m_SecondActionRotation;
    NuvroEngine::Vector3 m_ExtraVectorA;
    NuvroEngine::Vector3 m_ExtraVectorB;
    NuvroEngine::Vector3 m_DropOffset;
};

// A figure's voice lines by occasion: taking a hit, an ability, the vanish after a
// defeat, a drop, the victory pose, and coming onto and leaving the field in a swap.
class FigureVoiceTable : public ScriptRuntime::Object
{
public:
    using VoiceLines = ScriptRuntime::Ref<Game::Core::RandomSoundSet>;

    const ScriptRuntime::Ref<ScriptRuntime::Object>& voiceRefA() const { return m_VoiceRefA; }
    const ScriptRuntime::Ref<ScriptRuntime::Object>& voiceRefB() const { return m_VoiceRefB; }
    const VoiceLines& hurtVoices() const { return m_HurtVoices; }
    const VoiceLines& abilityVoices() const { return m_AbilityVoices; }
    const VoiceLines& defeatVoices() const { return m_DefeatVoices; }
    const VoiceLines& rewardVoices() const { return m_RewardVoices; }
    const VoiceLines& victoryVoices() const { return m_VictoryVoices; }
    const VoiceLines& enteringVoices() const { return m_EnteringVoices; }
    const VoiceLines& leavingVoices() const { return m_LeavingVoices; }

    ScriptRuntime::Ref<ScriptRuntime::Object> m_VoiceRefA;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_VoiceRefB;
    VoiceLines m_HurtVoices;
    VoiceLines m_AbilityVoices;
    VoiceLines m_DefeatVoices;
    VoiceLines m_RewardVoices;
    VoiceLines m_VictoryVoices;
    VoiceLines m_EnteringVoices;
    VoiceLines m_LeavingVoices;
};

// What a figure definition holds for the battle (its BattleData): the framing of both
// sides' cameras and its alternate form, the voice lines, and where the other side's
// camera goes in a close cut-in of each side. An asset of its own that the definition
// refers to: the figures know nothing of the battle's classes, and a field of no
// particular class is not stored.
class FigureBattleData : public NuvroEngine::ScriptableObject
{
public:
    ScriptRuntime::Ref<CameraFramingSet> framing;
    ScriptRuntime::Ref<CameraFramingSet> alternateFraming;
    ScriptRuntime::Ref<FigureVoiceTable> voices;
    NuvroEngine::Vector3 firstShotPartnerPosition;
    NuvroEngine::Vector3 secondShotPartnerPosition;
};

class FigureEntryExtras : public ScriptRuntime::Object
{
public:
    void ctor() {}
};
} // namespace Game::Battle
