#pragma once
// Small widgets of the collection, battle and online screens: the greyed look of a
// disabled button, a figure's level label, a mirror for animated objects, a switch that
// makes a camera render depth, and the system clipboard.

#include "Game/Figures/FigureInstance.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Abilities
{
// Switches its button off and shows the button's sprite at half opacity while enabled.
class DisabledButtonLook : public NuvroEngine::NovaBehaviour
{
public:
    // Without a clickable item on its object the look removes itself.
    void Awake();
    void OnEnable();

    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> m_Button;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_Sprite;
};

// A figure's picture and level, the level in the top level's colour once the figure has
// reached the last entry of its level table.
class FigureLevelLabel : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kLevelKey = "figure_level";
    static constexpr const char* kFigureTextTable = "Figures";

    // Nothing for the figure shown; none is remembered and leaves the label as it is.
    void SetFigure(ScriptRuntime::Ref<Game::Figures::FigureInstance> figure);
    const ScriptRuntime::Ref<Game::Figures::FigureInstance>& Figure() const { return m_Figure; }

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> FigureSprite;
    ScriptRuntime::Ref<RichText::RichTextBase> LevelText;
    ScriptRuntime::Ref<Game::Figures::FigureInstance> m_Figure;
};

// Mirrors its object for the other side once: z of the local position and the first two
// Euler angles of the local rotation change sign. Only an animated object (its animator
// has a controller) is mirrored.
class AnimatorMirror : public NuvroEngine::NovaBehaviour
{
public:
    void Start();
    static NuvroEngine::Quaternion MirroredRotation(NuvroEngine::Quaternion rotation);

    ScriptRuntime::Ref<NuvroEngine::Animator> m_Animator;
};

// Makes the camera of its object render a depth texture unless it renders one already.
class CameraDepthEnabler : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr int32_t kNoDepth = 0;
    static constexpr int32_t kDepth = 1;

    void Start();
};

class ClipboardUtil
{
public:
    static void Copy(ScriptRuntime::Ref<System::String> text);
    static ScriptRuntime::Ref<System::String> Paste();
};
} // namespace Game::Abilities
