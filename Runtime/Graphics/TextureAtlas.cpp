/*
 * Turns a list of textures into one power-of-two atlas in stages: a layout worked out from sizes
 * and formats alone, then new atlas storage, then one copy per texture. BuildTextureAtlas drops
 * nulls and repeats, FillTextureAtlas runs the stages, and FinishAtlasTexture does the closing
 * step. The layout tries atlas sizes and insertion orders against an AtlasTree that is reset for
 * each try, and a result is stored once a try has placed every texture. The chosen format steers
 * what follows: compressed atlases need placements on multiples of 4 and are copied block by
 * block, while the others are blitted and may be rescaled.
 */
#include "Runtime/Graphics/TextureAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Reduction passes at the largest atlas size before packing gives up.
constexpr int kMaxReductions = 100;

int NextPowerOfTwoAtLeast(int value)
{
    int result = 1;
    // Anything up to 1 gives 1, and 300 gives 512. The bound at 1 << 30 keeps the shift from
    // overflowing int, so a larger value gets 1 << 30.
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

bool IsSixteenBit(TextureFormat format) { return format == kTexFormatARGB4444 || format == kTexFormatRGBA4444; }

// The candidate format after meeting a texture of format c.
TextureFormat NarrowFormat(TextureFormat candidate, TextureFormat c)
{
    constexpr TextureFormat kETC1 = 34, kETC2RGB = 45, kETC2RGBA = 47;
    switch (candidate)
    {
        // The two 16-bit formats mix freely and the first one met stays the candidate;
        // FillTextureAtlas settles between them later.
        case kTexFormatARGB4444:
        case kTexFormatRGBA4444:
            return IsSixteenBit(c) ? candidate : kTexFormatRGBA32;
        // Candidates move one way, from DXT1 to DXT5 to RGBA32, so the order of the textures does
        // not change where a DXT mix ends.
        case kTexFormatDXT1:
            return c == kTexFormatDXT1 ? kTexFormatDXT1 : (c == kTexFormatDXT5 ? kTexFormatDXT5 : kTexFormatRGBA32);
        case kTexFormatDXT5:
            return c == kTexFormatDXT1 || c == kTexFormatDXT5 ? kTexFormatDXT5 : kTexFormatRGBA32;
        // The same one-way widening: 34, 45 and 47 together end at 47 in whatever order they come.
        case kETC1:
            return c == kETC1 ? kETC1 : (c == kETC2RGB || c == kETC2RGBA ? c : kTexFormatRGBA32);
        case kETC2RGB:
            return c == kETC1 || c == kETC2RGB ? kETC2RGB : (c == kETC2RGBA ? kETC2RGBA : kTexFormatRGBA32);
        case kETC2RGBA:
            return c == kETC1 || c == kETC2RGB || c == kETC2RGBA ? kETC2RGBA : kTexFormatRGBA32;
        // RGBA32 is final. Once it is reached, no later texture brings a narrower format back.
        default:
            return kTexFormatRGBA32;
    }
}

// A side above the limit is halved until it fits (or gets small); answers whether it was.
bool ReduceSide(int& side, int limit)
{
    if (side <= limit || side <= 4)
        return false;
    // With a limit of 1024, a side of 3000 goes to 1500 and then 750. A side of 1025 goes straight
    // to 512, as the odd pixel is dropped.
    for (;;)
    {
        int halved = side;
        side = halved / 2;
        if (side <= limit || halved <= 9)
            return true;
    }
}

// 13 becomes 16 and 16 stays 16; a fraction is cut off before rounding up.
int AlignUp4(float value) { return (int(value) + 3) & ~3; }
}

// ---- Packing tree ----

