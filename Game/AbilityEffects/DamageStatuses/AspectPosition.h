#pragma once
// Places an object at one of two local positions by the screen's shape: the tall-screen
// position when the screen is more than 1.34 times as high as it is wide, else the normal
// one. It places the object as it starts; a later Apply without force does nothing while
// neither position changed since the last placing.

#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::AbilityEffects
{
class AspectPosition : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kTallRatio = 1.34f;

    void Start();
    void Apply(bool force);

    // Its own transform when unset.
    ScriptRuntime::Ref<NuvroEngine::Transform> m_Target;
    NuvroEngine::Vector3 m_NormalPosition;
    NuvroEngine::Vector3 m_TallPosition;
    NuvroEngine::Vector3 m_AppliedNormal;
    NuvroEngine::Vector3 m_AppliedTall;
};
} // namespace Game::AbilityEffects
