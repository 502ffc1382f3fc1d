#pragma once
// A button that opens the terms of use in the web view of the scene's legal pages; without
// a legal-pages holder in the scene it logs an error and does nothing.

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Platform
{
class WebViewButton : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kNoHolderError = "WebViewButton: no legal pages in the scene";

    void Start();
    void OnDestroy();
    void OpenTermsPage();

    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> button;

private:
    int m_ClickHandler;
};
} // namespace Game::Platform
