/*
 * Forwards each drag hint call to the installed Display if there is one, and otherwise to the
 * scene's TutorialOverlay.
 */
#include "Game/Story/Tutorial/DragHint.h"

#include "Game/Story/Tutorial/TutorialOverlay.h"

namespace Game::Story
{
namespace
{
// Not owned: whoever installs a display must keep it alive until SetDisplay is called with null or
// another one.
DragHint::Display* s_Display = nullptr;
} // namespace

void DragHint::SetDisplay(Display* display)
{
    s_Display = display;
}

bool DragHint::Exists()
{
    return s_Display != nullptr ? s_Display->Exists() : TutorialOverlay::Instance() != nullptr;
}

void DragHint::ShowDrag(ScriptRuntime::Ref<NuvroEngine::Transform> from, ScriptRuntime::Ref<NuvroEngine::Transform> to)
{
    // A missing end leaves any hint already showing untouched.
    if (!Exists() || from == nullptr || to == nullptr)
        return;
    if (s_Display != nullptr)
        s_Display->ShowDrag(std::move(from), std::move(to));
    else
        TutorialOverlay::ShowDragHint(std::move(from), std::move(to));
}

void DragHint::Hide()
{
    if (s_Display != nullptr)
        s_Display->Hide();
    else
        // The overlay's gesture hint is the drag while one is shown.
        TutorialOverlay::HideArrow();
}
} // namespace Game::Story
