#pragma once
// Two components that content places to tag objects; they hold nothing and do nothing
// beyond the component base.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Story
{
class MarkerComponentA : public NuvroEngine::NovaBehaviour
{
};

class MarkerComponentB : public NuvroEngine::NovaBehaviour
{
};
} // namespace Game::Story
