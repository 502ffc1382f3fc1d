// The small screen widgets: the area badge's two pictures by the district's host profile,
// the widget that hides its three parts, the setting record's three constructors, and the
// depth nudge that moves its target once towards the camera.

#include <gtest/gtest.h>

#include <string>

#include "Game/Collection/AreaBadge.h"
#include "Game/Collection/DepthNudge.h"
#include "Game/Collection/HidePartsWidget.h"
#include "Game/Collection/TestCollectionServices.h"
#include "Game/Collection/UnplacedSetting.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Collection::AreaBadge;
using Game::Collection::DepthNudge;
using Game::Collection::HidePartsWidget;
using Game::Collection::UnplacedSetting;
using ScriptRuntime::Ref;

class ScreenWidgetsTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.Collection.dll");
        ScriptLoopTest::SetUp();
        for (const char* name : {"placeholder", AreaBadge::kSpecialHostSprite, AreaBadge::kUsualSprite})
            m_Sprites.Add(Sprite2D::SpriteDefinition{name, 0, {}, {10, 10}});
    }
    static Ref<NuvroEngine::GameObject> Object(const char* name)
    {
        return ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
    }
    std::string BadgeSprite(const Ref<AreaBadge>& badge) const { return m_Sprites.Definition(badge->Badge->Sprite().SpriteId())->name; }

    Sprite2D::SpriteCollection m_Sprites{"badges", {"atlas"}};
    Game::Collection::TestCollectionServices m_Services;
};

TEST_F(ScreenWidgetsTest, TheAreaBadgeShowsTheHostPictureOnlyForHostProfile13)
{
    const struct
    {
        int32_t hostProfile;
        const char* sprite;
    } cases[] = {
        {13, AreaBadge::kSpecialHostSprite},
        {0, AreaBadge::kUsualSprite},
        {17, AreaBadge::kUsualSprite},
        {1, AreaBadge::kUsualSprite},
        {12, AreaBadge::kUsualSprite},
    };
    for (const auto& each : cases)
    {
        m_Services.hostProfile = each.hostProfile;
        Ref<NuvroEngine::GameObject> host = Object("badge");
        host->SetActive(false);
        Ref<AreaBadge> badge = host->AddComponent<AreaBadge>();
        badge->Badge = host->AddComponent<Sprite2DToolkit::SpriteComponent>();
        badge->Badge->Sprite().SetSprite(&m_Sprites, 0);
        host->SetActive(true);
        EXPECT_EQ(each.sprite, BadgeSprite(badge)) << "host profile " << each.hostProfile;
        NuvroEngine::Object::DestroyImmediate(host.Get());
    }
}

TEST_F(ScreenWidgetsTest, TheAreaBadgeFollowsTheHostProfileEachTimeItIsEnabled)
{
    Ref<NuvroEngine::GameObject> host = Object("badge");
    host->SetActive(false);
    Ref<AreaBadge> badge = host->AddComponent<AreaBadge>();
    badge->Badge = host->AddComponent<Sprite2DToolkit::SpriteComponent>();
    badge->Badge->Sprite().SetSprite(&m_Sprites, 0);
    m_Services.hostProfile = 13;
    host->SetActive(true);
    EXPECT_EQ(AreaBadge::kSpecialHostSprite, BadgeSprite(badge));
    m_Services.hostProfile = 18;
    host->SetActive(false);
    host->SetActive(true);
    EXPECT_EQ(AreaBadge::kUsualSprite, BadgeSprite(badge));
}

TEST_F(ScreenWidgetsTest, TheHidingWidgetHidesItsThreePartsWhenItStartsAndWhenItIsDisabled)
{
    Ref<NuvroEngine::GameObject> host = Object("widget");
    Ref<HidePartsWidget> widget = host->AddComponent<HidePartsWidget>();
    Ref<NuvroEngine::GameObject> parts[] = {Object("first"), Object("second"), Object("third")};
    widget->FirstPart = parts[0]->transform();
    widget->SecondPart = parts[1]->transform();
    widget->ThirdPart = parts[2]->transform();
    Ref<NuvroEngine::GameObject> other = Object("other");
    m_Loop.Frame(0.1);
    for (const Ref<NuvroEngine::GameObject>& part : parts)
        EXPECT_FALSE(part->activeSelf()) << "hidden at start: " << part->name()->ToUtf8();
    EXPECT_TRUE(other->activeSelf()) << "nothing else is hidden";

    for (const Ref<NuvroEngine::GameObject>& part : parts)
        part->SetActive(true);
    m_Loop.Frame(0.1);
    for (const Ref<NuvroEngine::GameObject>& part : parts)
        EXPECT_TRUE(part->activeSelf()) << "a running widget leaves shown parts alone";
    widget->set_enabled(false);
    for (const Ref<NuvroEngine::GameObject>& part : parts)
        EXPECT_FALSE(part->activeSelf()) << "hidden when disabled: " << part->name()->ToUtf8();
}

TEST_F(ScreenWidgetsTest, TheSettingsConstructorsKeepTheRangeAtThreeAndThree)
{
    const struct
    {
        Ref<UnplacedSetting> setting;
        const char* name;
        int32_t count;
        int32_t value;
    } cases[] = {
        {ScriptRuntime::New<UnplacedSetting>(), "", 3, 50},
        {ScriptRuntime::New<UnplacedSetting>(System::String::New("speed")), "speed", 3, 50},
        {ScriptRuntime::New<UnplacedSetting>(System::String::New("depth"), 8, 20), "depth", 8, 20},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(each.name, each.setting->Name->ToUtf8());
        EXPECT_EQ(each.count, each.setting->Count);
        EXPECT_EQ(3, each.setting->Range.x);
        EXPECT_EQ(3, each.setting->Range.y);
        EXPECT_EQ(each.value, each.setting->Value);
    }
}

TEST_F(ScreenWidgetsTest, TheDepthNudgeMovesItsTargetTowardsTheCameraOnceInWorldSpace)
{
    Ref<NuvroEngine::GameObject> layer = Object("layer");
    layer->transform()->set_position(NuvroEngine::Vector3{0.0f, 0.0f, 10.0f});
    const struct
    {
        const char* name;
        bool onLayer;
        NuvroEngine::Vector3 start;
        NuvroEngine::Vector3 end;
    } cases[] = {
        {"at the origin", false, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -4.8f}},
        {"off the origin", false, {2.5f, -3.0f, 0.0f}, {2.5f, -3.0f, -4.8f}},
        {"on a layer at z 10", true, {1.0f, 1.0f, 10.0f}, {1.0f, 1.0f, 5.2f}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        Ref<NuvroEngine::GameObject> target = Object("target");
        if (each.onLayer)
            target->transform()->SetParent(layer->transform(), false);
        target->transform()->set_position(each.start);
        Ref<DepthNudge> nudge = Object("nudge")->AddComponent<DepthNudge>();
        nudge->Target = target->transform();
        m_Loop.Frame(0.1);
        const NuvroEngine::Vector3 end = target->transform()->position();
        EXPECT_EQ(each.end.x, end.x);
        EXPECT_EQ(each.end.y, end.y);
        EXPECT_NEAR(each.end.z, end.z, 1e-5f);
        // Later moves of the target stay where they are put.
        target->transform()->set_position(NuvroEngine::Vector3{0.0f, 0.0f, 3.0f});
        m_Loop.Frame(0.1);
        EXPECT_EQ(3.0f, target->transform()->position().z);
    }
}

} // namespace
