#pragma once
// The looks a figure can wear: first its default look, then one button per skin option of
// its definition, as far as the panel's items go. A tap on a button raises OptionChosen
// with that button's item.

#include <cstdint>
#include <vector>

#include "Game/Collection/SkinOptionItem.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "Platform/Sprite2D/TextMesh.h"

namespace Game::Collection
{
class SkinOptionPanel : public NuvroEngine::NovaBehaviour
{
public:
    using OptionHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<SkinOptionItem>)>;
    using ItemArray = ScriptRuntime::Array<ScriptRuntime::Ref<SkinOptionItem>>;

    static constexpr const char* kTitleKey = "Skins_Title";
    static constexpr const char* kTitleSuffix = ":";

    void add_OptionChosen(const OptionHandler& handler) { m_OptionChosen.Add(handler); }
    void remove_OptionChosen(const OptionHandler& handler) { m_OptionChosen.Remove(handler); }

    // Binds the figure (always, without following its changes), sets the title and redraws.
    void SetFigure(ScriptRuntime::Ref<Game::Figures::FigureInstance> figure);
    ScriptRuntime::Ref<Game::Figures::FigureInstance> Figure() const { return m_Figure; }
    void Refresh();
    Sprite2D::UIItem* CloseButton() const { return m_CloseButton; }
    void OnOptionClicked(int32_t index);

    void OnEnable();
    void OnDisable();
    void OnDestroy() { OnDisable(); }

    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<SkinOptionItem>> m_OptionChosen;
    // Item 0 is the default look, items 1.. the skin options.
    ScriptRuntime::Ref<ItemArray> m_Items;
    Sprite2D::UIItem* m_CloseButton = nullptr;
    Sprite2D::TextMesh* m_Title = nullptr;
    ScriptRuntime::Ref<Game::Figures::FigureInstance> m_Figure;

    // The click handlers added on enable, by the button they were added to.
    struct ClickSubscription
    {
        Sprite2D::UIItem* button;
        int id;
    };
    std::vector<ClickSubscription> m_ClickSubscriptions;
};
} // namespace Game::Collection
