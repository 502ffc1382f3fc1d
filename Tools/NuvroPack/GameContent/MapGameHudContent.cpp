#include "Tools/NuvroPack/GameContent/MapGameHudContent.h"

#include "Game/Map/GameHud.h"
#include "Game/Map/MapSceneParts.h"
#include "Game/Story/Tutorial/TutorialCallout.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "Tools/NuvroPack/GameContent/ContentLook.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using Game::Map::GameHud;
using NuvroEngine::GameObject;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

constexpr int32_t kMapHudClearDepthOnly = 3;
// The display's world: half the screen's height in its units, whatever the screen's
// shape, so that the buttons keep their height above the bottom edge; its camera stands
// before it and draws after the map's (the tutorial overlay's cameras draw later still).
constexpr float kMapHudHalfHeight = 400.0f;
constexpr float kMapHudCameraDistance = 1000.0f;
constexpr float kMapHudCameraDepth = 1.0f;
// The display stands in a part of the world no map fills.
constexpr Vector3 kMapHudPlace{0.0f, -5000.0f, 0.0f};
// The buttons in a row above the bottom edge, narrow enough for a portrait phone's screen
// (about 185 units either side of the middle); each takes touches on its square.
constexpr float kMapHudButtonRowY = -300.0f;
constexpr float kMapHudButtonSpacing = 110.0f;
constexpr float kMapHudButtonSide = 60.0f;
// The bar's holder sits at the bottom edge; the bar rests in it at the display's "in"
// height and leaves the screen at its "out" height.
constexpr float kMapHudBarHolderY = -370.0f;
constexpr float kMapHudFaderZ = -10.0f;

// The face is thin, so that it stands well inside the camera's reach.
constexpr float kMapHudButtonDepth = 1.0f;

struct MapHudButtonLook
{
    Ref<NuvroEngine::Mesh> block;
    Ref<NuvroEngine::Material> material;
};

Ref<GameObject> NewMapHudButton(const Ref<GameObject>& hud, const char* name, int32_t layer, float x, const Ref<NuvroEngine::Camera>& camera,
                                const MapHudButtonLook& look)
{
    Ref<GameObject> button = GameContentWriter::NewChild(hud, name);
    button->set_layer(layer);
    button->transform()->set_localPosition(Vector3{x, kMapHudButtonRowY, 0.0f});
    Ref<Sprite2DToolkit::UIItemComponent> item = button->AddComponent<Sprite2DToolkit::UIItemComponent>();
    Ref<GameObject> face = GameContentWriter::NewChild(button, "Face");
    face->set_layer(layer);
    face->transform()->set_localScale(Vector3{kMapHudButtonSide, kMapHudButtonSide, kMapHudButtonDepth});
    if (item == nullptr || !ContentLook::DrawAsBlock(face, look.block, look.material))
        return nullptr;
    item->m_HitCamera = camera;
    item->m_HitCorner = NuvroEngine::Vector2{-0.5f * kMapHudButtonSide, -0.5f * kMapHudButtonSide};
    item->m_HitSize = NuvroEngine::Vector2{kMapHudButtonSide, kMapHudButtonSide};
    return button;
}
} // namespace

