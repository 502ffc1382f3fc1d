#pragma once
// The tutorial's drag hint as screens ask for it: the pointer moving from one object to
// another, shown by the scene's tutorial overlay. Without an overlay in the scene there is
// no hint: Exists is false and Hide does nothing. Tests put a display of their own in
// place of the overlay.

#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Story
{
class DragHint
{
public:
    class Display
    {
    public:
        virtual ~Display() = default;
        virtual bool Exists() = 0;
        virtual void ShowDrag(ScriptRuntime::Ref<NuvroEngine::Transform> from, ScriptRuntime::Ref<NuvroEngine::Transform> to) = 0;
        virtual void Hide() = 0;
    };
    // Null puts the overlay back.
    static void SetDisplay(Display* display);

    static bool Exists();
    // Replaces the overlay's gesture hint by the drag from one object to the other.
    static void ShowDrag(ScriptRuntime::Ref<NuvroEngine::Transform> from, ScriptRuntime::Ref<NuvroEngine::Transform> to);
    static void Hide();
};
} // namespace Game::Story
