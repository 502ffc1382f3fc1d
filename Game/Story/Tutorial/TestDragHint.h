#pragma once
// Test support: a drag hint display that exists and records what it is asked, put in
// place of the overlay for the test's lifetime.

#include <string>
#include <vector>

#include "Game/Story/Tutorial/DragHint.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Story
{
class TestDragHint : public DragHint::Display
{
public:
    TestDragHint() { DragHint::SetDisplay(this); }
    ~TestDragHint() override { DragHint::SetDisplay(nullptr); }
    TestDragHint(const TestDragHint&) = delete;
    TestDragHint& operator=(const TestDragHint&) = delete;

    bool Exists() override { return exists; }
    void ShowDrag(ScriptRuntime::Ref<NuvroEngine::Transform> from, ScriptRuntime::Ref<NuvroEngine::Transform> to) override
    {
        calls.push_back("show " + System::String::Utf8Of(from->gameObject()->name()) + " to " + System::String::Utf8Of(to->gameObject()->name()));
        shown = true;
    }
    void Hide() override
    {
        calls.push_back("hide");
        shown = false;
    }

    bool exists = true;
    bool shown = false;
    std::vector<std::string> calls;
};
} // namespace Game::Story