bool AddMapGameHud(GameContentWriter& writer, const Ref<GameObject>& root, const Ref<NuvroEngine::Camera>& mapCamera, const Ref<NuvroEngine::Mesh>& block,
                   const Ref<NuvroEngine::Material>& buttonMaterial, const std::string& scene)
{
    const auto fail = [&writer, &scene](const std::string& what) {
        writer.Fail("the scene " + scene + "'s head-up display lacks " + what);
        return false;
    };
    const int32_t uiLayer = writer.LayerNumber("UI");
    const int32_t pointerLayer = writer.LayerNumber(Game::Story::kTutorialLayer);
    if (uiLayer < 0 || pointerLayer < 0)
        return false;
    const int32_t hudMask = (1 << uiLayer) | (1 << pointerLayer);
    mapCamera->set_cullingMask(mapCamera->cullingMask() & ~hudMask);

    Ref<GameObject> hudObject = GameContentWriter::NewChild(root, "GameHud");
    Ref<GameHud> hud = hudObject->AddComponent<GameHud>();
    if (hud == nullptr)
        return fail("its behaviour");
    hudObject->transform()->set_localPosition(kMapHudPlace);
    Ref<GameObject> cameraObject = GameContentWriter::NewChild(hudObject, "HudCamera");
    hud->hudCamera = cameraObject->AddComponent<NuvroEngine::Camera>();
    if (hud->hudCamera == nullptr)
        return fail("its camera");
    hud->hudCamera->set_clearFlags(kMapHudClearDepthOnly);
    hud->hudCamera->set_cullingMask(hudMask);
    hud->hudCamera->set_depth(kMapHudCameraDepth);
    hud->hudCamera->set_orthographic(true);
    hud->hudCamera->set_orthographicSize(kMapHudHalfHeight);
    hud->hudCamera->set_nearClipPlane(1.0f);
    hud->hudCamera->set_farClipPlane(2.0f * kMapHudCameraDistance);
    cameraObject->transform()->set_localPosition(Vector3{0.0f, 0.0f, -kMapHudCameraDistance});

    const MapHudButtonLook look{block, buttonMaterial};
    hud->primaryButton = NewMapHudButton(hudObject, "PrimaryButton", uiLayer, -kMapHudButtonSpacing, hud->hudCamera, look);
    hud->secondaryButton = NewMapHudButton(hudObject, "HubButton", uiLayer, 0.0f, hud->hudCamera, look);
    hud->tertiaryButton = NewMapHudButton(hudObject, "TertiaryButton", uiLayer, kMapHudButtonSpacing, hud->hudCamera, look);
    if (hud->primaryButton == nullptr || hud->secondaryButton == nullptr || hud->tertiaryButton == nullptr)
        return fail("a button");
    hud->PrimaryButtonComponent = hud->primaryButton->GetComponent<Sprite2DToolkit::UIItemComponent>();

    Ref<GameObject> barHolder = GameContentWriter::NewChild(hudObject, "BarHolder");
    barHolder->transform()->set_localPosition(Vector3{0.0f, kMapHudBarHolderY, 0.0f});
    Ref<GameObject> bar = GameContentWriter::NewChild(barHolder, "BottomBar");
    bar->set_layer(uiLayer);
    bar->transform()->set_localPosition(Vector3{0.0f, GameHud::kBarInY, 0.0f});
    hud->bottomBar = bar->transform();

    hud->popup = GameContentWriter::NewChild(hudObject, "Popup");
    hud->popup->SetActive(false);
    hud->panelGroup = GameContentWriter::NewChild(hudObject, "Panels");
    hud->panelA = GameContentWriter::NewChild(hud->panelGroup, "PanelA")->AddComponent<Game::Map::HudPanel>();
    hud->panelB = GameContentWriter::NewChild(hud->panelGroup, "PanelB")->AddComponent<Game::Map::HudPanel>();
    if (hud->panelA == nullptr || hud->panelB == nullptr)
        return fail("a panel");

    // The fader covers the screen (the display scales it at wake) and starts clear.
    Ref<GameObject> faderObject = GameContentWriter::NewChild(hudObject, "Fader");
    faderObject->set_layer(uiLayer);
    faderObject->transform()->set_localPosition(Vector3{0.0f, 0.0f, kMapHudFaderZ});
    hud->fader = faderObject->AddComponent<Sprite2DToolkit::SpriteComponent>();
    if (hud->fader == nullptr)
        return fail("its fader");
    hud->fader->m_StoresColour = true;
    hud->fader->m_StoredColour = NuvroEngine::Color{0.0f, 0.0f, 0.0f, 0.0f};
    return true;
}
