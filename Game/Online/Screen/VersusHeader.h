#pragma once
// The versus header of the preparation screen: the references its opening fills and then
// animates away. The left side is the player (online and local lobby battles), the right
// side the opponent. It has no behaviour of its own.

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Online
{
class VersusHeader : public NuvroEngine::NovaBehaviour
{
public:
    // Disabled while the header animates away.
    ScriptRuntime::Ref<NuvroEngine::Behaviour> Root;
    ScriptRuntime::Ref<NuvroEngine::Renderer> GlowA;
    ScriptRuntime::Ref<NuvroEngine::Renderer> GlowB;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> AccentA;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> AccentB;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> LeftPortrait;
    ScriptRuntime::Ref<RichText::RichTextBase> LeftName;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> RightPortrait;
    ScriptRuntime::Ref<RichText::RichTextBase> RightName;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> Divider;
    ScriptRuntime::Ref<RichText::RichTextBase> LeftRatingLabel;
    ScriptRuntime::Ref<RichText::RichTextBase> LeftLevelLabel;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> LeftTierIcon;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> LeftTierFrame;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> RightExtra;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> RightRatingLabel;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> RightLevelLabel;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> RightTierIcon;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> RightTierFrame;
};
} // namespace Game::Online
