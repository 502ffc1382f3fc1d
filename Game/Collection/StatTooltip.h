#pragma once
// The small pop-up that names and explains one stat bar: its title is the bar's stat name
// in upper case, its description the text of the stat type's description key from the
// game settings (the speed stat has none and leaves the description as it was).

#include <cstdint>

#include "Game/Collection/StatBar.h"
#include "Platform/Sprite2D/TextMesh.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
class StatTooltip : public NuvroEngine::NovaBehaviour
{
public:
    // The tooltip's texts; they belong to its game object and outlive the component.
    void SetTexts(Sprite2D::TextMesh* title, Sprite2D::TextMesh* description)
    {
        m_Title = title;
        m_Description = description;
    }

    // Binds the bar and fills the texts; the bound bar again, or none, leaves them.
    void SetStatBar(ScriptRuntime::Ref<StatBar> bar);
    ScriptRuntime::Ref<StatBar> GetStatBar() const { return m_StatBar; }

    Sprite2D::TextMesh* m_Title = nullptr;
    Sprite2D::TextMesh* m_Description = nullptr;
    ScriptRuntime::Ref<StatBar> m_StatBar;
};
} // namespace Game::Collection
