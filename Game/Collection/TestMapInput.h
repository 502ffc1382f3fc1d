#pragma once
// Test support: the map's input installed for the test's life, raising item taps the test
// asks for and counting the handlers it holds.

#include "Game/Collection/MapInput.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"

namespace Game::Collection
{
class TestMapInput : public MapInput
{
public:
    TestMapInput() { MapInput::SetInstance(this); }
    ~TestMapInput() override { MapInput::SetInstance(nullptr); }
    void AddItemTapped(const ItemTappedHandler& handler) override { m_ItemTapped.Add(handler); }
    void RemoveItemTapped(const ItemTappedHandler& handler) override { m_ItemTapped.Remove(handler); }

    void Tap(const ScriptRuntime::Ref<NuvroEngine::GameObject>& item) const { m_ItemTapped.Invoke(item); }
    size_t HandlerCount() const { return m_ItemTapped.Count(); }

private:
    ScriptRuntime::Event<ScriptRuntime::Ref<NuvroEngine::GameObject>> m_ItemTapped;
};
} // namespace Game::Collection
