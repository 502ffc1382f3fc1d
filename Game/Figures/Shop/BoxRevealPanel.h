#pragma once
// The panel that reveals a figure box outside the shop. The revealing screen fills the box,
// plays the panel's reveal states and writes its count; the panel plays its tap state on
// the first press once the screen armed it, and switches between standard and variant art.

#include "Game/Figures/Shop/FigureBox.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace NuvroEngine
{
class Animator;
} // namespace NuvroEngine

namespace Game::Figures::Shop
{
class BoxRevealPanel : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kTapState = "Tap";

    void ctor();
    // While armed, a press plays the tap state; any release disarms.
    void Update();
    void ApplyArtVariant();
    void ApplyStandardArt();

    ScriptRuntime::Ref<FigureBox> box;
    ScriptRuntime::Ref<RichText::RichTextBase> countText;
    ScriptRuntime::Ref<RichText::RichTextBase> nameText;
    ScriptRuntime::Ref<NuvroEngine::Animator> revealAnimator;
    ScriptRuntime::Ref<NuvroEngine::Animator> secondAnimator;
    ScriptRuntime::Ref<NuvroEngine::Animator> tapAnimator;
    ScriptRuntime::Ref<NuvroEngine::GameObject> continueObject;
    ScriptRuntime::Ref<FigureBox::ObjectList> standardObjects;
    ScriptRuntime::Ref<FigureBox::ObjectList> variantObjects;
    bool tapArmed;
    ScriptRuntime::Ref<FigureBox::RendererArray> artRenderers;
    bool artFlag;
};
} // namespace Game::Figures::Shop
