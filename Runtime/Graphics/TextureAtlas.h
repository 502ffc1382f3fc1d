#pragma once
// Packing of 2D textures into one power-of-two atlas texture: a common format is chosen,
// the atlas grows from an area estimate until a binary-tree packer places every texture
// (textures shrink when even the largest atlas is too small), the atlas is reinitialised
// and every texture's pixels and mip levels are copied into its place. Each input gets
// its rectangle as fractions of the atlas size.

#include <vector>

#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Rect.h"

class Texture2D;

// A node of the packing tree, in atlas pixels with the origin at the first row and
// column. A leaf is free or used; an interior node always has both children.
struct AtlasNode
{
    enum Edges
    {
        kLeftEdge = 1,
        kRightEdge = 2,
        kBottomEdge = 4,
        kTopEdge = 8,
        kAllEdges = 15,
    };

    // Indices in the tree: the left child (the right one follows it), -1 for a leaf; the
    // parent, -1 for the root.
    int left = -1;
    int parent = -1;
    float x = 0, y = 0, width = 0, height = 0;
    // The widest and the tallest free leaf at or below this node (minus infinity when
    // there is none), so that a search can pass over subtrees where nothing fits; kept
    // apart for leaves at least as wide as tall [0] and taller ones [1], so that thin
    // leftovers of either shape do not together promise room for a square.
    float largestFreeWidth[2] = {0, 0}, largestFreeHeight[2] = {0, 0};
    bool used = false;
    int edges = 0;
};

// The packing tree: one free root leaf of the atlas's size to begin with, its nodes kept
// in one array so that a layout attempt allocates little.
class AtlasTree
{
public:
    // Starts over with one free leaf of the given size and edges.
    void Reset(float width, float height, int edges = AtlasNode::kAllEdges);
    // The leaf that receives a width x height texture, or null; the pointer holds until
    // the next Insert or Reset. Padding is kept between neighbours but dropped at the
    // atlas's right and top edges when that makes it fit; aligned placements start on
    // multiples of 4 pixels.
    const AtlasNode* Insert(float width, float height, bool alignTo4, float paddingX, float paddingY);

private:
    int PlaceInLeaf(int node, float width, float height, bool alignTo4, float paddingX, float paddingY);
    void UpdateLargestFree(int node);

    std::vector<AtlasNode> m_Nodes;
};

// What the layout needs of one source texture.
struct AtlasSource
{
    int width = 0;
    int height = 0;
    TextureFormat format = kTexFormatRGBA32;
    bool hasMips = false;
};

struct AtlasLayout
{
    TextureFormat format = kTexFormatRGBA32;
    int width = 0;
    int height = 0;
    // Per source: the placed position and size in pixels.
    std::vector<RectT<int>> placements;
    // The source indices in the order the successful attempt inserted them.
    std::vector<int> order;
};

// Chooses the format and size and places every source. False when nothing fits even
// after repeated shrinking at the largest size. The format may still be one of the two
// 16-bit formats, which the caller resolves against the device.
bool LayoutTextureAtlas(const AtlasSource* sources, int count, int maximumSize, int padding, AtlasLayout& layout);

// The entry point: repeated textures share one place, null entries get (0, 0, 0, 0).
// maximumAtlasSize is also limited by the device.
bool BuildTextureAtlas(Texture2D& atlas, int maximumAtlasSize, int count, Texture2D* const* textures, Rectf* rects, int padding, bool finish, bool makeNotReadable);
// Packs distinct textures into the atlas and copies their pixels.
bool FillTextureAtlas(Texture2D& atlas, int maximumSize, int count, Texture2D* const* textures, Rectf* rects, int padding, bool forceMipmaps);
// Rebuilds an uncompressed atlas's mip chain, optionally drops its CPU copy, and runs
// its after-load step.
void FinishAtlasTexture(Texture2D& atlas, bool makeNotReadable);
