#pragma once
// A behaviour that shows the script host at work in the player: it logs its Awake, its
// Start and each Update with the update's number, moves its transform a fixed step along
// x in each Update, and its Start, a coroutine, logs once more after waiting half a second.
// In the first Update at or after kBendTime seconds it sets the float parameter "Bend" of
// the animator of the game object named "Figure" (when there is one) to 1, which bends
// the figure, and logs that it did. In every Update it writes "Nuvro" and the update's
// number into the label "Label/Text" (when there is one: a canvas renderer of a
// screen-space canvas) in the built-in font, through the engine's text generator.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine
{
class CanvasRenderer;
class Font;
class Mesh;
class TextGenerator;
} // namespace NuvroEngine

namespace Game::Samples
{
class PlayProbe : public NuvroEngine::NovaBehaviour
{
public:
    void Awake();
    ScriptRuntime::IEnumerator Start();
    void Update();
    void BendTheFigure();
    void ShowTheUpdateNumber();

    // How far each Update moves the transform along its own x axis.
    static constexpr float kStep = 0.01f;
    // When the figure is bent, in seconds of the engine's time.
    static constexpr float kBendTime = 1.0f;
    // The label's path and its text's size in pixels.
    static constexpr const char* kLabelPath = "Label/Text";
    static constexpr int32_t kLabelFontSize = 24;

    int32_t m_Updates;
    bool m_BendSet;
    // Set once the label was looked for and is not there.
    bool m_NoLabel;
    ScriptRuntime::Ref<NuvroEngine::CanvasRenderer> m_Label;
    ScriptRuntime::Ref<NuvroEngine::Font> m_LabelFont;
    ScriptRuntime::Ref<NuvroEngine::TextGenerator> m_LabelText;
    ScriptRuntime::Ref<NuvroEngine::Mesh> m_LabelMesh;
};
} // namespace Game::Samples
