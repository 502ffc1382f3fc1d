#pragma once
// The versus battle screen as the tutorial reaches it: the one open screen (Instance,
// from its wake to its destruction; none while no versus screen is open), its change
// event, its own figure picker, the behaviour that takes its input, the sprite it tints,
// its item picker, the line-up panel (action button, picker, stage), the slot bar and an
// extra widget.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Game/Online/PvpTeamPicker.h"

namespace Game::Online
{
class PvpTeamPanel : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> ActionButton;
    ScriptRuntime::Ref<PvpTeamPicker> Picker;
    int32_t Stage;
};

class PvpBattleScreen : public NuvroEngine::NovaBehaviour
{
public:
    static ScriptRuntime::Ref<PvpBattleScreen> Instance();
    static void ResetStatics();

    void Awake();
    void OnDestroy();

    void add_Changed(const ScriptRuntime::Event<>::Handler& handler) { Changed.Add(handler); }
    void remove_Changed(const ScriptRuntime::Event<>::Handler& handler) { Changed.Remove(handler); }

    ScriptRuntime::Event<> Changed;
    ScriptRuntime::Ref<PvpTeamPicker> Picker;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> InputBehaviour;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> TintedSprite;
    ScriptRuntime::Ref<ItemPickerWidget> ItemPicker;
    ScriptRuntime::Ref<PvpTeamPanel> TeamPanel;
    ScriptRuntime::Ref<PvpSlotBar> SlotBar;
    ScriptRuntime::Ref<NuvroEngine::Component> ExtraWidget;
};
} // namespace Game::Online
