#pragma once
// Two components that content places to tag objects, and the tag the guide puts on its
// prompt icon and on the hands it copies from it on the map; they hold nothing and do
// nothing beyond the component base.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Story
{
class MarkerComponentA : public NuvroEngine::NovaBehaviour
{
};

class MarkerComponentB : public NuvroEngine::NovaBehaviour
{
};

class GuideHandMarker : public NuvroEngine::NovaBehaviour
{
};
} // namespace Game::Story
