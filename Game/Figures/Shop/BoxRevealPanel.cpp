/*
 * Runs the panel's side of a reveal: a tap gate polled in Update and a switch between two lists of
 * art objects. The reveal routine arms the gate through tapArmed and waits until a release clears
 * it. artFlag has to be set before the variant art is applied, because it is handed to the texture
 * swap. The registration at the end binds the fields and methods to their script names.
 */
#include "Game/Figures/Shop/BoxRevealPanel.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Figures::Shop
{
void BoxRevealPanel::ctor()
{
    // Starts with empty containers instead of null ones, so the art switch can run before anything
    // has been added.
    standardObjects = ScriptRuntime::New<FigureBox::ObjectList>();
    variantObjects = ScriptRuntime::New<FigureBox::ObjectList>();
    artRenderers = ScriptRuntime::NewArray<ScriptRuntime::Ref<NuvroEngine::Renderer>>(0);
}

void BoxRevealPanel::Update()
{
    if (!tapArmed)
        return;
    // The press is handled before the release, so a tap that begins and ends within one frame
    // still plays its state and then disarms. Without an animator the release disarms all the
    // same.
    if (NuvroEngine::Input::GetMouseButtonDown(0) && tapAnimator.Get() != nullptr)
        tapAnimator->Play(System::String::New(kTapState));
    if (NuvroEngine::Input::GetMouseButtonUp(0))
        tapArmed = false;
}

void BoxRevealPanel::ApplyArtVariant()
{
    FigureBox::SwapArtTextures(artRenderers, artFlag);
    FigureBox::ShowObjects(variantObjects, true);
    FigureBox::ShowObjects(standardObjects, false);
}

void BoxRevealPanel::ApplyStandardArt()
{
    FigureBox::ShowObjects(variantObjects, false);
    FigureBox::ShowObjects(standardObjects, true);
}
} // namespace Game::Figures::Shop

NUVRO_SCRIPT_CLASS(Game::Figures::Shop::BoxRevealPanel, NuvroEngine::NovaBehaviour, "Game.Shop.dll", "Game.Figures.Shop", "BoxRevealPanel")
{
    using Game::Figures::Shop::BoxRevealPanel;
    c.Field("box", &BoxRevealPanel::box);
    c.Field("countText", &BoxRevealPanel::countText);
    c.Field("nameText", &BoxRevealPanel::nameText);
    c.Field("revealAnimator", &BoxRevealPanel::revealAnimator);
    c.Field("secondAnimator", &BoxRevealPanel::secondAnimator);
    c.Field("tapAnimator", &BoxRevealPanel::tapAnimator);
    c.Field("continueObject", &BoxRevealPanel::continueObject);
    c.Field("standardObjects", &BoxRevealPanel::standardObjects);
    c.Field("variantObjects", &BoxRevealPanel::variantObjects);
    c.Field("tapArmed", &BoxRevealPanel::tapArmed);
    c.Field("artRenderers", &BoxRevealPanel::artRenderers);
    c.Field("artFlag", &BoxRevealPanel::artFlag);
    c.Method("ctor", &BoxRevealPanel::ctor);
    c.Method("Update", &BoxRevealPanel::Update);
    c.Method("ApplyArtVariant", &BoxRevealPanel::ApplyArtVariant);
    c.Method("ApplyStandardArt", &BoxRevealPanel::ApplyStandardArt);
}
