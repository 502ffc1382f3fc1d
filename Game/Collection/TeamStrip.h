#pragma once
// The row of figure slots at a screen's edge showing the player data's party, one figure per
// slot, redrawn on the party's change. It slides in and out through its animator's states
// (a second pair of states in the health mode), can open the figure pop-up above a tapped
// slot, and tells its owner which figure was tapped and when it was shown or hidden. With
// the pop-up option a tap on the district map's items hides it, except on the items whose
// names hold one of the reserved texts.

#include <cstdint>

#include "Game/Collection/FigureInfoPopup.h"
#include "Game/Collection/TeamStripSlot.h"
#include "Game/Figures/PlayerData.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/AnimationModule/Animator.h"

namespace Game::Collection
{
class TeamStrip : public NuvroEngine::NovaBehaviour
{
public:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;
    using FigureHandler = ScriptRuntime::Delegate<void(Ref<Game::Figures::FigureInstance>)>;
    using Handler = ScriptRuntime::Delegate<void()>;
    using SlotList = System::Collections::Generic::List<Ref<TeamStripSlot>>;

    static constexpr const char* kShownState = "StripShown";
    static constexpr const char* kHiddenState = "StripHidden";
    static constexpr const char* kHealthShownState = "StripHealthShown";
    static constexpr const char* kHealthHiddenState = "StripHealthHidden";
    static constexpr const char* kHideSound = "UI_StripHide";
    static constexpr const char* kShowSound = "UI_StripShow";
    static constexpr const char* kTapSound = "UI_StripTap";
    static constexpr const char* kReservedNames[] = {"TeamStrip", "ToggleButton", "InfoPopup", "Tutorial"};
    static constexpr float kPopupRise = 32.0f;
    // The normal mode's slide-in counts as done past this normalized time.
    static constexpr float kShownTime = 0.8f;
    static constexpr NuvroEngine::Color kDisabledColour{0.5f, 0.5f, 0.5f, 1.0f};

    void ctor() { m_ShowInfoOnTap = true; }

    void Bind(Ref<Game::Figures::PlayerData> data, bool showInfoOnTap, bool showHealth);
    void SetData(Ref<Game::Figures::PlayerData> data) { Bind(std::move(data), false, false); }
    const Ref<Game::Figures::PlayerData>& Data() const { return m_Data; }
    void Refresh();
    void SetSlotsClickable(bool value);
    void SetInteractable(bool value);
    void Show();
    void Hide();
    void Toggle();
    void EnableSlotRenderers();
    void DisableSlotRenderers();

    void add_FigureTapped(const FigureHandler& handler) { m_FigureTapped.Add(handler); }
    void remove_FigureTapped(const FigureHandler& handler) { m_FigureTapped.Remove(handler); }
    void add_Hidden(const Handler& handler) { m_Hidden.Add(handler); }
    void remove_Hidden(const Handler& handler) { m_Hidden.Remove(handler); }
    void add_Shown(const Handler& handler) { m_Shown.Add(handler); }
    void remove_Shown(const Handler& handler) { m_Shown.Remove(handler); }

    void Awake();
    void OnDestroy();
    void OnMapItemTapped(Ref<NuvroEngine::GameObject> item);

    ScriptRuntime::InterlockedEvent<Ref<Game::Figures::FigureInstance>> m_FigureTapped;
    Ref<NuvroEngine::Animator> m_StripAnimator;
    Ref<Sprite2DToolkit::SpriteComponent> m_Frame;
    Ref<FigureInfoPopup> m_InfoPopup;
    Ref<Sprite2DToolkit::UIItemComponent> m_ToggleButton;
    Ref<SlotList> m_Slots;
    bool m_ShowInfoOnTap;
    bool m_ShowHealth;
    Ref<TeamStripSlot> m_SelectedSlot;
    Ref<TeamStripSlot> m_PopupSlot;
    Ref<Sprite2DToolkit::SpriteComponent> m_ToggleSprite;
    Ref<Sprite2DToolkit::SpriteComponent> m_ToggleIcon;
    ScriptRuntime::InterlockedEvent<> m_Hidden;
    ScriptRuntime::InterlockedEvent<> m_Shown;
    Ref<Game::Figures::PlayerData> m_Data;

private:
    struct SlotClick
    {
        Sprite2D::UIItem* button;
        int id;
    };
    void OnSlotClicked(Sprite2D::UIItem& item);
    bool InState(const char* state);
    void ClosePopup();
    std::vector<SlotClick> m_SlotClicks;
};
} // namespace Game::Collection