namespace
{
// Minus infinity fails every size comparison, so even a texture of width 0 is kept out of a
// subtree without free leaves. A plain 0 would let it in.
constexpr float kNoFreeLeaf = -std::numeric_limits<float>::infinity();

// Whether a free leaf below the node may pass a leaf's size checks. Those checks only get
// easier as the leaf grows, so the largest free width and height of each shape decide for
// every leaf of that shape.
bool MayHold(const AtlasNode& node, float w, float h, float px, float py)
{
    for (int shape = 0; shape < 2; ++shape)
    {
        const float freeWidth = node.largestFreeWidth[shape], freeHeight = node.largestFreeHeight[shape];
        // Mirrors the two ways PlaceInLeaf accepts a side: with padding and half a pixel of
        // tolerance, or without padding as at an outer edge. Edge flags are not looked at, and the
        // width and height may come from different leaves, so a yes is a hint while a no is final.
        // If PlaceInLeaf's checks are loosened, this must be loosened too, or fitting leaves get
        // skipped.
        if ((w <= freeWidth - px + 0.5f || w <= freeWidth) && (h <= freeHeight - py + 0.5f || h <= freeHeight))
            return true;
    }
    return false;
}

// A leaf's own entries: its size under its shape, nothing under the other.
void LeafLargestFree(const AtlasNode& node, float (&freeWidth)[2], float (&freeHeight)[2])
{
    const int shape = node.width >= node.height ? 0 : 1;
    for (int i = 0; i < 2; ++i)
    {
        // A used leaf offers nothing under either shape; a square leaf counts as shape 0.
        const bool own = i == shape && !node.used;
        freeWidth[i] = own ? node.width : kNoFreeLeaf;
        freeHeight[i] = own ? node.height : kNoFreeLeaf;
    }
}

void SetLeafLargestFree(AtlasNode& node) { LeafLargestFree(node, node.largestFreeWidth, node.largestFreeHeight); }
}

void AtlasTree::Reset(float width, float height, int edges)
{
    m_Nodes.resize(1);
    AtlasNode& root = m_Nodes[0];
    // The resize keeps an existing root as it was, with its children and used flag, so it is
    // overwritten with a fresh node here.
    root = AtlasNode();
    root.width = width;
    root.height = height;
    root.edges = edges;
    SetLeafLargestFree(root);
}

// Brings the largest free sizes of the node and its ancestors up to date.
void AtlasTree::UpdateLargestFree(int index)
{
    for (; index >= 0; index = m_Nodes[size_t(index)].parent)
    {
        AtlasNode& node = m_Nodes[size_t(index)];
        float freeWidth[2], freeHeight[2];
        if (node.left >= 0)
        {
            const AtlasNode& l = m_Nodes[size_t(node.left)];
            const AtlasNode& r = m_Nodes[size_t(node.left) + 1];
            for (int shape = 0; shape < 2; ++shape)
            {
                freeWidth[shape] = std::max(l.largestFreeWidth[shape], r.largestFreeWidth[shape]);
                freeHeight[shape] = std::max(l.largestFreeHeight[shape], r.largestFreeHeight[shape]);
            }
        }
        else
            LeafLargestFree(node, freeWidth, freeHeight);
        // A parent's values depend on nothing but its two children's, so once a node comes out
        // unchanged, nothing above it can change and the walk stops.
        if (freeWidth[0] == node.largestFreeWidth[0] && freeWidth[1] == node.largestFreeWidth[1] && freeHeight[0] == node.largestFreeHeight[0] &&
            freeHeight[1] == node.largestFreeHeight[1])
            return;
        for (int shape = 0; shape < 2; ++shape)
        {
            node.largestFreeWidth[shape] = freeWidth[shape];
            node.largestFreeHeight[shape] = freeHeight[shape];
        }
    }
}

