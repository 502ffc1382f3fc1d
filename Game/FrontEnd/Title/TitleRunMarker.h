#pragma once
// The mark the run's first title intro leaves on the title's object: later intros of the
// same run, also those of a reloaded map, find the flag set and add none.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::FrontEnd
{
class TitleRunMarker : public NuvroEngine::NovaBehaviour
{
};
} // namespace Game::FrontEnd
