#pragma once
// Test support: a map view over the area the test sets, installed for its lifetime.

#include "Game/FrontEnd/Title/TitleMapView.h"

namespace Game::FrontEnd
{
class TestTitleMapView : public ITitleMapView
{
public:
    TestTitleMapView() { SetCurrent(this); }
    ~TestTitleMapView() override { SetCurrent(nullptr); }
    TestTitleMapView(const TestTitleMapView&) = delete;
    TestTitleMapView& operator=(const TestTitleMapView&) = delete;

    NuvroEngine::Bounds CurrentArea() const override { return m_Area; }

    NuvroEngine::Bounds m_Area{};
};
} // namespace Game::FrontEnd
