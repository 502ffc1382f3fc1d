#pragma once
// A loose physical piece of a scene: it keeps nudging its rigid body with random forces
// and torques, and when it hits something it takes on that thing's colour, vertex by
// vertex, each vertex with a fade time of its own. A new hit during a fade starts again
// from the colours reached.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::AbilityEffects
{
class DebrisPiece : public NuvroEngine::NovaBehaviour
{
public:
    // The colour the piece takes on from the material of what it hits.
    static constexpr const char* kColourProperty = "_Color";

    void Start();
    void Update();
    void OnCollisionEnter(ScriptRuntime::Ref<NuvroEngine::Collision> collision);
    // Starts the fade to the colour of the object hit: its renderer's shared material's
    // colour, or a random opaque one when there is none or it is black.
    void TakeColourOf(ScriptRuntime::Ref<NuvroEngine::GameObject> hit);
    // Pushes the body with nine random draws, then waits; forever.
    ScriptRuntime::IEnumerator PushLoop();

    float PushForce;
    float PushTorque;
    float PushDelay;
    ScriptRuntime::Ref<NuvroEngine::Rigidbody> Body;
    ScriptRuntime::Ref<NuvroEngine::Mesh> PieceMesh;
    ScriptRuntime::Ref<ScriptRuntime::Array<NuvroEngine::Color>> StartColours;
    ScriptRuntime::Ref<ScriptRuntime::Array<float>> StartTimes;
    ScriptRuntime::Ref<ScriptRuntime::Array<float>> FadeDurations;
    NuvroEngine::Color TargetColour;
    bool Fading;
    ScriptRuntime::Ref<NuvroEngine::WaitForSeconds> PushWait;
};
} // namespace Game::AbilityEffects
