/*
 * Draws a sprite, or the plain graphic when there is none, into a canvas mesh as a simple, sliced,
 * tiled or partly filled picture, and registers the class with the script runtime. Property
 * setters store a value and flag the graphic dirty; OnPopulateMesh later reads the stored fields
 * and picks the generator for the type. The generators share the pixel adjusted rectangle, the
 * sprite's padding, borders and uv rectangles, and pixelsPerUnit, which turns sprite pixels into
 * local units. Images whose sprite still lacks a texture wait in a static list until a registered
 * atlas can bind the sprite, and are then flagged for redrawing. The hit test runs the mapping
 * backwards, from a screen point to a texture pixel, using the same adjusted borders as the
 * meshes.
 */
#include "ScriptApi/UI/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/ScriptHostClasses.h"
#include "ScriptApi/CoreModule/SerializationAttributes.h"
#include "ScriptApi/CoreModule/SpriteAtlasManager.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/UI/UIPropertyUtility.h"

// The withdrawn alpha threshold is still registered.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace NuvroEngine::UI
{
namespace
{
using NuvroEngine::Rect;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using NuvroEngine::Vector4;
using NuvroEngine::Mathf;

// The largest vertex count tile quads may reach, and the tiles that makes at four vertices
// each, less the four corners when only the border strips repeat.
constexpr double kTileVertexCap = 65000;
// 65000 vertices at four a quad make 16250 quads; taking off the four corner quads leaves 16246
// for the strips.
constexpr float kTileCap = 16250;
constexpr float kBorderStripTileCap = 16246;
// Fills below 0.001 draw nothing and radial parts above 0.999 may stay whole, which avoids sliver
// triangles at either end.
constexpr float kFillThreshold = 0.001f;
constexpr float kFullThreshold = 0.999f;
constexpr float kQuarterTurn = 1.5707964f;

// The images whose sprite has no texture yet, each once; a destroyed one is skipped.
std::vector<Ref<Image>>& TracklessImages()
{
    // Being local to the function, the list is built on first use and does not depend on the order
    // in which static objects are initialised. All images share it.
    static std::vector<Ref<Image>> images;
    return images;
}
// Returned by reference so that TrackSprite can set it and ResetForTests can clear it.
bool& AtlasSubscription()
{
    static bool subscribed = false;
    return subscribed;
}

// Appends an upright rectangle to whatever the helper already holds. The corners go lower left,
// upper left, upper right, lower right, and the two triangles share the diagonal from the first to
// the third.
void AddQuad(VertexHelper* vh, Vector2 posMin, Vector2 posMax, NuvroEngine::Color32 color, Vector2 uvMin, Vector2 uvMax)
{
    // Indices count from the vertices already present, so many quads can go into one mesh. For a
    // second quad, start is 4 and the triangles are 4, 5, 6 and 6, 7, 4.
    const int32_t start = vh->currentVertCount();
    vh->AddVert(Vector3{posMin.x, posMin.y, 0}, color, Vector2{uvMin.x, uvMin.y});
    vh->AddVert(Vector3{posMin.x, posMax.y, 0}, color, Vector2{uvMin.x, uvMax.y});
    vh->AddVert(Vector3{posMax.x, posMax.y, 0}, color, Vector2{uvMax.x, uvMax.y});
    vh->AddVert(Vector3{posMax.x, posMin.y, 0}, color, Vector2{uvMax.x, uvMin.y});
    vh->AddTriangle(start, start + 1, start + 2);
    vh->AddTriangle(start + 2, start + 3, start);
}

// Takes four free corners instead of two extremes, as a radially cut quad is no longer a
// rectangle. The corner order must match the other overload, since the triangles are the same.
void AddQuad(VertexHelper* vh, const Vector3 (&positions)[4], NuvroEngine::Color32 color, const Vector3 (&uvs)[4])
{
    const int32_t start = vh->currentVertCount();
    for (int i = 0; i < 4; ++i)
        vh->AddVert(positions[i], color, Vector2{uvs[i].x, uvs[i].y});
    vh->AddTriangle(start, start + 1, start + 2);
    vh->AddTriangle(start + 2, start + 3, start);
}

// Returns a reference, so a caller can change one axis of the vector in place.
float& Axis(Vector2& value, int axis)
{
    return axis == 0 ? value.x : value.y;
}
// Indices 0 and 1 pick the left and bottom sides of a border, and 2 and 3 the right and top, so
// axis and axis + 2 are the two sides of one axis.
float Axis(Vector4 value, int index)
{
    return index == 0 ? value.x : index == 1 ? value.y : index == 2 ? value.z : value.w;
}

// Moves the points of one quarter so that they cover the part of the corner's quarter turn
// the angle's cosine and sine give, corner k staying the centre of the sweep.
void RadialCut(Vector3 (&points)[4], float cos, float sin, bool invert, int32_t corner)
{
    // The corner must be 0 to 3, because it is used as an index as it stands. i0 is the fixed
    // centre, i2 the point opposite to it, and i1 and i3 the neighbours that slide along the
    // edges.
    const int32_t i0 = corner;
    const int32_t i1 = (corner + 1) % 4;
    const int32_t i2 = (corner + 2) % 4;
    const int32_t i3 = (corner + 3) % 4;
    // Going round the quad, the edge from i0 to i1 is vertical for even corners and horizontal for
    // odd ones. The two branches therefore do the same work with x and y exchanged.
    if ((corner & 1) == 1)
    {
        if (sin > cos)
        {
            cos /= sin;
            sin = 1;
            if (invert)
            {
                points[i1].x = Mathf::Lerp(points[i0].x, points[i2].x, cos);
                points[i2].x = points[i1].x;
            }
        }
        else if (cos > sin)
        {
            sin /= cos;
            cos = 1;
            if (!invert)
            {
                points[i2].y = Mathf::Lerp(points[i0].y, points[i2].y, sin);
                points[i3].y = points[i2].y;
            }
        }
        else
        {
            cos = 1;
            sin = 1;
        }
        if (!invert)
            points[i3].x = Mathf::Lerp(points[i0].x, points[i2].x, cos);
        else
            points[i1].y = Mathf::Lerp(points[i0].y, points[i2].y, sin);
    }
    else
    {
        // Dividing by the larger of the two projects the ray onto the square's edge. At corner 0
        // of a unit square with an angle of 22.5 degrees, sin / cos is 0.414: points 1 and 2 meet
        // at (1, 0.414), which leaves a wedge above the bottom edge. At 67.5 degrees cos / sin is
        // 0.414 and point 1 moves to (0.414, 1), which leaves four distinct corners.
        if (cos > sin)
        {
            sin /= cos;
            cos = 1;
            if (!invert)
            {
                points[i1].y = Mathf::Lerp(points[i0].y, points[i2].y, sin);
                points[i2].y = points[i1].y;
            }
        }
        else if (sin > cos)
        {
            cos /= sin;
            sin = 1;
            if (invert)
            {
                points[i2].x = Mathf::Lerp(points[i0].x, points[i2].x, cos);
                points[i3].x = points[i2].x;
            }
        }
        else
        {
            cos = 1;
            sin = 1;
        }
        // Runs after the ratios are normalised, so the larger one is exactly 1 here and this point
        // lands on the far edge when the wedge is less than half the quarter turn.
        if (invert)
            points[i3].y = Mathf::Lerp(points[i0].y, points[i2].y, sin);
        else
            points[i1].x = Mathf::Lerp(points[i0].x, points[i2].x, cos);
    }
}

// Whether the quad is drawn: cut to the fill's share of its corner's quarter turn.
bool RadialCut(Vector3 (&xy)[4], Vector3 (&uv)[4], float fill, bool invert, int32_t corner)
{
    // Callers add the quad only on true, so an empty part costs no vertices.
    if (fill < kFillThreshold)
        return false;
    // Neighbouring corners run their edges in opposite directions, so the sense is flipped at odd
    // ones to keep a sweep turning the same way round the whole image.
    if ((corner & 1) == 1)
        invert = !invert;
    // An uncut quad needs no work. The inverted case needs no such exit: a full fill gives angle
    // 0, cosine 1 and sine 0, which leaves the points where they were.
    if (!invert && fill > kFullThreshold)
        return true;
    float angle = Mathf::Clamp01(fill);
    // An inverted sweep starts from the other edge, so the angle marks where the uncovered part
    // ends: a fill of 0.25 cuts at 0.75 of the quarter turn.
    if (invert)
        angle = 1 - angle;
    angle *= kQuarterTurn;
    const float cos = std::cos(angle);
    const float sin = std::sin(angle);
    // Positions and uvs are cut with the same cosine and sine, so the picture is uncovered rather
    // than squeezed.
    RadialCut(xy, cos, sin, invert, corner);
    RadialCut(uv, cos, sin, invert, corner);
    return true;
}

// The quad over the part [fx0, fx1] x [fy0, fy1] of the full rectangle and uv rectangle.
void QuadOverPart(Vector3 (&xy)[4], Vector3 (&uv)[4], Vector4 position, Vector4 texture, float fx0, float fx1, float fy0, float fy1)
{
    // Writes x and y of all four points, which also undoes the cut that RadialCut made to the
    // arrays for the part before. Over a rectangle from 0 to 100, the shares 0.5 to 1 on both axes
    // give (50, 50), (50, 100), (100, 100), (100, 50).
    xy[0].x = xy[1].x = Mathf::Lerp(position.x, position.z, fx0);
    xy[2].x = xy[3].x = Mathf::Lerp(position.x, position.z, fx1);
    xy[0].y = xy[3].y = Mathf::Lerp(position.y, position.w, fy0);
    xy[1].y = xy[2].y = Mathf::Lerp(position.y, position.w, fy1);
    uv[0].x = uv[1].x = Mathf::Lerp(texture.x, texture.z, fx0);
    uv[2].x = uv[3].x = Mathf::Lerp(texture.x, texture.z, fx1);
    uv[0].y = uv[3].y = Mathf::Lerp(texture.y, texture.w, fy0);
    uv[1].y = uv[2].y = Mathf::Lerp(texture.y, texture.w, fy1);
}

// Tile counts round up to whole tiles; a count out of every range stands for none.
int64_t CeilTiles(float quotient)
{
    // A quotient of 2.5 gives 3 tiles, the last one to be clipped by the caller.
    const float rounded = std::ceil(quotient);
    // The test is negated so that NaN, as from 0 / 0, fails it too. The upper limit lies below the
    // largest int64_t, which keeps the cast defined.
    if (!(rounded >= 0.0f && rounded < 9.0e18f))
        return 0;
    return static_cast<int64_t>(rounded);
}
// Rounds down, so that a count worked out from a cap stays within the cap. Out of range values and
// NaN give 0, as in CeilTiles.
int64_t FloorTiles(double value)
{
    const double rounded = std::floor(value);
    if (!(rounded >= 0.0 && rounded < 9.0e18))
        return 0;
    return static_cast<int64_t>(rounded);
}
} // namespace

void Image::ctor()
{
    m_Type = Type::Simple;
    m_PreserveAspect = false;
    m_FillCenter = true;
    m_FillMethod = FillMethod::Radial360;
    m_FillAmount = 1.0f;
    m_FillClockwise = true;
    m_FillOrigin = 0;
    m_UseSpriteMesh = false;
    // Zero switches the alpha test off, so the whole rectangle takes raycasts.
    m_AlphaHitTestMinimumThreshold = 0;
    m_Tracked = false;
    MaskableGraphic::ctor();
    // Set after the base constructor has run, so this value stands whatever the base assigns.
    useLegacyMeshGeneration = false;
}

// A changed sprite can alter size, material and vertices alike, so everything is flagged and not
// just the mesh. TrackSprite follows because the new sprite may not have its texture yet.
void Image::set_sprite(Ref<NuvroEngine::Sprite> value)
{
    if (!UIPropertyUtility::SetClass(&m_Sprite, std::move(value)))
        return;
    FlagAllDirty();
    TrackSprite();
}

void Image::set_overrideSprite(Ref<NuvroEngine::Sprite> value)
{
    if (!UIPropertyUtility::SetClass(&m_OverrideSprite, std::move(value)))
        return;
    FlagAllDirty();
    // The override can change which sprite is active, so the texture check is made again here as
    // well.
    TrackSprite();
}

void Image::set_type(Type value)
{
    if (UIPropertyUtility::SetStruct(&m_Type, value))
        FlagVerticesDirty();
}
void Image::set_preserveAspect(bool value)
{
    if (UIPropertyUtility::SetStruct(&m_PreserveAspect, value))
        FlagVerticesDirty();
}
void Image::set_fillCenter(bool value)
{
    if (UIPropertyUtility::SetStruct(&m_FillCenter, value))
        FlagVerticesDirty();
}
void Image::set_fillMethod(FillMethod value)
{
    if (!UIPropertyUtility::SetStruct(&m_FillMethod, value))
        return;
    FlagVerticesDirty();
    // An origin belongs to its method: 3 is a valid start for Radial360 but has no meaning for
    // Horizontal, which knows two edges. A caller that wants another origin must set it after the
    // method.
    m_FillOrigin = 0;
}
void Image::set_fillAmount(float value)
{
    // Clamped before the comparison, so assigning 1.5 is treated as assigning 1.
    if (UIPropertyUtility::SetStruct(&m_FillAmount, Mathf::Clamp01(value)))
        FlagVerticesDirty();
}
void Image::set_fillClockwise(bool value)
{
    if (UIPropertyUtility::SetStruct(&m_FillClockwise, value))
        FlagVerticesDirty();
}
void Image::set_fillOrigin(int32_t value)
{
    if (UIPropertyUtility::SetStruct(&m_FillOrigin, value))
        FlagVerticesDirty();
}
void Image::set_useSpriteMesh(bool value)
{
    if (UIPropertyUtility::SetStruct(&m_UseSpriteMesh, value))
        FlagVerticesDirty();
}

bool Image::hasBorder() const
{
    Ref<NuvroEngine::Sprite> active = activeSprite();
    if (active == nullptr)
        return false;
    const Vector4 border = active->border();
    // The squares are summed so that one side other than zero is enough.
    return border.x * border.x + border.y * border.y + border.z * border.z + border.w * border.w > 0;
}

// Sprite pixels for each local unit, used throughout as a divisor. A sprite of 200 on a canvas of
// reference 100 gives 2, so 64 pixels are drawn 32 units wide. Without a sprite or a canvas, 100
// stands in for the value that is lacking.
float Image::pixelsPerUnit()
{
    Ref<NuvroEngine::Sprite> active = activeSprite();
    const float spritePixelsPerUnit = active != nullptr ? active->pixelsPerUnit() : 100.0f;
    NuvroEngine::Canvas* own = canvas();
    const float referencePixelsPerUnit = own != nullptr ? own->referencePixelsPerUnit() : 100.0f;
    return spritePixelsPerUnit / referencePixelsPerUnit;
}

Ref<NuvroEngine::Material> Image::material()
{
    // A material set on the image wins over everything. Next comes the canvas material for sprites
    // whose alpha lives in a texture of its own, then the default.
    if (m_Material != nullptr)
        return m_Material;
    Ref<NuvroEngine::Sprite> active = activeSprite();
    if (active != nullptr && active->associatedAlphaSplitTexture() != nullptr)
        return NuvroEngine::Canvas::GetETC1SupportedCanvasMaterial();
    return defaultMaterial();
}

Ref<NuvroEngine::Texture> Image::mainTexture()
{
    Ref<NuvroEngine::Sprite> active = activeSprite();
    // The sprite's texture is returned without a null test, so the material's texture is tried
    // only when no sprite is active.
    if (active != nullptr)
        return Ref<NuvroEngine::Texture>(active->texture().Get());
    Ref<NuvroEngine::Material> drawn = material();
    if (drawn != nullptr)
    {
        Ref<NuvroEngine::Texture> texture = drawn->mainTexture();
        if (texture != nullptr)
            return texture;
    }
    return Graphic::mainTexture();
}

void Image::UpdateMaterial()
{
    Graphic::UpdateMaterial();
    Ref<NuvroEngine::Sprite> active = activeSprite();
    if (active == nullptr)
    {
        // Without a sprite, an alpha texture left on the renderer by an earlier one must not go on
        // masking the image.
        canvasRenderer()->SetAlphaTexture(nullptr);
        return;
    }
    Ref<NuvroEngine::Texture2D> alphaTexture = active->associatedAlphaSplitTexture();
    if (alphaTexture != nullptr)
        canvasRenderer()->SetAlphaTexture(alphaTexture.Get());
}

void Image::SetNativeSize()
{
    Ref<NuvroEngine::Sprite> active = activeSprite();
    if (active == nullptr)
        return;
    const Rect spriteRect = active->rect();
    const float scale = pixelsPerUnit();
    NuvroEngine::RectTransform* rect = rectTransform();
    // With both anchors at the same point the size delta is the size itself, not a difference from
    // the parent's. A sprite of 200 by 100 at a scale of 2 then gives 100 by 50.
    rect->set_anchorMax(rect->anchorMin());
    rect->set_sizeDelta(Vector2{spriteRect.width / scale, spriteRect.height / scale});
    FlagAllDirty();
}

float Image::preferredWidth()
{
    Ref<NuvroEngine::Sprite> active = activeSprite();
    if (active == nullptr)
        return 0;
    // Sliced and tiled images can stretch or repeat their middle, so they ask for the sprite's
    // minimum size and not its full width.
    if (m_Type == Type::Sliced || m_Type == Type::Tiled)
        return NuvroEngine::Sprite::GetMinSize(active.Get()).x / pixelsPerUnit();
    return active->rect().width / pixelsPerUnit();
}

float Image::preferredHeight()
{
    Ref<NuvroEngine::Sprite> active = activeSprite();
    if (active == nullptr)
        return 0;
    if (m_Type == Type::Sliced || m_Type == Type::Tiled)
        return NuvroEngine::Sprite::GetMinSize(active.Get()).y / pixelsPerUnit();
    return active->rect().height / pixelsPerUnit();
}

void Image::OnEnable()
{
    MaskableGraphic::OnEnable();
    // Disabling took the image off the waiting list, so enabling has to check the sprite again.
    TrackSprite();
}

void Image::OnDisable()
{
    MaskableGraphic::OnDisable();
    // The flag tells that the image was listed at some time, not that it still is:
    // OnAtlasRegistered may have removed the entry, so the search can come back empty.
    if (m_Tracked)
    {
        std::vector<Ref<Image>>& images = TracklessImages();
        auto found = std::find_if(images.begin(), images.end(), [this](const Ref<Image>& image) { return image.Get() == this; });
        if (found != images.end())
            images.erase(found);
    }
}

// Loaded data bypasses the setters, so the fill values are brought into range here. An origin of 2
// becomes 0 for Horizontal but is kept for Radial360, and 4 becomes 0 for every method.
void Image::OnAfterDeserialize()
{
    if (m_FillOrigin < 0)
        m_FillOrigin = 0;
    else if ((m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical) && m_FillOrigin > 1)
        m_FillOrigin = 0;
    else if (m_FillOrigin > 3)
        m_FillOrigin = 0;
    m_FillAmount = Mathf::Clamp01(m_FillAmount);
}

// Puts the image on the waiting list when its active sprite has no texture, and does nothing
// otherwise. It may be called repeatedly, since the list is searched before the image is added.
void Image::TrackSprite()
{
    Ref<NuvroEngine::Sprite> active = activeSprite();
    if (active == nullptr || active->texture() != nullptr)
        return;
    // One static callback serves all images, and it is added when the first image has to wait.
    if (!AtlasSubscription())
    {
        AtlasSubscription() = true;
        NuvroEngine::U2D::SpriteAtlasManager::add_onAtlasRegistered(NuvroEngine::U2D::SpriteAtlasManager::RegisterCallback(&Image::OnAtlasRegistered));
    }
    std::vector<Ref<Image>>& images = TracklessImages();
    if (std::none_of(images.begin(), images.end(), [this](const Ref<Image>& image) { return image.Get() == this; }))
        images.push_back(Ref<Image>(this));
    m_Tracked = true;
}

void Image::OnAtlasRegistered(Ref<NuvroEngine::U2D::SpriteAtlas> atlas)
{
    std::vector<Ref<Image>>& images = TracklessImages();
    // Walks from the back, so that erasing entry i does not move the entries still to be visited.
    for (size_t i = images.size(); i-- > 0;)
    {
        // Work done for an earlier entry may have shortened the list, so the index is checked
        // again before use.
        if (i >= images.size())
            continue;
        // A copy is held, because the list's own entry is erased before the image is used.
        Ref<Image> image = images[i];
        if (image == nullptr)
        {
            images.erase(images.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        Ref<NuvroEngine::Sprite> active = image->activeSprite();
        if (active != nullptr && atlas->CanBindTo(active.Get()))
        {
            // The entry goes before the image is flagged, so anything that reaches the list from
            // there finds it up to date. Images the atlas cannot bind stay and wait for another
            // one.
            images.erase(images.begin() + static_cast<std::ptrdiff_t>(i));
            image->FlagAllDirty();
        }
    }
}

int32_t Image::TracklessImageCount()
{
    return static_cast<int32_t>(TracklessImages().size());
}

void Image::ResetForTests()
{
    TracklessImages().clear();
    AtlasSubscription() = false;
}

// ---- meshes --------------------------------------------------------------------------

void Image::OnPopulateMesh(VertexHelper* toFill)
{
    // With no sprite the base class draws the mesh. The generators below are therefore reached
    // with an active sprite, which GenerateSpriteMesh and GenerateSliced need, as they use it
    // without a check.
    if (activeSprite() == nullptr)
    {
        Graphic::OnPopulateMesh(toFill);
        return;
    }
    switch (m_Type)
    {
    // The aspect setting is passed on for Simple and Filled; sliced and tiled images cover the
    // whole rectangle regardless.
    case Type::Simple:
        if (m_UseSpriteMesh)
            GenerateSpriteMesh(toFill, m_PreserveAspect);
        else
            GenerateSimpleQuad(toFill, m_PreserveAspect);
        break;
    case Type::Sliced:
        GenerateSliced(toFill);
        break;
    case Type::Tiled:
        GenerateTiled(toFill);
        break;
    case Type::Filled:
        GenerateFilled(toFill, m_PreserveAspect);
        break;
    }
}

// Shrinks one side of the rectangle to the sprite's ratio and never enlarges it. The sprite's
// height must not be zero, which both callers check first.
void Image::PreserveSpriteAspectRatio(Rect* rect, Vector2 spriteSize)
{
    const float spriteRatio = spriteSize.x / spriteSize.y;
    const float rectRatio = rect->width / rect->height;
    const Vector2 pivot = rectTransform()->pivot();
    if (spriteRatio > rectRatio)
    {
        const float oldHeight = rect->height;
        rect->height = rect->width * (1.0f / spriteRatio);
        // The space given up is shared out by the pivot, so the pivot point stays in place. A 200
        // by 100 sprite in a 100 by 100 rectangle gets height 50, and with a pivot of 0.5 y moves
        // up by 25.
        rect->y += (oldHeight - rect->height) * pivot.y;
    }
    else
    {
        const float oldWidth = rect->width;
        rect->width = rect->height * spriteRatio;
        rect->x += (oldWidth - rect->width) * pivot.x;
    }
}

// Gives left, bottom, right and top of the area to draw, with the sprite's transparent padding
// left out.
Vector4 Image::DrawingDimensions(bool shouldPreserveAspect)
{
    Ref<NuvroEngine::Sprite> active = activeSprite();
    const Vector4 padding = active != nullptr ? NuvroEngine::Sprite::GetPadding(active.Get()) : Vector4{0, 0, 0, 0};
    const Vector2 size = active != nullptr ? Vector2{active->rect().width, active->rect().height} : Vector2{0, 0};
    Rect r = GetPixelAdjustedRect();
    // A sprite with no width or height gives a rectangle of no width or height, never a
    // division by zero.
    const int32_t spriteW = static_cast<int32_t>(std::nearbyint(size.x));
    const int32_t spriteH = static_cast<int32_t>(std::nearbyint(size.y));
    const float w = static_cast<float>(spriteW);
    const float h = static_cast<float>(spriteH);
    // Padding is kept as a share of the sprite's size, so it still holds after the rectangle is
    // reshaped below. With 10 pixels of padding at both sides of a 100 pixel sprite, a rectangle
    // from 0 to 200 is drawn from 20 to 180.
    const Vector4 fractions = w != 0 && h != 0 ? Vector4{padding.x / w, padding.y / h, (w - padding.z) / w, (h - padding.w) / h} : Vector4{0, 0, 0, 0};
    if (shouldPreserveAspect && size.x * size.x + size.y * size.y > 0 && size.y != 0)
        PreserveSpriteAspectRatio(&r, size);
    return Vector4{r.x + r.width * fractions.x, r.y + r.height * fractions.y, r.x + r.width * fractions.z, r.y + r.height * fractions.w};
}

// Fits borders, already in local units, to the pixel adjusted rectangle. The result keeps the
// order left, bottom, right, top.
Vector4 Image::AdjustedBorders(Vector4 border, Rect adjustedRect)
{
    const Rect plain = rectTransform()->rect();
    float sides[2][2] = {{border.x, border.z}, {border.y, border.w}};
    const float plainSize[2] = {plain.width, plain.height};
    const float adjustedSize[2] = {adjustedRect.width, adjustedRect.height};
    for (int axis = 0; axis < 2; ++axis)
    {
        // The first step follows the pixel adjustment: borders grow or shrink with the rectangle.
        // An axis of no size is skipped, as there is no ratio to take.
        if (plainSize[axis] != 0)
        {
            const float ratio = adjustedSize[axis] / plainSize[axis];
            sides[axis][0] *= ratio;
            sides[axis][1] *= ratio;
        }
        const float combined = sides[axis][0] + sides[axis][1];
        // The second step keeps opposite borders from overlapping in a small rectangle. Two
        // borders of 30 in a width of 40 are scaled by 40 / 60 to 20 each, which leaves no middle.
        if (combined != 0 && adjustedSize[axis] < combined)
        {
            const float ratio = adjustedSize[axis] / combined;
            sides[axis][0] *= ratio;
            sides[axis][1] *= ratio;
        }
    }
    return Vector4{sides[0][0], sides[1][0], sides[0][1], sides[1][1]};
}

void Image::GenerateSimpleQuad(VertexHelper* vh, bool shouldPreserveAspect)
{
    const Vector4 v = DrawingDimensions(shouldPreserveAspect);
    Ref<NuvroEngine::Sprite> active = activeSprite();
    const Vector4 uv = active != nullptr ? NuvroEngine::Sprite::GetOuterUVs(active.Get()) : Vector4{0, 0, 0, 0};
    const NuvroEngine::Color32 color32 = NuvroEngine::Color32::op_Implicit(color());
    // The helper is cleared first, so the fixed indices 0 to 3 below refer to this quad.
    vh->Clear();
    vh->AddVert(Vector3{v.x, v.y, 0}, color32, Vector2{uv.x, uv.y});
    vh->AddVert(Vector3{v.x, v.w, 0}, color32, Vector2{uv.x, uv.w});
    vh->AddVert(Vector3{v.z, v.w, 0}, color32, Vector2{uv.z, uv.w});
    vh->AddVert(Vector3{v.z, v.y, 0}, color32, Vector2{uv.z, uv.y});
    vh->AddTriangle(0, 1, 2);
    vh->AddTriangle(2, 3, 0);
}

// Draws the sprite's own outline mesh, scaled to the rectangle, instead of a quad.
void Image::GenerateSpriteMesh(VertexHelper* vh, bool shouldPreserveAspect)
{
    Ref<NuvroEngine::Sprite> active = activeSprite();
    const Vector2 spriteSize{active->rect().width, active->rect().height};
    const Vector2 spritePixelPivot = active->pivot();
    const Vector2 spritePivot = spriteSize.x != 0 && spriteSize.y != 0 ? Vector2{spritePixelPivot.x / spriteSize.x, spritePixelPivot.y / spriteSize.y} : Vector2{0, 0};
    const Vector2 rectPivot = rectTransform()->pivot();
    Rect r = GetPixelAdjustedRect();
    if (shouldPreserveAspect && spriteSize.x * spriteSize.x + spriteSize.y * spriteSize.y > 0 && spriteSize.y != 0)
        PreserveSpriteAspectRatio(&r, spriteSize);
    const Vector2 drawSize{r.width, r.height};
    const Vector3 bounds = active->bounds().size();
    // Sprite vertices are measured from the sprite's pivot and the result from the rectangle's.
    // With a sprite pivot of 0.5, a rectangle pivot of 0 and a width of 100 the offset is -50, so
    // vertices from -50 to 50 end up from 0 to 100.
    const Vector2 drawOffset{(rectPivot.x - spritePivot.x) * drawSize.x, (rectPivot.y - spritePivot.y) * drawSize.y};
    const NuvroEngine::Color32 color32 = NuvroEngine::Color32::op_Implicit(color());
    vh->Clear();
    Ref<ScriptRuntime::Array<Vector2>> vertices = active->vertices();
    Ref<ScriptRuntime::Array<Vector2>> uvs = active->uv();
    const int32_t count = vertices.Get() != nullptr ? vertices->Length() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector2 vertex = (*vertices.Get())[i];
        // A sprite of no extent on an axis draws its vertices at the offset on that axis.
        const float x = bounds.x != 0 ? vertex.x / bounds.x * drawSize.x : 0.0f;
        const float y = bounds.y != 0 ? vertex.y / bounds.y * drawSize.y : 0.0f;
        // A vertex without a matching uv gets (0, 0), so a short uv array is not read past its
        // end.
        const Vector2 uv = uvs.Get() != nullptr && i < uvs->Length() ? (*uvs.Get())[i] : Vector2{0, 0};
        vh->AddVert(Vector3{x - drawOffset.x, y - drawOffset.y, 0}, color32, uv);
    }
    Ref<ScriptRuntime::Array<uint16_t>> triangles = active->triangles();
    const int32_t indexCount = triangles.Get() != nullptr ? triangles->Length() : 0;
    // Indices are taken in threes; one or two left over at the end are ignored.
    for (int32_t i = 0; i + 2 < indexCount; i += 3)
        vh->AddTriangle((*triangles.Get())[i], (*triangles.Get())[i + 1], (*triangles.Get())[i + 2]);
}

// Cuts the rectangle into a three by three grid: corners keep their size, edges stretch along one
// axis and the centre along both.
void Image::GenerateSliced(VertexHelper* toFill)
{
    if (!hasBorder())
    {
        GenerateSimpleQuad(toFill, false);
        return;
    }
    Ref<NuvroEngine::Sprite> active = activeSprite();
    const Vector4 outer = NuvroEngine::Sprite::GetOuterUVs(active.Get());
    const Vector4 inner = NuvroEngine::Sprite::GetInnerUVs(active.Get());
    const float scale = pixelsPerUnit();
    const Vector4 padding = NuvroEngine::Sprite::GetPadding(active.Get());
    const Vector4 spriteBorder = active->border();
    const Rect r = GetPixelAdjustedRect();
    const Vector4 b = AdjustedBorders(Vector4{spriteBorder.x / scale, spriteBorder.y / scale, spriteBorder.z / scale, spriteBorder.w / scale}, r);
    const Vector4 p{padding.x / scale, padding.y / scale, padding.z / scale, padding.w / scale};

    // Four points along the diagonal hold all the grid lines, their x values for columns and y
    // values for rows. In a rectangle of width 100 starting at -50, with borders of 10 and no
    // padding, the columns lie at -50, -40, 40 and 50.
    Vector2 positions[4] = {{p.x, p.y}, {b.x, b.y}, {r.width - b.z, r.height - b.w}, {r.width - p.z, r.height - p.w}};
    for (Vector2& position : positions)
    {
        position.x += r.x;
        position.y += r.y;
    }
    const Vector2 uvs[4] = {{outer.x, outer.y}, {inner.x, inner.y}, {inner.z, inner.w}, {outer.z, outer.w}};

    toFill->Clear();
    for (int x = 0; x < 3; ++x)
    {
        for (int y = 0; y < 3; ++y)
        {
            // Leaving out the middle cell draws a frame.
            if (!m_FillCenter && x == 1 && y == 1)
                continue;
            // The uv lines are indexed like the position lines, so a cell takes its texture part
            // from the same place in the sprite's grid.
            AddQuad(toFill, Vector2{positions[x].x, positions[y].y}, Vector2{positions[x + 1].x, positions[y + 1].y}, NuvroEngine::Color32::op_Implicit(color()),
                    Vector2{uvs[x].x, uvs[y].y}, Vector2{uvs[x + 1].x, uvs[y + 1].y});
        }
    }
}

// Repeats the part of the sprite inside its borders. If the texture cannot repeat by itself, one
// quad is made for each tile, with border strips and corners round them; otherwise a single quad
// with enlarged uvs is enough. Tile lines are counted from the rectangle's lower left corner and
// moved to its origin when quads are added.
void Image::GenerateTiled(VertexHelper* toFill)
{
    Ref<NuvroEngine::Sprite> active = activeSprite();
    Vector4 outer{0, 0, 0, 0};
    Vector4 inner{0, 0, 0, 0};
    Vector4 border{0, 0, 0, 0};
    Vector2 spriteSize{100, 100};
    if (active != nullptr)
    {
        outer = NuvroEngine::Sprite::GetOuterUVs(active.Get());
        inner = NuvroEngine::Sprite::GetInnerUVs(active.Get());
        border = active->border();
        spriteSize = Vector2{active->rect().width, active->rect().height};
    }
    const Rect r = GetPixelAdjustedRect();
    const float scale = pixelsPerUnit();
    // A tile is the sprite without its borders, in local units: a 64 pixel sprite with borders of
    // 8 at a scale of 1 repeats every 48.
    float tileWidth = (spriteSize.x - border.x - border.z) / scale;
    float tileHeight = (spriteSize.y - border.y - border.w) / scale;
    const Vector4 b = AdjustedBorders(Vector4{border.x / scale, border.y / scale, border.z / scale, border.w / scale}, r);
    const Vector2 uvMin{inner.x, inner.y};
    const Vector2 uvMax{inner.z, inner.w};
    const float xMin = b.x;
    const float xMax = r.width - b.z;
    const float yMin = b.y;
    const float yMax = r.height - b.w;

    toFill->Clear();
    // The upper uv corner of the tile at hand. It equals uvMax except where a tile runs over the
    // edge and is cut.
    Vector2 clipped = uvMax;
    // A sprite that is all border has no middle to repeat, so one tile takes the whole span. This
    // also avoids dividing by zero in the counts below.
    if (tileWidth <= 0)
        tileWidth = xMax - xMin;
    if (tileHeight <= 0)
        tileHeight = yMax - yMin;

    const bool bordered = hasBorder();
    // Wrapping repeats a whole texture, so it cannot serve a bordered sprite, whose middle is just
    // a part, or a packed one, which shares its texture. A missing texture or another wrap mode
    // rules it out as well.
    if (active != nullptr && (bordered || active->packed() || active->texture() == nullptr || active->texture()->wrapMode() != NuvroEngine::TextureWrapMode::Repeat))
    {
        // With neither a filled centre nor a border the counts stay zero and the mesh stays empty.
        int64_t nTilesW = 0;
        int64_t nTilesH = 0;
        if (m_FillCenter)
        {
            nTilesW = CeilTiles((xMax - xMin) / tileWidth);
            nTilesH = CeilTiles((yMax - yMin) / tileHeight);
            // Worked out in double, because the product of two huge counts could overflow an
            // integer. The 2 added on both axes stands for the border strips and corners.
            const double estimate = bordered ? (static_cast<double>(nTilesW) + 2.0) * (static_cast<double>(nTilesH) + 2.0) * 4.0
                                             : static_cast<double>(nTilesW) * static_cast<double>(nTilesH) * 4.0;
            if (estimate > kTileVertexCap)
            {
                NuvroEngine::Debug::LogError(Ref<ScriptRuntime::Object>(System::String::New(
                                                 "Too many sprite tiles on Image \"" + (System::String::Utf8Of(name())) +
                                                 "\". The tile size will be increased. To remove the limit on the number of tiles, set the Wrap mode to Repeat in the Image Import Settings")
                                                 .Get()),
                                             Ref<NuvroEngine::Object>(this));
                const double ratio = bordered ? (static_cast<double>(nTilesW) + 2.0) / (static_cast<double>(nTilesH) + 2.0)
                                              : static_cast<double>(nTilesW) / static_cast<double>(nTilesH);
                // The two targets multiply to 16250 quads. A grid of 128 by 128 without borders
                // needs 65536 vertices; the ratio is 1, the root is 127.47, and 127 by 127 tiles
                // need 64516.
                double targetTilesW = std::sqrt(static_cast<double>(kTileCap) / ratio);
                double targetTilesH = targetTilesW * ratio;
                if (bordered)
                {
                    // The targets included the border rows and columns, which are not tiles of the
                    // centre.
                    targetTilesW -= 2;
                    targetTilesH -= 2;
                }
                nTilesW = FloorTiles(targetTilesW);
                nTilesH = FloorTiles(targetTilesH);
                // The tiles are resized so that the lower counts still cover the span.
                tileWidth = (xMax - xMin) / static_cast<float>(nTilesW);
                tileHeight = (yMax - yMin) / static_cast<float>(nTilesH);
            }
        }
        else if (bordered)
        {
            nTilesW = CeilTiles((xMax - xMin) / tileWidth);
            nTilesH = CeilTiles((yMax - yMin) / tileHeight);
            // Two strips for each direction plus four corners make 2 * (W + H) + 4 quads, which is
            // (W + H + 2) * 2, at four vertices each.
            const double estimate = (static_cast<double>(nTilesH) + static_cast<double>(nTilesW) + 2.0) * 2.0 * 4.0;
            if (estimate > kTileVertexCap)
            {
                NuvroEngine::Debug::LogError(Ref<ScriptRuntime::Object>(System::String::New(
                                                 "Too many sprite tiles on Image \"" + (System::String::Utf8Of(name())) +
                                                 "\". The tile size will be increased. To remove the limit on the number of tiles, set the Wrap mode to Repeat in the Image Import Settings")
                                                 .Get()),
                                             Ref<NuvroEngine::Object>(this));
                const double ratio = static_cast<double>(nTilesW) / static_cast<double>(nTilesH);
                // Solves 2 * (W + H) = 16246 for W with H = W * ratio, so the strips together come
                // to 8123 tiles or fewer after rounding down.
                const double targetTilesW = static_cast<double>(kBorderStripTileCap) / (2.0 * (ratio + 1.0));
                const double targetTilesH = targetTilesW * ratio;
                nTilesW = FloorTiles(targetTilesW);
                nTilesH = FloorTiles(targetTilesH);
                tileWidth = (xMax - xMin) / static_cast<float>(nTilesW);
                tileHeight = (yMax - yMin) / static_cast<float>(nTilesH);
            }
        }

        const NuvroEngine::Color32 color32 = NuvroEngine::Color32::op_Implicit(color());
        const Vector2 offset{r.x, r.y};
        auto quad = [&](float x1, float y1, float x2, float y2, Vector2 uv1, Vector2 uv2) {
            AddQuad(toFill, Vector2{x1 + offset.x, y1 + offset.y}, Vector2{x2 + offset.x, y2 + offset.y}, NuvroEngine::Color32::op_Implicit(color()), uv1, uv2);
        };
        (void)color32;
        if (m_FillCenter)
        {
            // Rows go from the bottom up and tiles from left to right, so only the last row and
            // the last column can be cut.
            for (int64_t j = 0; j < nTilesH; ++j)
            {
                const float y1 = yMin + static_cast<float>(j) * tileHeight;
                float y2 = yMin + static_cast<float>(j + 1) * tileHeight;
                if (y2 > yMax)
                {
                    // The uv is cut by the same share as the tile. For tiles of 100 in a span of
                    // 250, the third runs from 200 to 300, so it keeps 50 / 100 of the uv range
                    // and ends at 250. It must be worked out before y2 is overwritten.
                    clipped.y = uvMin.y + (uvMax.y - uvMin.y) * (yMax - y1) / (y2 - y1);
                    y2 = yMax;
                }
                // The last tile of the row before may have cut this value, and without the reset
                // the cut would spread over the whole next row.
                clipped.x = uvMax.x;
                for (int64_t i = 0; i < nTilesW; ++i)
                {
                    const float x1 = xMin + static_cast<float>(i) * tileWidth;
                    float x2 = xMin + static_cast<float>(i + 1) * tileWidth;
                    if (x2 > xMax)
                    {
                        clipped.x = uvMin.x + (uvMax.x - uvMin.x) * (xMax - x1) / (x2 - x1);
                        x2 = xMax;
                    }
                    quad(x1, y1, x2, y2, uvMin, clipped);
                }
            }
        }
        if (bordered)
        {
            // The centre pass may leave both parts cut, so the strips start from the full tile
            // again.
            clipped = uvMax;
            for (int64_t j = 0; j < nTilesH; ++j)
            {
                const float y1 = yMin + static_cast<float>(j) * tileHeight;
                float y2 = yMin + static_cast<float>(j + 1) * tileHeight;
                if (y2 > yMax)
                {
                    clipped.y = uvMin.y + (uvMax.y - uvMin.y) * (yMax - y1) / (y2 - y1);
                    y2 = yMax;
                }
                // The side strips repeat upward in step with the centre's rows. Across, they take
                // the uv range between the outer and inner edge, which is the border part of the
                // sprite.
                quad(0, y1, xMin, y2, Vector2{outer.x, uvMin.y}, Vector2{uvMin.x, clipped.y});
                quad(xMax, y1, r.width, y2, Vector2{uvMax.x, uvMin.y}, Vector2{outer.z, clipped.y});
            }
            // Reset once more, this time for the pass along x.
            clipped = uvMax;
            for (int64_t i = 0; i < nTilesW; ++i)
            {
                const float x1 = xMin + static_cast<float>(i) * tileWidth;
                float x2 = xMin + static_cast<float>(i + 1) * tileWidth;
                if (x2 > xMax)
                {
                    clipped.x = uvMin.x + (uvMax.x - uvMin.x) * (xMax - x1) / (x2 - x1);
                    x2 = xMax;
                }
                // The bottom and top strips use the same column lines as the centre, so the
                // pattern meets without a gap.
                quad(x1, 0, x2, yMin, Vector2{uvMin.x, outer.y}, Vector2{clipped.x, uvMin.y});
                quad(x1, yMax, x2, r.height, Vector2{uvMin.x, uvMax.y}, Vector2{clipped.x, outer.w});
            }
            // Corners do not repeat; each is drawn once with its own part of the texture.
            quad(0, 0, xMin, yMin, Vector2{outer.x, outer.y}, Vector2{uvMin.x, uvMin.y});
            quad(xMax, 0, r.width, yMin, Vector2{uvMax.x, outer.y}, Vector2{outer.z, uvMin.y});
            quad(0, yMax, xMin, r.height, Vector2{outer.x, uvMax.y}, Vector2{uvMin.x, outer.w});
            quad(xMax, yMax, r.width, r.height, Vector2{uvMax.x, uvMax.y}, Vector2{outer.z, outer.w});
        }
        return;
    }

    // The texture repeats itself: one quad whose uvs run over as many tiles as fit.
    const Vector2 uvScale{(xMax - xMin) / tileWidth, (yMax - yMin) / tileHeight};
    // Reached without a border, so the quad is the full rectangle. A span of 250 over tiles of 100
    // gives a scale of 2.5, and uvs from 0 to 1 become 0 to 2.5.
    if (m_FillCenter)
        AddQuad(toFill, Vector2{xMin + r.x, yMin + r.y}, Vector2{xMax + r.x, yMax + r.y}, NuvroEngine::Color32::op_Implicit(color()),
                Vector2{uvMin.x * uvScale.x, uvMin.y * uvScale.y}, Vector2{uvMax.x * uvScale.x, uvMax.y * uvScale.y});
}

// Draws the share of the image given by the fill amount. Linear methods shorten one quad, while
// radial ones split the image into one, two or four parts and let RadialCut trim them.
void Image::GenerateFilled(VertexHelper* toFill, bool preserveAspect)
{
    // Cleared before the early return, so an image filled to nothing gets an empty mesh and does
    // not keep old vertices.
    toFill->Clear();
    if (m_FillAmount < kFillThreshold)
        return;
    Vector4 v = DrawingDimensions(preserveAspect);
    Ref<NuvroEngine::Sprite> active = activeSprite();
    Vector4 outer = active != nullptr ? NuvroEngine::Sprite::GetOuterUVs(active.Get()) : Vector4{0, 0, 0, 0};
    float tx0 = outer.x;
    float ty0 = outer.y;
    float tx1 = outer.z;
    float ty1 = outer.w;

    if (m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical)
    {
        if (m_FillMethod == FillMethod::Horizontal)
        {
            const float fill = (tx1 - tx0) * m_FillAmount;
            // Origin 1 holds the right edge and moves the left one. With a fill of 0.25 a quad
            // from 0 to 200 is drawn from 150 to 200, and its u starts three quarters of the way
            // along. Any other origin holds the left edge and draws from 0 to 50.
            if (m_FillOrigin == 1)
            {
                v.x = v.z - (v.z - v.x) * m_FillAmount;
                tx0 = tx1 - fill;
            }
            else
            {
                v.z = v.x + (v.z - v.x) * m_FillAmount;
                tx1 = tx0 + fill;
            }
        }
        else
        {
            const float fill = (ty1 - ty0) * m_FillAmount;
            // The same on the other axis: origin 1 fills from the top down, otherwise the fill
            // grows from the bottom.
            if (m_FillOrigin == 1)
            {
                v.y = v.w - (v.w - v.y) * m_FillAmount;
                ty0 = ty1 - fill;
            }
            else
            {
                v.w = v.y + (v.w - v.y) * m_FillAmount;
                ty1 = ty0 + fill;
            }
        }
    }

    Vector3 xy[4] = {{v.x, v.y, 0}, {v.x, v.w, 0}, {v.z, v.w, 0}, {v.z, v.y, 0}};
    Vector3 uv[4] = {{tx0, ty0, 0}, {tx0, ty1, 0}, {tx1, ty1, 0}, {tx1, ty0, 0}};
    const NuvroEngine::Color32 color32 = NuvroEngine::Color32::op_Implicit(color());

    // Linear fills have been shortened already, and a full radial fill needs no cutting, so one
    // quad does.
    if (m_FillAmount >= 1 || m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical)
    {
        AddQuad(toFill, xy, color32, uv);
        return;
    }
    const Vector4 texture{tx0, ty0, tx1, ty1};
    if (m_FillMethod == FillMethod::Radial90)
    {
        // The whole image is a single quarter turn here, and the fill origin names the corner it
        // turns about.
        if (RadialCut(xy, uv, m_FillAmount, m_FillClockwise, m_FillOrigin))
            AddQuad(toFill, xy, color32, uv);
        return;
    }
    if (m_FillMethod == FillMethod::Radial180)
    {
        for (int32_t side = 0; side < 2; ++side)
        {
            // Decides which half is side 0, the one that a clockwise sweep fills first. From the
            // bottom (origin 0) that is the left half, and from the top (origin 2) the right half.
            const int32_t even = m_FillOrigin > 1 ? 1 : 0;
            float fx0 = 0, fx1 = 1, fy0 = 0, fy1 = 1;
            if (m_FillOrigin == 0 || m_FillOrigin == 2)
            {
                fx0 = side == even ? 0.0f : 0.5f;
                fx1 = side == even ? 0.5f : 1.0f;
            }
            else
            {
                fy0 = side == even ? 0.5f : 0.0f;
                fy1 = side == even ? 1.0f : 0.5f;
            }
            QuadOverPart(xy, uv, v, texture, fx0, fx1, fy0, fy1);
            // Doubling the amount gives each half its own range. At 0.75 clockwise, side 0 gets
            // 1.5, clamped to 1, and side 1 gets 0.5. Counter-clockwise the halves swap their
            // order.
            const float value = m_FillClockwise ? m_FillAmount * 2 - static_cast<float>(side) : m_FillAmount * 2 - static_cast<float>(1 - side);
            // The corner passed is the one at the middle of the origin's edge. For origin 0 and
            // side 0 it is 3, the lower right of the left half, which is the bottom centre of the
            // image.
            if (RadialCut(xy, uv, Mathf::Clamp01(value), m_FillClockwise, (side + m_FillOrigin + 3) % 4))
                AddQuad(toFill, xy, color32, uv);
        }
        return;
    }
    if (m_FillMethod == FillMethod::Radial360)
    {
        for (int32_t corner = 0; corner < 4; ++corner)
        {
            // Quarters are numbered from the lower left through upper left and upper right to
            // lower right, in the same order as the points of a quad.
            const float fx0 = corner < 2 ? 0.0f : 0.5f;
            const float fx1 = corner < 2 ? 0.5f : 1.0f;
            const float fy0 = corner == 0 || corner == 3 ? 0.0f : 0.5f;
            const float fy1 = corner == 0 || corner == 3 ? 0.5f : 1.0f;
            QuadOverPart(xy, uv, v, texture, fx0, fx1, fy0, fy1);
            // The place of this quarter in the sweep. With a clockwise fill of 0.3 from origin 0,
            // quarter 0 gets 1.2, clamped to 1, quarter 1 gets 0.2, and the other two fall to 0
            // and are not drawn.
            const int32_t turn = (corner + m_FillOrigin) % 4;
            const float value = m_FillClockwise ? m_FillAmount * 4 - static_cast<float>(turn) : m_FillAmount * 4 - static_cast<float>(3 - turn);
            // The point opposite a quarter's outer corner is the centre of the image, which is why
            // 2 is added.
            if (RadialCut(xy, uv, Mathf::Clamp01(value), m_FillClockwise, (corner + 2) % 4))
                AddQuad(toFill, xy, color32, uv);
        }
    }
}

// ---- hit test ------------------------------------------------------------------------

Vector2 Image::MapToSpritePixel(Vector2 local, Rect rect)
{
    // An active sprite is required, since it is used without a check; IsRaycastLocationValid
    // returns earlier when there is none.
    Ref<NuvroEngine::Sprite> active = activeSprite();
    const Rect spriteRect = active->rect();
    // These types stretch the sprite evenly: a point at 50 in a rectangle 200 wide falls on pixel
    // 25 of a 100 pixel sprite.
    if (m_Type == Type::Simple || m_Type == Type::Filled)
        return Vector2{local.x * spriteRect.width / rect.width, local.y * spriteRect.height / rect.height};
    const Vector4 border = active->border();
    const float scale = pixelsPerUnit();
    const Vector4 adjusted = AdjustedBorders(Vector4{border.x / scale, border.y / scale, border.z / scale, border.w / scale}, rect);
    const Vector2 rectSize{rect.width, rect.height};
    const Vector2 spriteSize{spriteRect.width, spriteRect.height};
    for (int axis = 0; axis < 2; ++axis)
    {
        const float minSide = Axis(adjusted, axis);
        const float maxSide = Axis(adjusted, axis + 2);
        const float borderMin = Axis(border, axis);
        const float borderMax = Axis(border, axis + 2);
        // A reference into the local point, so the changes below end up in the returned value.
        float& value = Axis(local, axis);
        const float size = axis == 0 ? rectSize.x : rectSize.y;
        const float pixels = axis == 0 ? spriteSize.x : spriteSize.y;
        if (value <= minSide)
            continue;
        if (size - value <= maxSide)
        {
            // Keeps the distance from the far edge. In a width of 300 over a 100 pixel sprite, 295
            // becomes 95.
            value -= size - pixels;
            continue;
        }
        if (m_Type == Type::Sliced)
        {
            // The middle is stretched between the borders. With a width of 300, 100 pixels,
            // borders of 10 and a scale of 1, the point 150 lies halfway and gives pixel 50.
            const float t = Mathf::InverseLerp(minSide, size - maxSide, value);
            value = Mathf::Lerp(borderMin, pixels - borderMax, t);
        }
        else
        {
            // The middle repeats, so whole tiles are taken off first. With the same numbers a tile
            // is 80 long: 150 - 10 = 140, less one tile leaves 60, and the border makes it pixel
            // 70.
            const float length = pixels - borderMin - borderMax;
            value = Mathf::Clamp(value - minSide - std::floor((value - minSide) / length) * length, 0.0f, length) + borderMin;
        }
    }
    return local;
}

// Tells whether the sprite is opaque enough under the screen point. The cheap answers come first,
// so the texture is read only for a threshold above 0 and up to 1 with an active sprite.
bool Image::IsRaycastLocationValid(Vector2 screenPoint, NuvroEngine::Camera* eventCamera)
{
    if (m_AlphaHitTestMinimumThreshold <= 0)
        return true;
    // No alpha goes beyond 1, so such a threshold turns every point away.
    if (m_AlphaHitTestMinimumThreshold > 1)
        return false;
    Ref<NuvroEngine::Sprite> active = activeSprite();
    if (active == nullptr)
        return true;
    Vector2 local{0, 0};
    if (!NuvroEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTransform(), screenPoint, eventCamera, &local))
        return false;
    const Rect rect = GetPixelAdjustedRect();
    const Vector2 pivot = rectTransform()->pivot();
    // The local point is measured from the pivot, while the mapping counts from the lower left
    // corner. With a width of 200 and a pivot of 0.5, -100 becomes 0.
    local.x += pivot.x * rect.width;
    local.y += pivot.y * rect.height;
    local = MapToSpritePixel(local, rect);
    const Rect textureRect = active->textureRect();
    const Vector2 normalized{local.x / textureRect.width, local.y / textureRect.height};
    Ref<NuvroEngine::Texture2D> texture = active->texture();
    // Moves from the sprite's part to the whole texture: halfway through a part from 64 to 128 in
    // a texture 256 wide gives 96 / 256 = 0.375.
    const float u = Mathf::Lerp(textureRect.x, textureRect.xMax(), normalized.x) / static_cast<float>(texture->width());
    const float v = Mathf::Lerp(textureRect.y, textureRect.yMax(), normalized.y) / static_cast<float>(texture->height());
    try
    {
        return texture->GetPixelBilinear(u, v).a >= m_AlphaHitTestMinimumThreshold;
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        auto* thrown = static_cast<System::Exception*>(exception.GetException());
        // The class itself and its subclasses are tested separately. An exception of any other
        // kind is not about reading the texture and is passed on unchanged.
        if (!ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(thrown), ScriptRuntime::ClassOf<NuvroEngine::NuvroException>()) &&
            ScriptRuntime::GetObjectClass(thrown) != ScriptRuntime::ClassOf<NuvroEngine::NuvroException>())
            throw;
        const std::string message = System::String::Utf8Of(thrown->m_Message);
        NuvroEngine::Debug::LogError(Ref<ScriptRuntime::Object>(System::String::New("Using alphaHitTestMinimumThreshold greater than 0 on Image whose sprite texture cannot be read. " + message +
                                                                                    " Also make sure to disable sprite packing for this sprite.")
                                                                    .Get()),
                                     Ref<NuvroEngine::Object>(this));
        // If the pixel cannot be read the point counts as a hit, so the image keeps receiving
        // events, and the log entry tells why the shape is ignored.
        return true;
    }
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::Image;

// The strings are the names scripts see, so they must stay in step with the enum even if a
// constant is renamed here.
NUVRO_SCRIPT_STRUCT(Image::Type, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Image/Type")
{
    c.EnumValue("Simple", Image::Type::Simple);
    c.EnumValue("Sliced", Image::Type::Sliced);
    c.EnumValue("Tiled", Image::Type::Tiled);
    c.EnumValue("Filled", Image::Type::Filled);
}
NUVRO_SCRIPT_STRUCT(Image::FillMethod, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Image/FillMethod")
{
    c.EnumValue("Horizontal", Image::FillMethod::Horizontal);
    c.EnumValue("Vertical", Image::FillMethod::Vertical);
    c.EnumValue("Radial90", Image::FillMethod::Radial90);
    c.EnumValue("Radial180", Image::FillMethod::Radial180);
    c.EnumValue("Radial360", Image::FillMethod::Radial360);
}

NUVRO_SCRIPT_CLASS(Image, NuvroEngine::UI::MaskableGraphic, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Image")
{
    using NuvroEngine::Serialization::FormerlySerializedAs;
    // Data saved under the earlier field name m_Frame still loads into m_Sprite.
    FormerlySerializedAs(c.Field("m_Sprite", &Image::m_Sprite, ScriptRuntime::kFieldPrivate), "m_Frame");
    c.Field("m_Type", &Image::m_Type, ScriptRuntime::kFieldPrivate);
    c.Field("m_PreserveAspect", &Image::m_PreserveAspect, ScriptRuntime::kFieldPrivate);
    c.Field("m_FillCenter", &Image::m_FillCenter, ScriptRuntime::kFieldPrivate);
    c.Field("m_FillMethod", &Image::m_FillMethod, ScriptRuntime::kFieldPrivate);
    c.Field("m_FillAmount", &Image::m_FillAmount, ScriptRuntime::kFieldPrivate);
    c.Field("m_FillClockwise", &Image::m_FillClockwise, ScriptRuntime::kFieldPrivate);
    c.Field("m_FillOrigin", &Image::m_FillOrigin, ScriptRuntime::kFieldPrivate);
    c.Field("m_UseSpriteMesh", &Image::m_UseSpriteMesh, ScriptRuntime::kFieldPrivate);
    // Fields with these flags are not saved, so an override sprite, a hit threshold or the
    // tracking flag lasts only as long as the object.
    const auto runTime = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("m_OverrideSprite", &Image::m_OverrideSprite, runTime);
    c.Field("m_AlphaHitTestMinimumThreshold", &Image::m_AlphaHitTestMinimumThreshold, runTime);
    c.Field("m_Tracked", &Image::m_Tracked, runTime);
    c.Method("get_sprite", &Image::sprite);
    c.Method("set_sprite", &Image::set_sprite);
    c.Method("get_overrideSprite", &Image::overrideSprite);
    c.Method("set_overrideSprite", &Image::set_overrideSprite);
    c.Method("get_type", &Image::type);
    c.Method("set_type", &Image::set_type);
    c.Method("get_preserveAspect", &Image::preserveAspect);
    c.Method("set_preserveAspect", &Image::set_preserveAspect);
    c.Method("get_fillCenter", &Image::fillCenter);
    c.Method("set_fillCenter", &Image::set_fillCenter);
    c.Method("get_fillMethod", &Image::fillMethod);
    c.Method("set_fillMethod", &Image::set_fillMethod);
    c.Method("get_fillAmount", &Image::fillAmount);
    c.Method("set_fillAmount", &Image::set_fillAmount);
    c.Method("get_fillClockwise", &Image::fillClockwise);
    c.Method("set_fillClockwise", &Image::set_fillClockwise);
    c.Method("get_fillOrigin", &Image::fillOrigin);
    c.Method("set_fillOrigin", &Image::set_fillOrigin);
    c.Method("get_useSpriteMesh", &Image::useSpriteMesh);
    c.Method("set_useSpriteMesh", &Image::set_useSpriteMesh);
    c.Method("get_alphaHitTestMinimumThreshold", &Image::alphaHitTestMinimumThreshold);
    c.Method("set_alphaHitTestMinimumThreshold", &Image::set_alphaHitTestMinimumThreshold);
    c.Method("get_eventAlphaThreshold", &Image::eventAlphaThreshold);
    c.Method("set_eventAlphaThreshold", &Image::set_eventAlphaThreshold);
    c.Method("get_hasBorder", &Image::hasBorder);
    c.Method("get_pixelsPerUnit", &Image::pixelsPerUnit);
    // Registered as virtual, like the layout, raycast and enable methods below, so that a call
    // made through a base class or an interface can reach the version in this class.
    c.Method("get_material", &Image::material).Virtual();
    c.Method("get_mainTexture", &Image::mainTexture).Virtual();
    c.Method("SetNativeSize", &Image::SetNativeSize).Virtual();
    c.Method("CalculateLayoutInputHorizontal", &Image::CalculateLayoutInputHorizontal).Virtual();
    c.Method("CalculateLayoutInputVertical", &Image::CalculateLayoutInputVertical).Virtual();
    c.Method("get_minWidth", &Image::minWidth).Virtual();
    c.Method("get_preferredWidth", &Image::preferredWidth).Virtual();
    c.Method("get_flexibleWidth", &Image::flexibleWidth).Virtual();
    c.Method("get_minHeight", &Image::minHeight).Virtual();
    c.Method("get_preferredHeight", &Image::preferredHeight).Virtual();
    c.Method("get_flexibleHeight", &Image::flexibleHeight).Virtual();
    c.Method("get_layoutPriority", &Image::layoutPriority).Virtual();
    c.Method("IsRaycastLocationValid", &Image::IsRaycastLocationValid).Virtual();
    c.Method("OnEnable", &Image::OnEnable).Virtual();
    c.Method("OnDisable", &Image::OnDisable).Virtual();
    c.Method("OnAfterDeserialize", &Image::OnAfterDeserialize);
    // Static, because one subscription serves all images; the callback finds them through the
    // shared waiting list.
    c.Method("OnAtlasRegistered", &Image::OnAtlasRegistered, ScriptRuntime::kMethodPrivate | ScriptRuntime::kMethodStatic);
    // The interfaces are what let layout code ask an image for its sizes and the canvas raycast
    // ask it to accept a point. The methods registered above under the matching names answer them.
    c.Implements<NuvroEngine::UI::ILayoutElement>();
    c.Implements<NuvroEngine::ICanvasRaycastFilter>();
}

#pragma GCC diagnostic pop
