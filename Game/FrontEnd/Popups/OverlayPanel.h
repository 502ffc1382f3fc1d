#pragma once
// The front end's notice panel, spawned from the pool when a notice is shown (at most
// one at a time) and released when it closes. While it is open the screens below it
// take no taps. The panel's look and its notices are the front end's; what others read
// is whether it is open.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::FrontEnd
{
class OverlayPanel : public NuvroEngine::NovaBehaviour
{
public:
    // The panel of the scene, or none.
    static ScriptRuntime::Ref<OverlayPanel> Instance();
    // A panel exists and is open.
    static bool IsOpen();
    static void ResetStatics();

    void Awake();
    void OnDestroy();
    bool get_Open() const { return Open; }
    void set_Open(bool open) { Open = open; }

    bool Open;
};
} // namespace Game::FrontEnd
