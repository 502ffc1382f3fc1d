#pragma once
// A button of the head-up display: its look says whether it takes presses now. The
// active look shows its toolkit sprites (its own and its children's, inactive ones too)
// in white; the inactive look greys them.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::FrontEnd
{
class HudButton : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kInactiveGrey = 0.5f;

    void SetActiveLook(bool active);
};
} // namespace Game::FrontEnd
