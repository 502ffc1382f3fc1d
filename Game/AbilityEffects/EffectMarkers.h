#pragma once
// Six components that hold nothing and do nothing beyond the component base: content
// places them on objects of an effect so that code finds those objects by type. A plain
// record with only its constructor stands beside them.

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::AbilityEffects
{
class EffectMarkerA : public NuvroEngine::NovaBehaviour
{
};

class EffectMarkerB : public NuvroEngine::NovaBehaviour
{
};

class EffectMarkerC : public NuvroEngine::NovaBehaviour
{
};

class EffectMarkerD : public NuvroEngine::NovaBehaviour
{
};

class EffectMarkerE : public NuvroEngine::NovaBehaviour
{
};

class EffectMarkerF : public NuvroEngine::NovaBehaviour
{
};

class EmptyEffectRecord : public ScriptRuntime::Object
{
public:
    void ctor() {}
};
} // namespace Game::AbilityEffects
