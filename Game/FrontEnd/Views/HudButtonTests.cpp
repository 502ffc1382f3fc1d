// The head-up display button's look: the inactive look greys its own and its children's
// toolkit sprites (inactive ones too) and keeps each sprite's transparency; the active
// look gives them their white back.

#include "Game/FrontEnd/Views/HudButton.h"

#include <gtest/gtest.h>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::FrontEnd::HudButton;
using ScriptRuntime::Ref;

class HudButtonTest : public ScriptLoopTest
{
protected:
    // Makes a named object and hangs it under the parent when there is one; without a parent it
    // stays at the root.
    Ref<NuvroEngine::GameObject> Make(const char* name, const Ref<NuvroEngine::GameObject>& parent = nullptr)
    {
        Ref<NuvroEngine::GameObject> made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        if (parent != nullptr)
            made->transform()->SetParent(parent->transform(), false);
        return made;
    }
};

// One sprite sits on the button itself and one on a child, the two places the search has to reach.
TEST_F(HudButtonTest, TheInactiveLookGreysEverySpriteOfTheButtonAndTheActiveLookWhitensThem)
{
    Ref<NuvroEngine::GameObject> object = Make("Button");
    Ref<HudButton> button = object->AddComponent<HudButton>();
    Ref<Sprite2DToolkit::SpriteComponent> face = object->AddComponent<Sprite2DToolkit::SpriteComponent>();
    Ref<NuvroEngine::GameObject> iconObject = Make("Icon", object);
    Ref<Sprite2DToolkit::SpriteComponent> icon = iconObject->AddComponent<Sprite2DToolkit::SpriteComponent>();
    icon->Sprite().SetColor(Sprite2D::Color{1.0f, 1.0f, 1.0f, 0.5f});
    // An inactive child is found only because SetActiveLook asks for inactive ones as well.
    iconObject->SetActive(false);

    button->SetActiveLook(false);
    for (const Ref<Sprite2DToolkit::SpriteComponent>& sprite : {face, icon})
    {
        const Sprite2D::Color colour = sprite->Sprite().GetColor();
        EXPECT_FLOAT_EQ(HudButton::kInactiveGrey, colour.r);
        EXPECT_FLOAT_EQ(HudButton::kInactiveGrey, colour.g);
        EXPECT_FLOAT_EQ(HudButton::kInactiveGrey, colour.b);
    }
    EXPECT_FLOAT_EQ(0.5f, icon->Sprite().GetColor().a) << "the transparency stays";
    // The shade is 0.5 here while this alpha is still 1, so the shade was not written to the
    // alpha.
    EXPECT_FLOAT_EQ(1.0f, face->Sprite().GetColor().a);

    button->SetActiveLook(true);
    // Green stands for all three channels, since one shade goes to each of them.
    for (const Ref<Sprite2DToolkit::SpriteComponent>& sprite : {face, icon})
        EXPECT_FLOAT_EQ(1.0f, sprite->Sprite().GetColor().g);
    // The icon's alpha of 0.5 equals the grey shade, so this check, made with a shade of 1, is the
    // one that proves it was kept.
    EXPECT_FLOAT_EQ(0.5f, icon->Sprite().GetColor().a);
    NuvroEngine::Object::DestroyImmediate(object.Get());
}
} // namespace
