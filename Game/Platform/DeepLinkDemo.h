#pragma once
// A test screen for the URLs that open the app: it shows the parameters of every URL the
// receiver delivers (one that came before the screen started too), and its four buttons open
// the app's own scheme plainly and with one, two or three escaped values.

#include <string>

#include "Game/Platform/URLSchemeHandler.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Platform
{
class DeepLinkDemo : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kPlainUrl = "nuvro://open";
    static constexpr const char* kFirstValue = "hello world";
    static constexpr const char* kSecondValue = "a&b=c";
    static constexpr const char* kThirdValue = "Zoë ✓";
    static constexpr const char* kHeading = "Deep link parameters:\n";
    static constexpr const char* kClosing = "(end)";

    // "key = value" and a line end.
    static std::string LineOf(const std::string& key, const std::string& value);
    // The app's URL with the first count of the fixed values, each escaped.
    static std::string UrlWithValues(int count);

    void Start();
    void OnDestroy();
    void OnEnable();
    void OnDisable();
    void Display(ScriptRuntime::Ref<DeepLinkParameters> parameters);

    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> output;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> plainButton;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> oneValueButton;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> twoValuesButton;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> threeValuesButton;

private:
    void Connect(Sprite2DToolkit::UIItemComponent* button, int& handler, int values);
    void Disconnect(Sprite2DToolkit::UIItemComponent* button, int& handler);

    int m_PlainHandler;
    int m_OneValueHandler;
    int m_TwoValuesHandler;
    int m_ThreeValuesHandler;
};
} // namespace Game::Platform