// The leaf's own placement: the leaf itself, or the leaf reached by splitting it (a split
// always continues into its new left child), or -1.
int AtlasTree::PlaceInLeaf(int index, float w, float h, bool aligned, float px, float py)
{
    for (;;)
    {
        // A reference would not survive the split's growth of the array.
        AtlasNode node = m_Nodes[size_t(index)];
        DebugAssert(node.left < 0);
        if (node.used)
            return -1;
        const float nw = node.width, nh = node.height;
        if (!(w <= nw - px + 0.5f))
        {
            // No neighbour follows at the atlas's right edge, so padding shrinks to the room left.
            // A width of 62 with padding 4 in a leaf of 64 fails the first test (62 > 60.5), then
            // passes here with px = 2. The smaller padding stays in force for the later passes of
            // the loop.
            if ((node.edges & AtlasNode::kRightEdge) && w <= nw)
                px = nw - w;
            else
                return -1;
        }
        if (!(h <= nh - py + 0.5f))
        {
            if ((node.edges & AtlasNode::kTopEdge) && h <= nh)
                py = nh - h;
            else
                return -1;
        }
        // The leaf is taken whole when the spare room on both axes is at most twice the padding:
        // 100 x 100 with padding 2 in a 104 x 103 leaf leaves 4 and 3, both within 4. The small
        // constant lets an exact fit pass when padding is 0.
        bool exact = nw - w <= std::max(2.0f * px, 1e-5f) && nh - h <= std::max(2.0f * py, 1e-5f);
        // With aligned placement, less than 4 spare pixels on each axis cannot hold another 4 x 4
        // block, so splitting would gain nothing.
        if (exact || (aligned && nw - w < 4.0f && nh - h < 4.0f))
        {
            // This leaves the largest free sizes of the leaf and its ancestors out of date; Insert
            // has to call UpdateLargestFree before the next search.
            m_Nodes[size_t(index)].used = true;
            return index;
        }
        // The split position along each axis; a split must leave the new left leaf
        // smaller than this one, or the descent would repeat forever (rounding up to
        // blocks, or padding wider than the spare room, can reach the far side).
        const float splitX = aligned ? float(AlignUp4(px + w)) : px + w;
        const float splitY = aligned ? float(AlignUp4(py + h)) : py + h;
        // Here vertical means that the children are stacked along y. The axis with more spare room
        // is cut first, which keeps the larger leftover in one piece. For 100 x 50 without padding
        // in a 256 x 256 leaf, the spare room is 156 and 206, so the first cut gives 256 x 50 and
        // 256 x 206. The next pass cuts the 256 x 50 leaf into 100 x 50 and 156 x 50, and the one
        // after takes the 100 x 50 leaf as an exact fit.
        bool vertical = !(nw - w > nh - h);
        if (!vertical && !(splitX < nw))
            vertical = true;
        else if (vertical && !(splitY < nh))
            vertical = false;
        if ((vertical && !(splitY < nh)) || (!vertical && !(splitX < nw)))
        {
            // No split makes room for a neighbour: the texture takes the whole leaf.
            m_Nodes[size_t(index)].used = true;
            return index;
        }
        AtlasNode l, r;
        if (!vertical)
        {
            const float s = splitX;
            l.x = node.x, l.y = node.y, l.width = s, l.height = nh;
            r.x = node.x + s, r.y = node.y, r.width = nw - s, r.height = nh;
            // Each child keeps the outer edges it still touches, but neither gets a flag for the
            // side along the cut. That is what keeps padding between neighbours.
            l.edges = r.edges = node.edges & (AtlasNode::kBottomEdge | AtlasNode::kTopEdge);
            l.edges |= node.edges & AtlasNode::kLeftEdge;
            r.edges |= node.edges & AtlasNode::kRightEdge;
        }
        else
        {
            const float s = splitY;
            l.x = node.x, l.y = node.y, l.width = nw, l.height = s;
            r.x = node.x, r.y = node.y + s, r.width = nw, r.height = nh - s;
            l.edges = r.edges = node.edges & (AtlasNode::kLeftEdge | AtlasNode::kRightEdge);
            l.edges |= node.edges & AtlasNode::kBottomEdge;
            r.edges |= node.edges & AtlasNode::kTopEdge;
        }
        // Later searches read these sizes on the right child, which the descent does not visit, so
        // they must be set at creation.
        for (AtlasNode* child : {&l, &r})
        {
            child->parent = index;
            SetLeafLargestFree(*child);
        }
        // The children are appended as a pair because the rest of the tree finds the right child
        // at left + 1.
        const int left = int(m_Nodes.size());
        m_Nodes[size_t(index)].left = left;
        m_Nodes.push_back(l);
        m_Nodes.push_back(r);
        index = left;
    }
}

const AtlasNode* AtlasTree::Insert(float w, float h, bool aligned, float px, float py)
{
    if (m_Nodes.empty())
        return nullptr;
    // Depth first, left before right: the first leaf that takes the texture. Subtrees
    // where no leaf can pass the size checks are passed over, which changes no result.
    int index = 0;
    // The walk uses parent links instead of a stack or recursion. The root itself is not tested
    // with MayHold, so a full atlas made of a single leaf is refused by PlaceInLeaf.
    for (;;)
    {
        const AtlasNode& node = m_Nodes[size_t(index)];
        if (node.left >= 0)
        {
            if (MayHold(m_Nodes[size_t(node.left)], w, h, px, py))
            {
                index = node.left;
                continue;
            }
            if (MayHold(m_Nodes[size_t(node.left) + 1], w, h, px, py))
            {
                index = node.left + 1;
                continue;
            }
        }
        else
        {
            const int placed = PlaceInLeaf(index, w, h, aligned, px, py);
            // Starting at the placed leaf also covers the leaves split on the way down, as they
            // are now its ancestors.
            UpdateLargestFree(placed >= 0 ? placed : index);
            if (placed >= 0)
                return &m_Nodes[size_t(placed)];
        }
        // Back up to the nearest left child whose right sibling is still to be searched.
        for (;;)
        {
            const int parent = m_Nodes[size_t(index)].parent;
            if (parent < 0)
                return nullptr;
            const int right = m_Nodes[size_t(parent)].left + 1;
            // A right child, or a left one whose sibling has no room, sends the search further up;
            // passing the root means that no leaf took the texture.
            if (index != right && MayHold(m_Nodes[size_t(right)], w, h, px, py))
            {
                index = right;
                break;
            }
            index = parent;
        }
    }
}

