#pragma once
// Test support: the marker panels' host, installed while it lives: each build makes a
// widget with an icon and a second sprite (of the test's collection, when it gives one)
// under a parent object of its own, counted; the overview flag is the test's.

#include <vector>

#include "Game/FrontEnd/Views/MenuPanel.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::FrontEnd
{
class TestMarkerHost : public MarkerHost
{
public:
    TestMarkerHost() : m_Previous(Installed()) { Install(this); }
    ~TestMarkerHost() override
    {
        if (Installed() == this)
            Install(m_Previous);
        for (const ScriptRuntime::Ref<NuvroEngine::GameObject>& parent : parents)
            if (NuvroEngine::Object::op_Implicit(parent.Get()))
                NuvroEngine::Object::DestroyImmediate(parent.Get());
    }
    TestMarkerHost(const TestMarkerHost&) = delete;
    TestMarkerHost& operator=(const TestMarkerHost&) = delete;

    ScriptRuntime::Ref<MarkerWidget> BuildMarker(MenuPanel& panel) override
    {
        (void)panel;
        ScriptRuntime::Ref<NuvroEngine::GameObject> parent = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Marker Parent"));
        ScriptRuntime::Ref<NuvroEngine::GameObject> object = Child(parent, "Marker Widget");
        ScriptRuntime::Ref<MarkerWidget> widget = object->AddComponent<MarkerWidget>();
        widget->Icon = Child(object, "Icon")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        widget->SecondSprite = Child(object, "Second")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        widget->ParentObject = parent;
        if (collection != nullptr)
            for (Sprite2DToolkit::SpriteComponent* sprite : {widget->Icon.Get(), widget->SecondSprite.Get()})
                sprite->Sprite().SetSprite(collection, 0);
        parents.push_back(parent);
        return widget;
    }
    bool ShowsOverview() override { return overview; }

    bool overview = false;
    // The sprites' collection, when the test gives one.
    const Sprite2D::SpriteCollection* collection = nullptr;
    std::vector<ScriptRuntime::Ref<NuvroEngine::GameObject>> parents;

private:
    static ScriptRuntime::Ref<NuvroEngine::GameObject> Child(const ScriptRuntime::Ref<NuvroEngine::GameObject>& parent, const char* name)
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> child = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        child->transform()->SetParent(parent->transform(), false);
        return child;
    }

    MarkerHost* m_Previous;
};
} // namespace Game::FrontEnd
