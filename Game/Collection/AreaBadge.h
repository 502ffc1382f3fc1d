#pragma once
// A badge that follows the district the map shows: when it is enabled its sprite shows the
// special host's picture for host profile 13 and the usual picture for any other.

#include <cstdint>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
class AreaBadge : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr int32_t kSpecialHostProfile = 13;
    static constexpr const char* kSpecialHostSprite = "area_badge_host";
    static constexpr const char* kUsualSprite = "area_badge";

    void OnEnable();

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> Badge;
};
} // namespace Game::Collection