// ---- Layout ----

bool LayoutTextureAtlas(const AtlasSource* sources, int count, int maximumSize, int padding, AtlasLayout& layout)
{
    layout = AtlasLayout();
    if (count <= 0)
        return false;
    // The limit is rounded up to a power of two: 1000 gives 1024, and anything below 8 gives 8.
    const int limit = NextPowerOfTwoAtLeast(std::max(8, maximumSize));

    TextureFormat candidate = sources[0].format;
    static const TextureFormat kKeptFormats[] = {kTexFormatARGB4444, kTexFormatDXT1, kTexFormatDXT5, kTexFormatRGBA4444, 34, 45, 47};
    // The first texture's format can start as the candidate if NarrowFormat has a case for it; any
    // other starts at RGBA32.
    if (std::find(std::begin(kKeptFormats), std::end(kKeptFormats), candidate) == std::end(kKeptFormats))
        candidate = kTexFormatRGBA32;

    std::vector<int> widths(count), heights(count);
    bool anyMips = false, anyWithoutMips = false;
    for (int i = 0; i < count; ++i)
    {
        widths[i] = std::max(sources[i].width, 0);
        heights[i] = std::max(sources[i].height, 0);
        // Both calls are made before their results are combined, since a short-circuiting || would
        // skip the height whenever the width was reduced.
        bool reducedWidth = ReduceSide(widths[i], limit);
        bool reducedHeight = ReduceSide(heights[i], limit);
        // A reduced texture has to be resampled in the copy, which needs an uncompressed atlas.
        // Its own format no longer matters, as RGBA32 is final.
        if (reducedWidth || reducedHeight)
            candidate = kTexFormatRGBA32;
        candidate = NarrowFormat(candidate, sources[i].format);
        (sources[i].hasMips ? anyMips : anyWithoutMips) = true;
    }
    // FinishAtlasTexture does not rebuild mips for compressed formats, so levels missing from some
    // sources would stay empty there.
    if (anyMips && anyWithoutMips && IsCompressedTextureFormat(candidate))
        candidate = kTexFormatRGBA32;

    // The sum just sets the starting size. It wraps at 32 bits, and a start that is too small is
    // made up by the growth below.
    uint32_t area = 0;
    int maxWidth = 0, maxHeight = 0;
    for (int i = 0; i < count; ++i)
    {
        area += uint32_t(widths[i]) * uint32_t(heights[i]);
        maxWidth = std::max(maxWidth, widths[i]);
        maxHeight = std::max(maxHeight, heights[i]);
    }
    // Three 100 x 100 textures have an area of 30000, whose root of 173 gives a width of 256;
    // 30000 / 256 = 117 then gives a height of 128. Without padding the third texture does not
    // fit, so the atlas grows to 256 x 256, where all three do.
    int atlasWidth = std::min(limit, NextPowerOfTwoAtLeast(std::max(maxWidth, int(std::floor(std::sqrt(double(area)))))));
    int atlasHeight = std::min(limit, NextPowerOfTwoAtLeast(std::max(maxHeight, int(area / uint32_t(atlasWidth)))));

    std::vector<int> order(count);
    std::vector<RectT<int>> placements(count);
    AtlasTree tree;
    int reductions = 0;
    for (;;)
    {
        // Worked out again each round, because shrinking can turn a compressed candidate into
        // RGBA32.
        const bool aligned = IsCompressedTextureFormat(candidate);
        // Largest area, width or height first: all three orders are tried before the atlas grows
        // or textures shrink, and the first that places everything wins.
        for (int mode = 0; mode < 3; ++mode)
        {
            tree.Reset(float(atlasWidth), float(atlasHeight));
            // std::sort does not keep equal elements in order, so starting from the same sequence
            // keeps one mode's outcome independent of the mode before it.
            for (int i = 0; i < count; ++i)
                order[i] = i;
            std::sort(order.begin(), order.end(), [&](int a, int b) {
                if (mode == 0)
                    return widths[a] * int64_t(heights[a]) > widths[b] * int64_t(heights[b]);
                if (mode == 1)
                    return widths[a] != widths[b] ? widths[a] > widths[b] : heights[a] > heights[b];
                return heights[a] != heights[b] ? heights[a] > heights[b] : widths[a] > widths[b];
            });
            bool placedAll = true;
            for (int index : order)
            {
                const AtlasNode* placed = tree.Insert(float(widths[index]), float(heights[index]), aligned, float(padding), float(padding));
                if (placed == nullptr)
                {
                    placedAll = false;
                    break;
                }
                // The size is the texture's own, not the leaf's, which may be larger. The texture
                // sits at the leaf's origin, so padding and rounding end up to its right and above
                // it.
                placements[index] = RectT<int>(int(placed->x), int(placed->y), widths[index], heights[index]);
            }
            if (placedAll)
            {
                // A failed try leaves mixed entries in placements, so they are handed over once
                // every texture has been placed.
                layout.format = candidate;
                layout.width = atlasWidth;
                layout.height = atlasHeight;
                layout.order = order;
                layout.placements = placements;
                return true;
            }
        }
        // Textures shrink when both sides are at the limit. Until then the atlas doubles: the
        // smaller side first, the height when they are equal, and a side at the limit stays put,
        // so 256 x 256 goes to 256 x 512 and then 512 x 512.
        if (atlasWidth == limit && atlasHeight == limit)
        {
            for (int i = 0; i < count; ++i)
            {
                // Both sides shrink together to roughly keep the shape: 100 goes to 75, 56, 42.
                // Requiring 5 or more on each side means that shrinking never reaches 0, as 5
                // becomes 3.
                if (widths[i] >= 5 && heights[i] >= 5)
                {
                    widths[i] = widths[i] * 3 / 4;
                    heights[i] = heights[i] * 3 / 4;
                }
            }
            // Shrunk textures can only be resampled, which compressed blocks cannot.
            if (IsCompressedTextureFormat(candidate))
                candidate = kTexFormatRGBA32;
            if (++reductions >= kMaxReductions)
                return false;
        }
        else if (atlasWidth == limit)
            atlasHeight *= 2;
        else if (atlasHeight == limit)
            atlasWidth *= 2;
        else if (atlasWidth < atlasHeight)
            atlasWidth *= 2;
        else
            atlasHeight *= 2;
    }
}

