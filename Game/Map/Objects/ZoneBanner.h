#pragma once
// The district map's banner for the zone the avatar has just entered: the zone's icon and
// name, shown once the scene's loading transition is over (half a second later), for
// one run of the banner's animation. No zone (0), a running title transition or a queued
// map sequence hide the banner instead; zones without an entry (outside 1 to 9) show
// nothing.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace RichText
{
class RichTextBase;
}

namespace Sprite2DToolkit
{
class SpriteComponent;
}

namespace Game::Map
{
class ZoneBanner : public NuvroEngine::NovaBehaviour
{
public:
    using ZoneTexts = System::Collections::Generic::Dictionary<int32_t, ScriptRuntime::Ref<System::String>>;

    static constexpr float kShowDelay = 0.5f;

    void ctor();
    void OnEnable();
    void OnDisable();
    void Hide();
    void OnZoneChanged(int32_t zone);
    ScriptRuntime::IEnumerator ShowRoutine();

    ScriptRuntime::Ref<ZoneTexts> ZoneIcons;
    ScriptRuntime::Ref<ZoneTexts> ZoneNames;
    ScriptRuntime::Ref<NuvroEngine::Animator> BannerAnimator;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> IconSprite;
    ScriptRuntime::Ref<RichText::RichTextBase> NameLabel;
};
} // namespace Game::Map
