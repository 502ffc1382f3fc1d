/*
 * Copies a randomly chosen direct child and puts the copy under the same parent, so the children
 * grow by one with each call and earlier copies can be picked as sources too.
 */
#include "Game/Story/Tutorial/RandomChildScatter.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/VectorMath.h"

namespace Game::Story
{
using ScriptRuntime::Ref;

void RandomChildScatter::Scatter()
{
    Ref<NuvroEngine::Transform> own = transform();
    // The upper bound is left out: with 4 children the index runs from 0 to 3.
    const int32_t index = NuvroEngine::Random::Range(0, own->childCount());
    Ref<NuvroEngine::Transform> child = own->GetChild(index);
    Ref<NuvroEngine::GameObject> copy = NuvroEngine::Object::Instantiate(child->gameObject());
    Ref<NuvroEngine::Transform> placed = copy->transform();
    // Parent first, since the local values below are relative to it and reparenting would change
    // them.
    placed->set_parent(own);
    placed->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
    placed->set_localRotation(NuvroEngine::Quaternion::Euler(0.0f, 0.0f, NuvroEngine::Random::Range(0.0f, 360.0f)));
    // Integer bounds give whole units, from -500 to 499.
    const float x = static_cast<float>(NuvroEngine::Random::Range(-kScatterRange, kScatterRange));
    const float y = static_cast<float>(NuvroEngine::Random::Range(-kScatterRange, kScatterRange));
    placed->set_localPosition(NuvroEngine::Vector3{x, y, child->localPosition().z});
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::RandomChildScatter, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "RandomChildScatter")
{
    c.Method("Scatter", &Game::Story::RandomChildScatter::Scatter);
}