// ---- Building the atlas texture ----

namespace
{
void CopyCompressedTexture(Texture2D& atlas, Texture2D& texture, const RectT<int>& placement)
{
    const SharedTextureData* source = texture.GetImageDataRecord();
    const SharedTextureData* destination = atlas.GetImageDataRecord();
    // The texture is skipped, its place keeps the zeros that FillTextureAtlas wrote, and the build
    // still reports success.
    if (source == nullptr || source->GetData() == nullptr || texture.IsDataReleased())
    {
        core::string message = FormatString("Could not read texture data for texture '%s'. Make sure that Read/Write access is enabled in the texture importer advanced settings\n",
                                            texture.GetName());
        ErrorStringObject(message.c_str(), texture.GetInstanceID());
        return;
    }
    const TextureFormat atlasFormat = destination->GetFormat(), sourceFormat = source->GetFormat();
    const int blockBytes = atlasFormat == kTexFormatDXT5 || atlasFormat == 47 ? 16 : 8;
    const int levels = std::min(std::max(source->GetMipCount(), 1), std::max(destination->GetMipCount(), 1));
    int x = placement.x, y = placement.y, width = placement.width, height = placement.height;
    int sourceWidth = source->GetWidth(), sourceHeight = source->GetHeight();
    int atlasWidth = destination->GetWidth(), atlasHeight = destination->GetHeight();
    const uint8_t* sourceData = source->GetData();
    uint8_t* atlasData = destination->GetData();
    for (int level = 0; level < levels; ++level)
    {
        // Block rows above times blocks per row, plus the block column. In an atlas 256 wide, x =
        // 32 and y = 16 give 256 * 4 / 4 + 8 = block 264, or byte 2112 with 8-byte blocks. This
        // holds for positions on multiples of 4, which aligned placement ensures at level 0.
        uint8_t* target = atlasData + size_t((atlasWidth * (y / 4)) / 4 + x / 4) * blockBytes;
        // NarrowFormat limits the mixes that get here. After equal formats and DXT1 in DXT5, what
        // remains is 34 in 45 or 47, and 45 in 47, so the last branch needs no test.
        if (sourceFormat == atlasFormat)
            CopyCompressedImageBlocks(atlasFormat, sourceData, sourceWidth, sourceHeight, target, atlasWidth, atlasHeight - y, false);
        else if (sourceFormat == kTexFormatDXT1 && atlasFormat == kTexFormatDXT5)
            AddOpaqueAlphaBlocksDXT(sourceData, sourceWidth, sourceHeight, target, atlasWidth);
        else
            AddOpaqueAlphaBlocksETC(sourceData, sourceWidth, sourceHeight, target, atlasWidth);
        // Both pointers move on by the level just copied, so this must come before the sizes are
        // halved.
        sourceData += CalculateImageMipMapSize(sourceWidth, sourceHeight, sourceFormat);
        atlasData += CalculateImageMipMapSize(atlasWidth, atlasHeight, atlasFormat);
        x /= 2;
        y /= 2;
        // The next level is copied if its position is still on a block boundary and its size is at
        // least 4. A 64 x 64 texture at (0, 0) gets five levels, from 64 down to 4; at x = 8 it
        // gets two, since x goes 8, 4, 2.
        if (x % 4 != 0 || y % 4 != 0 || width < 8 || height < 8)
            break;
        width /= 2;
        height /= 2;
        sourceWidth = std::max(sourceWidth / 2, 4);
        sourceHeight = std::max(sourceHeight / 2, 4);
        atlasWidth = std::max(atlasWidth / 2, 4);
        atlasHeight = std::max(atlasHeight / 2, 4);
    }
}

void CopyUncompressedTexture(Texture2D& atlas, Texture2D& texture, const RectT<int>& placement)
{
    const int levels = std::min(std::max(texture.CountMipmaps(), 1), std::max(atlas.CountMipmaps(), 1));
    int x = placement.x, y = placement.y, width = placement.width, height = placement.height;
    // Halving stops at 1 below, so the size tests end the loop just for a placement that starts
    // with a zero side.
    for (int level = 0; level < levels && width > 0 && height > 0; ++level)
    {
        ImageReference atlasLevel;
        if (!atlas.ExtractImage(atlasLevel, 0, level))
            break;
        ImageReference target = atlasLevel.ClipImage(x, y, width, height);
        if (target.GetImageData() == nullptr)
            break;
        ImageReference source;
        if (texture.ExtractImage(source, 0, level))
        {
            // A texture shrunk by the layout has a source level larger than its place, and this is
            // where it is actually scaled.
            bool sameSize = source.GetWidth() == width && source.GetHeight() == height;
            BlitImage(target, source, sameSize ? kImageBlitCopy : kImageBlitBilinear);
        }
        else
        {
            // An unreadable texture contributes nothing but zero pixels: the temporary
            // image is cleared before the pixel read, which may fill none of it.
            Image temporary(width, height, kTexFormatRGBA32);
            std::memset(temporary.GetImageData(), 0, size_t(temporary.GetRowBytes()) * size_t(height));
            texture.GetPixelBlock32(0, 0, width, height, level, reinterpret_cast<ColorRGBA32*>(temporary.GetImageData()), 0);
            BlitImage(target, temporary, kImageBlitCopy);
        }
        // Positions round down while sizes stay at least 1, so in small levels tiny neighbours can
        // share a pixel: x = 0 and x = 1, both 1 wide, meet at 0, and the later copy wins.
        x /= 2;
        y /= 2;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
}
}

bool FillTextureAtlas(Texture2D& atlas, int maximumSize, int count, Texture2D* const* textures, Rectf* rects, int padding, bool forceMipmaps)
{
    std::vector<AtlasSource> sources(count);
    bool anyMips = forceMipmaps;
    for (int i = 0; i < count; ++i)
    {
        sources[i].width = textures[i]->GetDataWidth();
        sources[i].height = textures[i]->GetDataHeight();
        sources[i].format = textures[i]->GetTextureFormat();
        sources[i].hasMips = textures[i]->HasMipMap();
        anyMips |= sources[i].hasMips;
    }
    AtlasLayout layout;
    // The atlas has not been touched yet, so a failed layout leaves it and the rectangles as they
    // were.
    if (!LayoutTextureAtlas(sources.data(), count, maximumSize, padding, layout))
        return false;

    TextureFormat format = layout.format;
    // The device decides between the 16-bit formats, whichever one the sources had. Doing so after
    // the layout is harmless, since none of the three outcomes is compressed and the alignment
    // stays right.
    if (IsSixteenBit(format))
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        format = caps.IsFormatSupported(GraphicsFormat(67), kUsageSample, 0) ? kTexFormatARGB4444
               : caps.IsFormatSupported(GraphicsFormat(66), kUsageSample, 0) ? kTexFormatRGBA4444
                                                                               : kTexFormatRGBA32;
    }
    if (!atlas.InitializeStorage(layout.width, layout.height, format, anyMips ? kTex2DCreateMips : 0u, 1, -1))
    {
        ErrorString("Unable to init atlas texture");
        return false;
    }

