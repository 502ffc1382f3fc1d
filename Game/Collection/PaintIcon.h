#pragma once
// A small picture of one paint: its icon in a frame of its kind, or the empty normal frame
// without a paint.

#include "Game/Figures/FigureRecords.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
class PaintIcon : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kNormalFrame = "PaintIcon_Frame";
    static constexpr const char* kSpecialFrame = "PaintIcon_FrameSpecial";

    void Start() { Refresh(); }
    void Refresh();
    void SetPaint(ScriptRuntime::Ref<Game::Figures::FigurePaint> paint);
    const ScriptRuntime::Ref<Game::Figures::FigurePaint>& Paint() const { return m_Paint; }

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_Frame;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_Icon;
    ScriptRuntime::Ref<Game::Figures::FigurePaint> m_Paint;
};
} // namespace Game::Collection
