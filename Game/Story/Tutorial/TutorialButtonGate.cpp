/*
 * Switches one control's enabled flag and gives the same tint to as many as three visuals, a
 * graphic and two sprites.
 */
#include "Game/Story/Tutorial/TutorialButtonGate.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Story
{
void TutorialButtonGate::SetOpen(bool open)
{
    // Each target is optional, and the former state is not compared, so a repeated call writes
    // everything again and replaces a tint set in between.
    if (NuvroEngine::Object::op_Implicit(Control.Get()))
        Control->set_enabled(open);
    const Sprite2D::Color color = open ? kOpenColor : kClosedColor;
    if (NuvroEngine::Object::op_Implicit(Graphic.Get()))
        Graphic->set_color(NuvroEngine::Color{color.r, color.g, color.b, color.a});
    if (SpriteB != nullptr)
        SpriteB->SetColor(color);
    if (SpriteA != nullptr)
        SpriteA->SetColor(color);
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::TutorialButtonGate, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "TutorialButtonGate")
{
    c.Field("Control", &Game::Story::TutorialButtonGate::Control);
    c.Field("Graphic", &Game::Story::TutorialButtonGate::Graphic);
    c.Method("SetOpen", &Game::Story::TutorialButtonGate::SetOpen);
}