    // A 64 x 32 texture at (64, 0) in a 256 x 128 atlas gets (0.25, 0, 0.25, 0.25). Rectangles
    // follow the input order, not the insertion order.
    for (int i = 0; i < count; ++i)
    {
        const RectT<int>& p = layout.placements[i];
        const float W = float(layout.width), H = float(layout.height);
        const float x0 = float(p.x) / W, y0 = float(p.y) / H;
        rects[i] = Rectf(x0, y0, float(p.x + p.width) / W - x0, float(p.y + p.height) / H - y0);
    }

    atlas.UnshareImageData();
    // The clear must come before the copies. It gives zeros to the padding, to skipped textures
    // and to mip levels that the copies do not reach.
    if (const SharedTextureData* data = atlas.GetImageDataRecord(); data != nullptr && data->GetData() != nullptr)
        std::memset(data->GetData(), 0, size_t(data->GetBufferSize()));
    const bool compressed = IsCompressedTextureFormat(format);
    for (int index : layout.order)
    {
        if (compressed)
            CopyCompressedTexture(atlas, *textures[index], layout.placements[index]);
        else
            CopyUncompressedTexture(atlas, *textures[index], layout.placements[index]);
    }
    return true;
}

void FinishAtlasTexture(Texture2D& atlas, bool makeNotReadable)
{
    // A compressed atlas keeps the mip levels copied from its sources.
    if (!IsCompressedTextureFormat(atlas.GetTextureFormat()))
        atlas.RebuildMipChain();
    if (makeNotReadable)
        atlas.SetIsReadable(false);
    atlas.OnLoaded(0);
}

