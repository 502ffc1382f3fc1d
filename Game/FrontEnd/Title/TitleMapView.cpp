/*
 * Keeps the title's map view in one static pointer, with a constant empty-area view behind it, so
 * Current returns a usable reference even before SetCurrent or after a null.
 */
#include "Game/FrontEnd/Title/TitleMapView.h"

namespace Game::FrontEnd
{
namespace
{
class NoTitleMapView : public ITitleMapView
{
public:
    NuvroEngine::Bounds CurrentArea() const override { return NuvroEngine::Bounds{}; }
};

const NoTitleMapView s_NoTitleMapView;
const ITitleMapView* s_InstalledTitleMapView = nullptr;
} // namespace

const ITitleMapView& ITitleMapView::Current()
{
    return s_InstalledTitleMapView != nullptr ? *s_InstalledTitleMapView : s_NoTitleMapView;
}

void ITitleMapView::SetCurrent(const ITitleMapView* view)
{
    s_InstalledTitleMapView = view;
}
} // namespace Game::FrontEnd