bool BuildTextureAtlas(Texture2D& atlas, int maximumAtlasSize, int count, Texture2D* const* textures, Rectf* rects, int padding, bool finish, bool makeNotReadable)
{
    maximumAtlasSize = std::min(maximumAtlasSize, GetGraphicsCaps().maxTextureSize);
    std::vector<Texture2D*> distinct;
    // -1 marks a null entry, whose rectangle is set at once and left alone afterwards.
    std::vector<int> distinctIndex(std::max(count, 0), -1);
    for (int i = 0; i < count; ++i)
    {
        if (textures[i] == nullptr)
        {
            rects[i] = Rectf(0, 0, 0, 0);
            continue;
        }
        auto it = std::find(distinct.begin(), distinct.end(), textures[i]);
        // The index is taken before push_back, which may invalidate the iterator; for a new
        // texture it equals the position about to be filled. The list A, null, B, A gives 0, -1,
        // 1, 0.
        distinctIndex[i] = int(it - distinct.begin());
        if (it == distinct.end())
            distinct.push_back(textures[i]);
    }
    // When every entry is null the atlas is not refilled, but the finishing step can still run and
    // the result is true.
    if (!distinct.empty())
    {
        std::vector<Rectf> distinctRects(distinct.size());
        if (!FillTextureAtlas(atlas, maximumAtlasSize, int(distinct.size()), distinct.data(), distinctRects.data(), padding, false))
            return false;
        for (int i = 0; i < count; ++i)
            if (distinctIndex[i] >= 0)
                rects[i] = distinctRects[distinctIndex[i]];
    }
    // A caller that passes finish as false gets the atlas without this step and has to call
    // FinishAtlasTexture itself.
    if (finish)
        FinishAtlasTexture(atlas, makeNotReadable);
    return true;
}
