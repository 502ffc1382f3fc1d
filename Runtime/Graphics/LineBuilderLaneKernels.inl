// The line builder's lane kernels, included once per lane form inside a namespace that
// defines `Lanes` (a vector of kLanes floats), `SquareRoot` (correctly rounded in each
// lane), `MaxLanes` and `MinLanes` (MaxFloat and MinFloat in each lane: x where x > bound,
// x < bound, else bound), `DownOneLane` (a's lanes from the second on, then b's first),
// `EveryLaneAtLeast` (whether x >= bound in every lane) and `EveryLaneFiniteAtLeast` (whether
// bound <= x < infinity in every lane, for x of +0 or more or NaN), each copy compiled for its own
// target. Each lane runs the scalar arithmetic of one point in the same operations and
// order, so every form gives the same bits.

using Mask = decltype(Lanes{} < Lanes{});
constexpr int kLanes = int(sizeof(Lanes) / sizeof(float));

// The floats of a per-point array's rows from row i on, as one run: blocks of lanes read
// and write several points' rows at once, past the floats of row i itself.
template<int N>
[[gnu::always_inline]] inline float* RowFloats(float (*rows)[N], int32_t i)
{
    return reinterpret_cast<float*>(rows + i);
}

// Lane patterns for two-vector shuffles, as functions of the output lane I: interleaving
// single floats or pairs of the first (Lo) or second (Hi) halves of a and b, and picking
// the even or odd floats or pairs of a followed by b.
struct Zip32Lo
{
    static constexpr int Index(int I) { return I % 2 == 0 ? I / 2 : kLanes + I / 2; }
};
struct Zip32Hi
{
    static constexpr int Index(int I) { return I % 2 == 0 ? kLanes / 2 + I / 2 : kLanes + kLanes / 2 + I / 2; }
};
struct Zip64Lo
{
    static constexpr int Index(int I) { return (I / 2) % 2 == 0 ? (I / 4) * 2 + I % 2 : kLanes + (I / 4) * 2 + I % 2; }
};
struct Zip64Hi
{
    static constexpr int Index(int I) { return Zip64Lo::Index(I) + kLanes / 2; }
};
struct Even32
{
    static constexpr int Index(int I) { return 2 * I; }
};
struct Odd32
{
    static constexpr int Index(int I) { return 2 * I + 1; }
};
struct Even64
{
    static constexpr int Index(int I) { return (I / 2) * 4 + I % 2; }
};
struct Odd64
{
    static constexpr int Index(int I) { return (I / 2) * 4 + 2 + I % 2; }
};

// b moved up one lane, with a's last lane first.
struct UpOneLane
{
    static constexpr int Index(int I) { return I == 0 ? kLanes - 1 : kLanes + I - 1; }
};
// b's first lane last, so that moving up one lane brings it back first.
struct LastToFirst
{
    static constexpr int Index(int I) { return I == kLanes - 1 ? kLanes : I; }
};

template<typename Pattern, int... I>
[[gnu::always_inline]] inline Lanes ShuffleWith(Lanes a, Lanes b, std::integer_sequence<int, I...>)
{
    return __builtin_shufflevector(a, b, Pattern::Index(I)...);
}

template<typename Pattern>
[[gnu::always_inline]] inline Lanes Shuffle(Lanes a, Lanes b)
{
#if defined(NUVRO_LINE_EVEN_ODD_IN_LANES)
    // The even or odd floats of two vectors, which g++ otherwise takes by two permutes across
    // the vector and a blend.
    if constexpr (std::is_same_v<Pattern, Even32> || std::is_same_v<Pattern, Odd32>)
        return EvenOrOddLanes<std::is_same_v<Pattern, Odd32>>(a, b);
#endif
    return ShuffleWith<Pattern>(a, b, std::make_integer_sequence<int, kLanes>());
}

[[gnu::always_inline]] inline Lanes LoadLanes(const void* from)
{
    Lanes lanes;
    std::memcpy(&lanes, from, sizeof(lanes));
    return lanes;
}

// Vectors stored one after the other from `to`, each by its own copy: one copy of an array
// of them also left the array on the stack, stored and never read.
template<int N>
[[gnu::always_inline]] inline void StoreLanes(void* to, const Lanes (&vectors)[N])
{
    for (int k = 0; k < N; ++k)
        std::memcpy(static_cast<char*>(to) + k * sizeof(Lanes), &vectors[k], sizeof(Lanes));
}

// kLanes points of four floats each, from `rows`, split into their four components.
[[gnu::always_inline]] inline void LoadQuads(const float* rows, Lanes& a, Lanes& b, Lanes& c, Lanes& d)
{
    const Lanes r0 = LoadLanes(rows), r1 = LoadLanes(rows + kLanes), r2 = LoadLanes(rows + 2 * kLanes), r3 = LoadLanes(rows + 3 * kLanes);
    const Lanes ab01 = Shuffle<Even64>(r0, r1), cd01 = Shuffle<Odd64>(r0, r1);
    const Lanes ab23 = Shuffle<Even64>(r2, r3), cd23 = Shuffle<Odd64>(r2, r3);
    a = Shuffle<Even32>(ab01, ab23);
    b = Shuffle<Odd32>(ab01, ab23);
    c = Shuffle<Even32>(cd01, cd23);
    d = Shuffle<Odd32>(cd01, cd23);
}

// kLanes points' components a, b, c, d as four floats a point: quads[j] holds the quads of
// points j * kLanes / 4 up to (j + 1) * kLanes / 4.
[[gnu::always_inline]] inline void InterleaveQuads(Lanes a, Lanes b, Lanes c, Lanes d, Lanes quads[4])
{
#if defined(NUVRO_LINE_QUADS_IN_HALVES)
    InterleaveQuadsByHalves(a, b, c, d, quads);
    return;
#endif
    const Lanes abLo = Shuffle<Zip32Lo>(a, b), abHi = Shuffle<Zip32Hi>(a, b);
    const Lanes cdLo = Shuffle<Zip32Lo>(c, d), cdHi = Shuffle<Zip32Hi>(c, d);
    quads[0] = Shuffle<Zip64Lo>(abLo, cdLo);
    quads[1] = Shuffle<Zip64Hi>(abLo, cdLo);
    quads[2] = Shuffle<Zip64Lo>(abHi, cdHi);
    quads[3] = Shuffle<Zip64Hi>(abHi, cdHi);
}

// kLanes points of three floats each, from `values`, split into their components: the
// floats of a followed by b first, then those of c.
template<int Component>
struct OfThreeFromFirstTwo
{
    static constexpr int Index(int I) { return 3 * I + Component < 2 * kLanes ? 3 * I + Component : 0; }
};
template<int Component>
struct OfThreeFromThird
{
    static constexpr int Index(int I) { return 3 * I + Component < 2 * kLanes ? I : 3 * I + Component - kLanes; }
};

template<int Component>
[[gnu::always_inline]] inline Lanes ComponentOfThree(Lanes a, Lanes b, Lanes c)
{
    return Shuffle<OfThreeFromThird<Component>>(Shuffle<OfThreeFromFirstTwo<Component>>(a, b), c);
}

[[gnu::always_inline]] inline Lanes ClampLanes(Lanes x, float low, float high)
{
    return MinLanes(MaxLanes(x, Lanes{} + low), Lanes{} + high);
}

// Whether x is finite in every lane: x - x is +0 there, NaN at an infinity or NaN.
[[gnu::always_inline]] inline bool EveryLaneFinite(Lanes x)
{
    return EveryLaneAtLeast(x - x, 0.0f);
}

[[gnu::always_inline]] inline Lanes AbsLanes(Lanes x)
{
    return Lanes(Mask(x) & 0x7FFFFFFF);
}

// The signed value pushed at least 0.01 away from zero; zero counts as positive.
[[gnu::always_inline]] inline Lanes AwayFromZeroLanes(Lanes value)
{
    const Mask bits = Mask(value);
    const Lanes magnitude = Lanes(bits & 0x7FFFFFFF);
    const Lanes pushed = MaxLanes(magnitude, Lanes{} + 0.01f);
    return Lanes(Mask(pushed) | (bits & int32_t(0x80000000u)));
}

// (x, y) divided by its length; true where it is long enough to normalise. Elsewhere the
// quotients are of no use (zero over zero where the two normals cancel) and the caller
// keeps the vector it had. The division by the length itself, rather than a
// multiplication by its reciprocal, keeps a multiplication off the bends' chain.
[[gnu::always_inline]] inline Mask NormaliseBent(Lanes& x, Lanes& y)
{
    const Lanes squared = x * x + y * y;
    const Lanes length = SquareRoot(squared);
    x = x / length;
    y = y / length;
    return squared > 1e-30f;
}

// Patterns that stay inside each group of four floats (which the processor shuffles more
// cheaply than across the vector): a's and b's first (or last) two floats interleaved, and
// a's and b's first (or last) pairs side by side.
struct GroupZip32Lo
{
    static constexpr int Index(int I) { return (I / 4) * 4 + (I % 4) / 2 + (I % 2) * kLanes; }
};
struct GroupZip32Hi
{
    static constexpr int Index(int I) { return GroupZip32Lo::Index(I) + 2; }
};
struct GroupZip64Lo
{
    static constexpr int Index(int I) { return (I / 4) * 4 + I % 2 + ((I % 4) / 2) * kLanes; }
};
struct GroupZip64Hi
{
    static constexpr int Index(int I) { return GroupZip64Lo::Index(I) + 2; }
};
// Whole groups of four: the even (or odd) groups of a, then those of b.
constexpr int kGroups = kLanes / 4;
struct EvenGroups
{
    static constexpr int Index(int I) { return (I / 4 < kGroups / 2 ? 0 : kLanes) + 8 * ((I / 4) % (kGroups / 2 > 0 ? kGroups / 2 : 1)) + I % 4; }
};
struct OddGroups
{
    static constexpr int Index(int I) { return EvenGroups::Index(I) + 4; }
};

// Each group of four floats of rows r0..r3 turned into a column of four: afterwards group
// L of r_j holds float 4L + j of r0, r1, r2 and r3.
[[gnu::always_inline]] inline void TransposeGroups(Lanes& r0, Lanes& r1, Lanes& r2, Lanes& r3)
{
    const Lanes t0 = Shuffle<GroupZip32Lo>(r0, r1), t1 = Shuffle<GroupZip32Hi>(r0, r1);
    const Lanes t2 = Shuffle<GroupZip32Lo>(r2, r3), t3 = Shuffle<GroupZip32Hi>(r2, r3);
    r0 = Shuffle<GroupZip64Lo>(t0, t2);
    r1 = Shuffle<GroupZip64Hi>(t0, t2);
    r2 = Shuffle<GroupZip64Lo>(t1, t3);
    r3 = Shuffle<GroupZip64Hi>(t1, t3);
}

// Lane K's quad of (a, b, c, d) after TransposeGroups, stored at `to` if `write`.
template<int K>
[[gnu::always_inline]] inline void StoreQuadIf(float* to, bool write, const Lanes quads[4])
{
    constexpr int at = 4 * (K / 4);
    const FourLanes::Lanes4 quad = __builtin_shufflevector(quads[K % 4], quads[K % 4], at, at + 1, at + 2, at + 3);
    if (write)
        std::memcpy(to, &quad, sizeof(quad));
}

// Lane K's normals i - 1 and i at rows[K] + 2 * step where bit K of `written` is set.
template<int... K>
[[gnu::always_inline]] inline void StoreBentNormalPairs(float* const* rows, int32_t step, uint32_t written, const Lanes quads[4],
                                                        std::integer_sequence<int, K...>)
{
    (StoreQuadIf<K>(rows[K] + 2 * step, ((written >> K) & 1u) != 0, quads), ...);
}

// rows[r] becomes column r: each group of four rows is transposed inside its groups of
// four floats, then the groups are moved into place, log2(kLanes / 4) rounds of taking
// the even and the odd groups of pairs of vectors.
[[gnu::always_inline]] inline void TransposeLanes(Lanes rows[kLanes])
{
    for (int g = 0; g < kGroups; ++g)
        TransposeGroups(rows[4 * g], rows[4 * g + 1], rows[4 * g + 2], rows[4 * g + 3]);
    if constexpr (kGroups > 1)
    {
        // Group L of rows[4g + j] is float 4L + j of rows 4g..4g + 3: column 4L + j is
        // group L of each rows[4g + j] in turn.
        Lanes columns[kLanes];
        for (int j = 0; j < 4; ++j)
        {
            Lanes v[kGroups];
            for (int g = 0; g < kGroups; ++g)
                v[g] = rows[4 * g + j];
            for (int round = 1; round < kGroups; round *= 2)
            {
                Lanes next[kGroups];
                for (int pair = 0; pair < kGroups / 2; ++pair)
                {
                    next[pair] = Shuffle<EvenGroups>(v[2 * pair], v[2 * pair + 1]);
                    next[kGroups / 2 + pair] = Shuffle<OddGroups>(v[2 * pair], v[2 * pair + 1]);
                }
                for (int g = 0; g < kGroups; ++g)
                    v[g] = next[g];
            }
            for (int L = 0; L < kGroups; ++L)
                columns[4 * L + j] = v[L];
        }
        for (int r = 0; r < kLanes; ++r)
            rows[r] = columns[r];
    }
}

// kLanes steps of the bends' inputs, one column a step.
struct BendTile
{
    Lanes halfScales[kLanes], normalsX[kLanes], normalsY[kLanes];
};

// Lane k holds k.
[[gnu::always_inline]] inline Mask LaneIndices()
{
    Mask indices = {};
    for (int k = 0; k < kLanes; ++k)
        indices[k] = k;
    return indices;
}

// Lane k's row of the tile of the steps from `tile` on: its next kLanes normals, and half
// the scale of each point's bend (-1 where its segment is too long to bend). Past the end
// of its section a lane reads zero normals and a scale of -1, so that it bends nothing.
[[gnu::always_inline]] inline void LoadBendRow(const LinePoints& line, const int32_t* starts, int32_t tile, int k, float limit, float firstLength, BendTile& out)
{
    const int32_t at = starts[k] + tile;
    const int32_t count = std::clamp(starts[k + 1] - at, 0, kLanes);
    const int32_t from = count > 0 ? at : 0;
    Lanes lengths, ratios, pairsLo, pairsHi;
    // A whole row, as most are, needs no masks.
    if (count == kLanes)
    {
        lengths = LoadLanes(line.segmentLengths + from);
        ratios = LoadLanes(line.widthRatios + from);
        pairsLo = LoadLanes(RowFloats(line.normals, from));
        pairsHi = LoadLanes(RowFloats(line.normals, from) + kLanes);
    }
    else
    {
        lengths = LoadFirstLanes(line.segmentLengths + from, count);
        ratios = LoadFirstLanes(line.widthRatios + from, count);
        pairsLo = LoadFirstLanes(RowFloats(line.normals, from), std::min(2 * count, kLanes));
        pairsHi = LoadFirstLanes(RowFloats(line.normals, from) + kLanes, std::max(2 * count - kLanes, 0));
    }
    // A loop's point 1 starts the first section that is not empty: the ones before it are
    // empty where the line has fewer points than lanes.
    if (tile == 0 && line.loop && starts[k] == 1)
        lengths[0] = firstLength;
    const Lanes halfScales = lengths < limit ? MaxLanes(ratios - 0.5f, Lanes{}) : Lanes{} - 1.0f;
    // Only a row that ends with its section has lanes past it: they take the scale of a
    // segment too long to bend, so that the steps need not test which lanes are still in
    // their sections.
    out.halfScales[k] = count == kLanes ? halfScales : (LaneIndices() < count ? halfScales : Lanes{} - 1.0f);
    out.normalsX[k] = Shuffle<Even32>(pairsLo, pairsHi);
    out.normalsY[k] = Shuffle<Odd32>(pairsLo, pairsHi);
}

// The rows of a tile turned into columns, one a step.
[[gnu::always_inline]] inline void TransposeBendTile(BendTile& tile)
{
    TransposeLanes(tile.halfScales);
    TransposeLanes(tile.normalsX);
    TransposeLanes(tile.normalsY);
}

// A bending step's normals i - 1 and i, stored one bending step later: the bent normal
// before each point is normalised there too. Its square root and divisions are off the
// chain, but in the step's own code they are the last of the step to finish, and every
// step waited for them before the next could leave the processor's window; a step later
// they finish before the chain of the step that holds them.
struct PendingBentPairs
{
    Lanes bentPreviousX = {}, bentPreviousY = {}; // not yet normalised
    Lanes previousX = {}, previousY = {};         // kept where the bent one is too short to normalise
    Lanes settledX = {}, settledY = {};
    uint32_t bending = 0; // the lanes that write; none while nothing is pending
    int32_t step = 0;
};

[[gnu::always_inline]] inline void StorePendingPairs(float* const* rows, PendingBentPairs& pending)
{
    if (pending.bending == 0)
        return;
    Lanes bentPreviousX = pending.bentPreviousX, bentPreviousY = pending.bentPreviousY;
    const Mask previousNormalised = NormaliseBent(bentPreviousX, bentPreviousY);
    bentPreviousX = previousNormalised ? bentPreviousX : pending.previousX;
    bentPreviousY = previousNormalised ? bentPreviousY : pending.previousY;
    // Each lane's normals i - 1 and i lie side by side.
    Lanes quads[4] = {bentPreviousX, bentPreviousY, pending.settledX, pending.settledY};
    TransposeGroups(quads[0], quads[1], quads[2], quads[3]);
    StoreBentNormalPairs(rows, pending.step, pending.bending, quads, std::make_integer_sequence<int, kLanes>());
    pending.bending = 0;
}

// The bends run kLanes steps at a time, from tiles of their inputs instead of gathers at
// each step. Each tile's rows are read one a step during the steps of the tile before it,
// and turned into columns after them, so that the reads overlap with the chain instead of
// coming all at once in front of it: the steps only write normals before the next tile's
// points of their own section. Only a point that bends writes, as in the point-by-point
// loop, so the one normal a section writes outside itself is the one before its first
// point, whose point ends the section before it without bending: that section may read
// it before or after the write (its row of a tile comes at its own lane's step), and
// takes it only into its last step, where it bends nothing. Each step's stores come one
// bending step late, in the order of the steps, and the rows read ahead lie past them.
void BendSectionsInLanes(LinePoints& line, const int32_t* starts, float widthMultiplier, float firstLength)
{
    Lanes previousX, previousY;
    int32_t longest = 0;
    // Where each lane's normals i - 1 and i go, from the normal before its section.
    float* rows[kLanes];
    for (int k = 0; k < kLanes; ++k)
    {
        previousX[k] = line.normals[starts[k] - 1][0];
        previousY[k] = line.normals[starts[k] - 1][1];
        longest = std::max(longest, starts[k + 1] - starts[k]);
        rows[k] = RowFloats(line.normals, starts[k] - 1);
    }
    const float limit = 2.0f * widthMultiplier;
    BendTile tiles[2];
    PendingBentPairs pending;
    if (longest > 0)
    {
        for (int k = 0; k < kLanes; ++k)
            LoadBendRow(line, starts, 0, k, limit, firstLength, tiles[0]);
        TransposeBendTile(tiles[0]);
    }
    for (int32_t tile = 0, current = 0; tile < longest; tile += kLanes, current ^= 1)
    {
        const BendTile& inputs = tiles[current];
        BendTile& next = tiles[current ^ 1];
        const bool ahead = tile + kLanes < longest;
        const int32_t steps = std::min(kLanes, longest - tile);
        for (int32_t step = 0; step < steps; ++step)
        {
            // One lane's row of the next tile a step: a tile that is not the last has a
            // step for each lane.
            if (ahead)
                LoadBendRow(line, starts, tile + kLanes, step, limit, firstLength, next);
            const Lanes normalX = inputs.normalsX[step], normalY = inputs.normalsY[step];
            // A bend by s moves both normals towards their mean, m + (n - m) s: the normal
            // keeps (1 + s) / 2 of itself and takes (1 - s) / 2 of the other. Worked out in
            // that form, the chain from the normal before to the bent one is a
            // multiplication and an addition before the normalising.
            const Lanes half = inputs.halfScales[step];
            const Mask bends = half >= 0.0f;
            const uint32_t bending = LaneBits(bends);
            // A step where no section bends writes nothing and leaves each chain at the
            // point's own normal. Sections all start after a point that does not bend, so
            // on lines whose long segments come at a period they reach one at the same step.
            if (bending == 0)
            {
                previousX = normalX;
                previousY = normalY;
                continue;
            }
            const Lanes near = 0.5f + half, far = 0.5f - half;
            Lanes bentX = normalX * near + previousX * far;
            Lanes bentY = normalY * near + previousY * far;
            Lanes bentPreviousX = previousX * near + normalX * far;
            Lanes bentPreviousY = previousY * near + normalY * far;
            const Mask bentNormalised = NormaliseBent(bentX, bentY) & bends;
            const Lanes settledX = bentNormalised ? bentX : normalX;
            const Lanes settledY = bentNormalised ? bentY : normalY;
            StorePendingPairs(rows, pending);
            pending.bentPreviousX = bentPreviousX;
            pending.bentPreviousY = bentPreviousY;
            pending.previousX = previousX;
            pending.previousY = previousY;
            pending.settledX = settledX;
            pending.settledY = settledY;
            pending.bending = bending;
            pending.step = tile + step;
            previousX = settledX;
            previousY = settledY;
        }
        if (ahead)
            TransposeBendTile(next);
    }
    StorePendingPairs(rows, pending);
}

// The three vectors of 48-byte records (three quads a point) made of quads[part][J], the
// quads of points J * kLanes / 4 on: output vector V's quad slot s is record quad
// V * kLanes / 4 + s, which is part (that % 3) of point (that / 3). Two shuffles a vector:
// parts 0 and 1 first, then part 2.
template<int V>
struct RecordPartsZeroAndOne
{
    static constexpr int Index(int I)
    {
        const int quad = V * (kLanes / 4) + I / 4;
        const int from = 4 * (quad / 3) + I % 4;
        return quad % 3 == 1 ? kLanes + from : from;
    }
};
template<int V>
struct RecordPartTwo
{
    static constexpr int Index(int I)
    {
        const int quad = V * (kLanes / 4) + I / 4;
        return quad % 3 == 2 ? kLanes + 4 * (quad / 3) + I % 4 : I;
    }
};

template<int V>
[[gnu::always_inline]] inline void StoreRecord(uint8_t* to, const Lanes* parts)
{
    const Lanes record = Shuffle<RecordPartTwo<V>>(Shuffle<RecordPartsZeroAndOne<V>>(parts[0], parts[1]), parts[2]);
    std::memcpy(to + V * sizeof(Lanes), &record, sizeof(record));
}

// Quad slots of a sixteen-lane vector: slot s takes quad Q[s] of a (0 to 3) or of b (4 to 7).
template<int Q0, int Q1, int Q2, int Q3>
struct QuadSlots
{
    static constexpr int Index(int I)
    {
        constexpr int quads[4] = {Q0, Q1, Q2, Q3};
        const int q = quads[(I / 4) % 4];
        return q < 4 ? 4 * q + I % 4 : kLanes + 4 * (q - 4) + I % 4;
    }
};

template<int J>
[[gnu::always_inline]] inline void StoreRecords(uint8_t* out, const Lanes quads[3][4])
{
    const Lanes parts[3] = {quads[0][J], quads[1][J], quads[2][J]};
    uint8_t* to = out + size_t(J) * 3 * sizeof(Lanes);
    if constexpr (kLanes == 16)
    {
        // Each half of an output vector holds two quads of two parts, and each pair of parts
        // fills two such halves: the halves are gathered by part pairs first, then put
        // together, both by shuffles that take two quads of each input and keep both
        // inputs (no index vectors, no copies).
        const Lanes zeroOne = Shuffle<QuadSlots<0, 2, 4, 6>>(parts[0], parts[1]);  // 0:P0 0:P2 1:P0 1:P2
        const Lanes twoZero = Shuffle<QuadSlots<0, 2, 5, 7>>(parts[2], parts[0]);  // 2:P0 2:P2 0:P1 0:P3
        const Lanes oneTwo = Shuffle<QuadSlots<1, 3, 5, 7>>(parts[1], parts[2]);   // 1:P1 1:P3 2:P1 2:P3
        const Lanes records[3] = {Shuffle<QuadSlots<0, 2, 4, 6>>(zeroOne, twoZero), Shuffle<QuadSlots<0, 2, 5, 7>>(oneTwo, zeroOne),
                                  Shuffle<QuadSlots<1, 3, 5, 7>>(twoZero, oneTwo)};
        StoreLanes(to, records);
    }
    else
    {
        StoreRecord<0>(to, parts);
        StoreRecord<1>(to, parts);
        StoreRecord<2>(to, parts);
    }
}

// Whether the matrix's last row is (0, 0, 0, 1): the fourth row of a finite position is then
// ((0 + 0) + 0) + 1, exactly 1, and of any other position NaN.
[[gnu::always_inline]] inline bool IsAffine(const float* m)
{
    return m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f;
}

// The build matrix applied to kLanes positions from `from`: each point's four rows, in the
// sums and order of the point-by-point transform. With `Affine` (an affine matrix, see
// IsAffine) the fourth row is 1 without its sums, which holds for finite positions only.
//
// With `Identity` as well (the matrix's first three rows are the identity's, see
// IsIdentityPointTransform) each row is its component plus +0: its sum of the component
// times 1, two products by +0 and a +0 gives the component but for a zero of either sign,
// which the last +0 makes +0, as long as the two other components are finite (their products
// are zeros then); the affine form's test of the points' finiteness covers it.
template<bool Affine = false, bool Identity = false>
[[gnu::always_inline]] inline void TransformPacked(const float* m, Lanes v0, Lanes v1, Lanes v2, Lanes rows[4])
{
    static_assert(!Identity || Affine, "the identity's rows are taken only where the matrix is affine");
#if defined(NUVRO_LINE_THREES_IN_LANES)
    Lanes x, y, z;
    ComponentsOfThree(v0, v1, v2, x, y, z);
#else
    const Lanes x = ComponentOfThree<0>(v0, v1, v2), y = ComponentOfThree<1>(v0, v1, v2), z = ComponentOfThree<2>(v0, v1, v2);
#endif
    if constexpr (Identity)
    {
        rows[0] = x + 0.0f;
        rows[1] = y + 0.0f;
        rows[2] = z + 0.0f;
    }
    else
    {
        for (int row = 0; row < 3; ++row)
            rows[row] = x * m[row] + y * m[4 + row] + z * m[8 + row] + m[12 + row];
    }
    if constexpr (Affine)
        rows[3] = Lanes{} + 1.0f;
    else
        rows[3] = x * m[3] + y * m[7] + z * m[11] + m[15];
}

template<bool Affine = false, bool Identity = false>
[[gnu::always_inline]] inline void TransformRows(const float* m, const float* from, Lanes rows[4])
{
    TransformPacked<Affine, Identity>(m, LoadLanes(from), LoadLanes(from + kLanes), LoadLanes(from + 2 * kLanes), rows);
}

// TransformRows of the first `count` positions from `from` (fewer than kLanes), nothing
// past them read; the other lanes transform the origin.
template<bool Affine = false, bool Identity = false>
[[gnu::always_inline]] inline void TransformFirstRows(const float* m, const float* from, int32_t count, Lanes rows[4])
{
    DebugAssert(0 < count && count < kLanes);
    const int32_t floats = 3 * count;
    TransformPacked<Affine, Identity>(m, LoadFirstLanes(from, std::min(floats, kLanes)), LoadFirstLanes(from + kLanes, std::clamp(floats - kLanes, 0, kLanes)),
                                      LoadFirstLanes(from + 2 * kLanes, std::max(floats - 2 * kLanes, 0)), rows);
}

[[gnu::always_inline]] inline void StoreRows(const LinePoints& line, int32_t to, const Lanes rows[4])
{
    Lanes quads[4];
    InterleaveQuads(rows[0], rows[1], rows[2], rows[3], quads);
    StoreLanes(line.points[to], quads);
}

// StoreRows of the first `count` points only (fewer than kLanes).
[[gnu::always_inline]] inline void StoreFirstRows(const LinePoints& line, int32_t to, int32_t count, const Lanes rows[4])
{
    DebugAssert(0 < count && count < kLanes);
    Lanes quads[4];
    InterleaveQuads(rows[0], rows[1], rows[2], rows[3], quads);
    // The points' floats are addressed from the first point's, as one run: indexing past
    // the four floats of one point is out of that point's bounds.
    float* const first = line.points[to];
    for (int j = 0; j < 4; ++j)
        StoreFirstLanes(first + j * kLanes, quads[j], std::clamp(4 * count - j * kLanes, 0, kLanes));
}

// The build matrix applied to positions first.. of as many whole blocks as fit in `count`.
// Returns the first position not transformed.
int32_t TransformPointsInLanes(LinePoints& line, const Matrix4x4f& build, const Vector3f* positions, int32_t count, int32_t toFirst)
{
    static_assert(sizeof(Vector3f) == 3 * sizeof(float), "the positions are read as packed floats");
    const float* m = build.m_Data;
    int32_t k = 0;
    for (; k + kLanes <= count; k += kLanes)
    {
        Lanes rows[4];
        TransformRows(m, &positions[k].x, rows);
        StoreRows(line, toFirst + k, rows);
    }
    return k;
}

// From the rows of points i - 1.. (p) and i.. as lanes; `ratioDivisor` holds twice the
// width multiplier in every lane. `view` is whether the line's alignment is the view's, and
// `mayLoop` false where the line is known to be open: a loop over blocks that passes them as
// constants tests neither at every block. With `unitW` the fourth rows of p and rows are
// taken as 1, which they are where the points are finite: the fourth difference is then +0,
// and adding its square to a sum of squares (+0 or more, or NaN) leaves the sum's bits as
// they are. The block is then taken only where every sum is also finite, which it is not at
// a point that is not finite (whatever the matrix, such a point's first three rows are not).
[[gnu::always_inline]] inline bool PrepareBlockFromRows(const LinePoints& line, int32_t i, const Lanes p[4], const Lanes rows[4], Lanes ratioDivisor,
                                                        bool view, bool mayLoop, bool unitW = false)
{
    const Lanes px = p[0], py = p[1], pz = p[2];
    const Lanes x = rows[0], y = rows[1], z = rows[2];
    const Lanes d0 = px - x, d1 = py - y, d2 = pz - z;
    Lanes lengthSquared = d0 * d0 + d1 * d1 + d2 * d2;
    if (unitW)
    {
        if (!EveryLaneFiniteAtLeast(lengthSquared, 1e-6f))
            return false;
    }
    else
    {
        const Lanes d3 = p[3] - rows[3];
        lengthSquared = lengthSquared + d3 * d3;
        if (!EveryLaneAtLeast(lengthSquared, 1e-6f))
            return false;
    }

    Lanes length = SquareRoot(lengthSquared);
    if (mayLoop && line.loop)
    {
        // A loop's points 0 and 1 and its last have no segment.
        for (int k = 0; k < kLanes; ++k)
            if (i + k < 2 || i + k == line.count - 1)
                length[k] = 0.0f;
    }
    std::memcpy(line.segmentLengths + i, &length, sizeof(length));
    const Lanes ratios = SquareRoot(d0 * d0 + d1 * d1) / ratioDivisor;
    std::memcpy(line.widthRatios + i, &ratios, sizeof(ratios));

    Lanes normalX, normalY;
    if (view)
    {
        const Lanes qx = AwayFromZeroLanes(x), qy = AwayFromZeroLanes(y), qz = AwayFromZeroLanes(z);
        normalX = d2 * qy - d1 * qz;
        normalY = d0 * qz - d2 * qx;
    }
    else
    {
        normalX = d1;
        normalY = -d0;
    }
    const Lanes normalSquared = normalX * normalX + normalY * normalY;
    const Lanes inverse = 1.0f / SquareRoot(normalSquared);
    const Mask positive = normalSquared > 0.0f;
    normalX = positive ? normalX * inverse : normalX;
    normalY = positive ? normalY * inverse : normalY;
    const Lanes pairs[2] = {Shuffle<Zip32Lo>(normalX, normalY), Shuffle<Zip32Hi>(normalX, normalY)};
    StoreLanes(RowFloats(line.normals, i), pairs);
    return true;
}

// The direction of the segment ending at point `last`, which a block prepared in lanes
// leaves as the last usable one (every segment of such a block is long enough): taken
// once a pass from the stored points, in the subtractions a block works it out with,
// instead of out of the block's lanes at every block.
[[gnu::always_inline]] inline void RememberDirection(const LinePoints& line, int32_t last, float remembered[3])
{
    for (int c = 0; c < 3; ++c)
        remembered[c] = line.points[last - 1][c] - line.points[last][c];
}

[[gnu::always_inline]] inline bool PrepareBlockInLanes(const LinePoints& line, int32_t i, float widthMultiplier)
{
    Lanes p[4], rows[4];
    LoadQuads(line.points[i - 1], p[0], p[1], p[2], p[3]);
    LoadQuads(line.points[i], rows[0], rows[1], rows[2], rows[3]);
    return PrepareBlockFromRows(line, i, p, rows, Lanes{} + 2.0f * widthMultiplier, line.alignment == kLineAlignView, true);
}

// Whether the points of transformed rows are finite: in any matrix's form a point that is
// not makes each of its first three rows infinite or NaN, so the first row says it; in the
// identity's form only the row of its own component, so their sum does (one that overflows
// is taken as not finite, which only costs the transform again).
template<bool Identity>
[[gnu::always_inline]] inline bool RowsFinite(const Lanes rows[4])
{
    if constexpr (Identity)
        return EveryLaneFinite(rows[0] + rows[1] + rows[2]);
    return EveryLaneFinite(rows[0]);
}

// Where TransformAndPrepareBlocks stopped.
enum class BlocksStop
{
    Done,       // every position is transformed
    Coincident, // at a block with a coincident point
    Untaken,    // in the form for affine matrices, at a block it does not take
};

// The blocks of TransformAndPreparePointsInLanes from position k and point i, advancing
// both. A template on the alignment, so that its blocks take it as a constant, and on
// whether the matrix is affine: then the fourth rows are taken as 1 and their differences
// as +0, and left out, as long as every point is finite. The first block behind that is not
// taken (a point that is not finite, or coincident) is left with its block before to the
// general form, both transformed again in full, since their fourth rows were stored as 1.
template<bool View, bool Affine, bool Identity = false>
BlocksStop TransformAndPrepareBlocks(const LinePoints& fields, const float* m, const Vector3f* positions, int32_t count, float widthMultiplier,
                                     Lanes before[4], int32_t& k, int32_t& i)
{
    const auto untaken = [&](int32_t from) {
        k = from;
        TransformRows(m, &positions[from - kLanes].x, before);
        StoreRows(fields, from - kLanes, before);
        return BlocksStop::Untaken;
    };
    const Lanes ratioDivisor = Lanes{} + 2.0f * widthMultiplier;
    // Each block's rows are transformed an iteration ahead of their preparation, so that
    // the preparation's square roots and divisions do not wait behind the transform's
    // loads and shuffles of the same block.
    // Kept as four vectors, not an array, so that they stay in registers across the block.
    Lanes ahead0 = {}, ahead1 = {}, ahead2 = {}, ahead3 = {};
    const auto transformAhead = [&](int32_t from) {
        Lanes ahead[4];
        TransformRows<Affine, Identity>(m, &positions[from].x, ahead);
        ahead0 = ahead[0];
        ahead1 = ahead[1];
        ahead2 = ahead[2];
        ahead3 = ahead[3];
    };
    if (k + kLanes <= count)
        transformAhead(k);
    while (k + kLanes <= count)
    {
        const Lanes rows[4] = {ahead0, ahead1, ahead2, ahead3};
        if (k + 2 * kLanes <= count)
            transformAhead(k + kLanes);
        StoreRows(fields, k, rows);
        k += kLanes;
        Lanes behind[4];
        for (int c = 0; c < 4; ++c)
            behind[c] = DownOneLane(before[c], rows[c]);
        if (!PrepareBlockFromRows(fields, i, before, behind, ratioDivisor, View, false, Affine))
            return Affine ? untaken(k - kLanes) : BlocksStop::Coincident;
        i += kLanes;
        for (int c = 0; c < 4; ++c)
            before[c] = rows[c];
    }
    // The positions that do not fill a last block, read and stored up to the last: the first
    // of them ends the block behind, which is prepared here instead of from the stored points
    // in a pass of its own.
    if (k < count)
    {
        Lanes rows[4];
        TransformFirstRows<Affine, Identity>(m, &positions[k].x, count - k, rows);
        StoreFirstRows(fields, k, count - k, rows);
        const int32_t from = k;
        k = count;
        Lanes behind[4];
        for (int c = 0; c < 4; ++c)
            behind[c] = DownOneLane(before[c], rows[c]);
        if (!PrepareBlockFromRows(fields, i, before, behind, ratioDivisor, View, false, Affine))
            return Affine ? untaken(from) : BlocksStop::Coincident;
        i += kLanes;
        // The last block's points after the one prepared here are prepared from the stored
        // points later: a fourth row stored as 1 stands only where they are finite.
        if (Affine && !RowsFinite<Identity>(rows))
        {
            TransformFirstRows(m, &positions[from].x, count - from, rows);
            StoreFirstRows(fields, from, count - from, rows);
        }
    }
    else if (Affine && !RowsFinite<Identity>(before))
    {
        // As above, for a last block that is whole.
        TransformRows(m, &positions[k - kLanes].x, before);
        StoreRows(fields, k - kLanes, before);
    }
    return BlocksStop::Done;
}

// An open line's positions from `transformed` on (a multiple of kLanes, with the block
// before it in place and the points before `prepared` prepared) transformed in blocks up to
// `count`, the last one only up to it where they do not fill it, and the points one lane
// behind each block prepared from the same rows: points prepared.. prepared + kLanes - 1,
// which read points from prepared - 1 to transformed. True when it stops at such a block
// with a point coincident with the point before it, which is left unprepared.
bool TransformAndPreparePointsInLanes(LinePoints& line, const Matrix4x4f& build, const Vector3f* positions, int32_t count, float widthMultiplier,
                                      float remembered[3], int32_t& transformed, int32_t& prepared)
{
    DebugAssert(!line.loop && transformed >= kLanes && transformed <= count);
    // Once the positions that do not fill a block are done, every position is.
    if (transformed == count)
        return false;
    DebugAssert(transformed % kLanes == 0 && prepared == transformed - kLanes + 1);
    // The line's fields in a local copy: the blocks' stores could alias them, and every
    // block would read them again.
    const LinePoints fields = line;
    Lanes before[4];
    LoadQuads(fields.points[transformed - kLanes], before[0], before[1], before[2], before[3]);
    int32_t k = transformed;
    int32_t i = prepared;
    const float* m = build.m_Data;
    const bool view = fields.alignment == kLineAlignView;
    BlocksStop stop = BlocksStop::Untaken;
    if (IsIdentityPointTransform(build) && IsAffine(m))
        stop = view ? TransformAndPrepareBlocks<true, true, true>(fields, m, positions, count, widthMultiplier, before, k, i)
                    : TransformAndPrepareBlocks<false, true, true>(fields, m, positions, count, widthMultiplier, before, k, i);
    else if (IsAffine(m))
        stop = view ? TransformAndPrepareBlocks<true, true>(fields, m, positions, count, widthMultiplier, before, k, i)
                    : TransformAndPrepareBlocks<false, true>(fields, m, positions, count, widthMultiplier, before, k, i);
    if (stop == BlocksStop::Untaken)
        stop = view ? TransformAndPrepareBlocks<true, false>(fields, m, positions, count, widthMultiplier, before, k, i)
                    : TransformAndPrepareBlocks<false, false>(fields, m, positions, count, widthMultiplier, before, k, i);
    const bool coincident = stop == BlocksStop::Coincident;
    if (i > prepared)
        RememberDirection(fields, i - 1, remembered);
    transformed = k;
    prepared = i;
    return coincident;
}

// The blocks of kLanes points from i (i >= 1) that end by `end`, up to the first block with
// a point coincident with the point before it; returns the first point not prepared.
int32_t PreparePointsInLanes(LinePoints& line, int32_t i, int32_t end, float widthMultiplier, float remembered[3])
{
    const int32_t first = i;
    const LinePoints fields = line; // as in TransformAndPreparePointsInLanes
    for (; i + kLanes <= end; i += kLanes)
        if (!PrepareBlockInLanes(fields, i, widthMultiplier))
            break;
    if (i > first)
        RememberDirection(fields, i - 1, remembered);
    return i;
}

// The lanes of `sums` moved up by Shift floats across the block's vectors, zeros coming in
// below.
template<int Shift>
struct UpBy
{
    static constexpr int Index(int I) { return kLanes - Shift + I; }
};

template<int Shift>
[[gnu::always_inline]] inline void AddShifted(Lanes (&sums)[kLineDistanceBlock / kLanes])
{
    constexpr int kVectors = kLineDistanceBlock / kLanes;
    for (int j = kVectors - 1; j >= 0; --j)
    {
        Lanes shifted;
        if constexpr (Shift < kLanes)
            shifted = Shuffle<UpBy<Shift>>(j > 0 ? sums[j - 1] : Lanes{}, sums[j]);
        else
            shifted = j >= Shift / kLanes ? sums[j - Shift / kLanes] : Lanes{};
        sums[j] = sums[j] + shifted;
    }
}

// The distances of points 0..count - 1 in the order LinePoints::distances gives; returns
// the last one (0 for no points). With `distances` null only the total is worked out.
float SumDistancesInLanes(const float* lengths, float* distances, int32_t count)
{
    static_assert(kLineDistanceBlock == 16, "the running sums take steps of 1, 2, 4 and 8 lanes");
    constexpr int kVectors = kLineDistanceBlock / kLanes;
    float offset = 0.0f;
    for (int32_t start = 0; start < count; start += kLineDistanceBlock)
    {
        // A last block that is not whole reads zeros past the line, which add nothing to
        // the sums below them.
        const int32_t inBlock = std::min(count - start, kLineDistanceBlock);
        Lanes sums[kVectors];
        for (int j = 0; j < kVectors; ++j)
        {
            const int32_t lanes = std::clamp(inBlock - j * kLanes, 0, kLanes);
            sums[j] = lanes == kLanes ? LoadLanes(lengths + start + j * kLanes) : LoadFirstLanes(lengths + start + j * kLanes, lanes);
        }
        AddShifted<1>(sums);
        AddShifted<2>(sums);
        AddShifted<4>(sums);
        AddShifted<8>(sums);
        if (distances != nullptr)
        {
            const Lanes offsets = Lanes{} + offset;
            Lanes placed[kVectors];
            for (int j = 0; j < kVectors; ++j)
                placed[j] = offsets + sums[j];
            if (inBlock == kLineDistanceBlock)
                StoreLanes(distances + start, placed);
            else
                std::memcpy(distances + start, placed, size_t(inBlock) * sizeof(float));
        }
        // The next block starts from the distance at this block's last point. In a block
        // that is not whole that is not the top lane: the zeros above the line change the
        // tree of sums that lane adds up, and with it the rounding.
        const int32_t last = inBlock - 1;
        offset = offset + sums[last / kLanes][last % kLanes];
    }
    return offset;
}

[[gnu::always_inline]] inline Lanes SlopeLanes(Lanes x, Lanes y)
{
    return ClampLanes(-x / y, -100000.0f, 100000.0f);
}

// The normals k.. k + kLanes - 1 split into their x and y lanes, by the patterns X and Y of
// the two vectors of their pairs: in point order unless they say otherwise.
template<typename X = Even32, typename Y = Odd32>
[[gnu::always_inline]] inline void LoadNormalLanes(const LinePoints& line, int32_t k, Lanes& x, Lanes& y)
{
    const Lanes lo = LoadLanes(RowFloats(line.normals, k)), hi = LoadLanes(RowFloats(line.normals, k) + kLanes);
    x = Shuffle<X>(lo, hi);
    y = Shuffle<Y>(lo, hi);
}

// The slope of normal k in the last lane, for the first block of joints from k - 1: joint
// j's second normal is joint j + 1's first, so a block's first slopes are its second ones
// moved up a lane, with the last second slope of the block before in lane 0; only the
// first block has to work out that one.
[[gnu::always_inline]] inline Lanes FirstSlopesBefore(const LinePoints& line, int32_t k)
{
    Lanes a0, a1;
    LoadNormalLanes(line, k, a0, a1);
    return Shuffle<LastToFirst>(Lanes{}, SlopeLanes(a0, a1));
}

// The order of the normals' lanes when their (x, y) pairs are split by shuffles inside groups
// of four (which the processor runs at twice the rate of shuffles across the vector): lane
// 4g + j holds point 2g + j of the first half for j < 2, point 2g + j - 2 of the second half
// for the others.
struct PairSplitOrder
{
    static constexpr int Index(int I) { return (I % 4 < 2 ? 0 : kLanes / 2) + 2 * (I / 4) + I % 2; }
};
// The pairs of a followed by b split into PairSplitOrder: float 0 or 2 (x) of each group of
// a, then of b, and (y) the float after each.
struct PairSplitX
{
    static constexpr int Index(int I) { return (I / 4) * 4 + (I % 4 < 2 ? 2 * (I % 4) : kLanes + 2 * (I % 4 - 2)); }
};
struct PairSplitY
{
    static constexpr int Index(int I) { return PairSplitX::Index(I) + 1; }
};

// The mitre offsets of kLanes points i.. (joints i - 1..), between their normals a = i..
// and b = i + 1.. whose slopes are sa and sb, in the arithmetic of the joint-by-joint form,
// before CutMitreBlock cuts them to `limit`.
template<bool InPairSplitOrder = false>
[[gnu::always_inline]] inline void UncutMitreOffsets(const LinePoints& line, int32_t i, Lanes a0, Lanes a1, Lanes b0, Lanes b1, Lanes sa, Lanes sb,
                                                     Lanes& limit, Lanes& offset0, Lanes& offset1)
{
    Lanes ratios = LoadLanes(line.widthRatios + (i - 1));
    if constexpr (InPairSplitOrder)
        ratios = Shuffle<PairSplitOrder>(ratios, ratios);
    limit = MaxLanes(Lanes{} + 1.0f, 3.0f * ClampLanes(ratios, 0.0f, 1.0f));
    const Lanes ca = -a1 + sa * a0;
    const Lanes cb = -b1 + sb * b0;
    const Lanes x = (cb - ca) / (sa - sb);
    const Lanes meetY = ca + sa * x;
    const Lanes dx = b0 - a0, dy = b1 - a1;
    const Lanes sx = a0 + b0, sy = a1 + b1;
    const Lanes f = MinLanes(ClampLanes(50.0f * (dx * dx + dy * dy), 0.0f, 1.0f), ClampLanes(50.0f * (sx * sx + sy * sy), 0.0f, 1.0f));
    const Mask meets = AbsLanes(sa - sb) >= 1e-5f;
    offset0 = meets ? -a0 + f * (x + a0) : -a0;
    offset1 = meets ? -a1 + f * (meetY + a1) : -a1;
}

// UncutMitreOffsets of the block from i, for blocks in a row: the last lane of
// `previousSb` is the slope of normal i; it becomes the slopes of normals i + 1.., for the
// block after.
[[gnu::always_inline]] inline void UncutMitreBlock(const LinePoints& line, int32_t i, Lanes& previousSb, Lanes& limit, Lanes& offset0, Lanes& offset1)
{
    Lanes a0, a1, b0, b1;
    LoadNormalLanes(line, i, a0, a1);
    LoadNormalLanes(line, i + 1, b0, b1);
    const Lanes sb = SlopeLanes(b0, b1);
    const Lanes sa = Shuffle<UpOneLane>(previousSb, sb);
    previousSb = sb;
    UncutMitreOffsets(line, i, a0, a1, b0, b1, sa, sb, limit, offset0, offset1);
}

// UncutMitreBlock for the writer's blocks. In sixteen lanes each block works out both
// slopes from its own normals: one division more than moving the block before's second
// slopes up a lane, but the meeting point's division then waits on two slope divisions
// side by side instead of a division, its clamp and a two-vector shuffle in a row. The
// narrower forms, whose sixteen registers the writer's carried vectors already fill, keep
// the shift: there the division costs more than it spares. The same slopes either way.
[[gnu::always_inline]] inline void WriterUncutMitreBlock(const LinePoints& line, int32_t i, Lanes& previousSb, Lanes& limit, Lanes& offset0, Lanes& offset1)
{
    if constexpr (kLanes == 16)
    {
        // The lanes in PairSplitOrder: the normals split inside groups, the width ratios
        // moved into that order instead (one shuffle across the vector in place of four).
        Lanes a0, a1, b0, b1;
        LoadNormalLanes<PairSplitX, PairSplitY>(line, i, a0, a1);
        LoadNormalLanes<PairSplitX, PairSplitY>(line, i + 1, b0, b1);
        UncutMitreOffsets<true>(line, i, a0, a1, b0, b1, SlopeLanes(a0, a1), SlopeLanes(b0, b1), limit, offset0, offset1);
    }
    else
        UncutMitreBlock(line, i, previousSb, limit, offset0, offset1);
}

// Mitre offsets longer than `limit` cut down to it.
[[gnu::always_inline]] inline void CutMitreBlock(Lanes limit, Lanes& offset0, Lanes& offset1)
{
    const Lanes offsetSquared = offset0 * offset0 + offset1 * offset1;
    const Mask cut = offsetSquared > limit * limit;
    const Lanes scale = limit / SquareRoot(offsetSquared);
    offset0 = cut ? offset0 * scale : offset0;
    offset1 = cut ? offset1 * scale : offset1;
}

[[gnu::always_inline]] inline void MitreOffsetBlock(const LinePoints& line, int32_t i, Lanes& previousSb, Lanes& offset0, Lanes& offset1)
{
    Lanes limit;
    UncutMitreBlock(line, i, previousSb, limit, offset0, offset1);
    CutMitreBlock(limit, offset0, offset1);
}

// The mitre offsets of joints first.. in whole blocks that end by `end`, in the arithmetic
// of the joint-by-joint form; returns the first joint not done.
int32_t PrepareMitresInLanes(LinePoints& line, int32_t first, int32_t end)
{
    int32_t k = first;
    if (k + kLanes > end)
        return k;
    Lanes previousSb = FirstSlopesBefore(line, k + 1);
    for (; k + kLanes <= end; k += kLanes)
    {
        Lanes offset0, offset1;
        MitreOffsetBlock(line, k + 1, previousSb, offset0, offset1);
        const Lanes pairs[2] = {Shuffle<Zip32Lo>(offset0, offset1), Shuffle<Zip32Hi>(offset0, offset1)};
        StoreLanes(line.cornerOffsets[k], pairs);
    }
    return k;
}

// The order of points in lanes that the transposes inside groups of four give from point
// order and take back to it: lane 4L + j holds point j * kLanes / 4 + L. The writer keeps
// its lanes in this order, so that its shuffles into the records' layout stay inside
// groups of four and keep their inputs, instead of crossing the vector and overwriting one.
struct GroupOrder
{
    static constexpr int Index(int I) { return (kLanes / 4) * (I % 4) + I / 4; }
};

[[gnu::always_inline]] inline Lanes InGroupOrder(Lanes v)
{
    return Shuffle<GroupOrder>(v, v);
}

// Lanes in PairSplitOrder put in group order.
struct GroupOrderFromPairSplit
{
    static constexpr int Index(int I)
    {
        const int point = GroupOrder::Index(I);
        for (int lane = 0; lane < kLanes; ++lane)
            if (PairSplitOrder::Index(lane) == point)
                return lane;
        return 0;
    }
};

// kLanes points of four floats each, from `rows`, split into their four components in
// group order.
[[gnu::always_inline]] inline void LoadQuadsInGroupOrder(const float* rows, Lanes& a, Lanes& b, Lanes& c, Lanes& d)
{
    a = LoadLanes(rows);
    b = LoadLanes(rows + kLanes);
    c = LoadLanes(rows + 2 * kLanes);
    d = LoadLanes(rows + 3 * kLanes);
    TransposeGroups(a, b, c, d);
}

// The output matrix's MultiplyPoint3, row by row, of a point's two vertices.
[[gnu::always_inline]] inline void TransformPair(const float* m, Lanes firstX, Lanes firstY, Lanes secondX, Lanes secondY, Lanes z, Lanes& firstOutX,
                                                 Lanes& firstOutY, Lanes& firstOutZ, Lanes& secondOutX, Lanes& secondOutY, Lanes& secondOutZ)
{
    firstOutX = firstX * m[0] + firstY * m[4] + z * m[8] + m[12];
    firstOutY = firstX * m[1] + firstY * m[5] + z * m[9] + m[13];
    firstOutZ = firstX * m[2] + firstY * m[6] + z * m[10] + m[14];
    secondOutX = secondX * m[0] + secondY * m[4] + z * m[8] + m[12];
    secondOutY = secondX * m[1] + secondY * m[5] + z * m[9] + m[13];
    secondOutZ = secondX * m[2] + secondY * m[6] + z * m[10] + m[14];
}

// The same out of line, for the writer's loop that almost never takes it.
[[gnu::noinline]] void TransformPairOutOfLine(const float* m, Lanes firstX, Lanes firstY, Lanes secondX, Lanes secondY, Lanes z, Lanes& firstOutX,
                                              Lanes& firstOutY, Lanes& firstOutZ, Lanes& secondOutX, Lanes& secondOutY, Lanes& secondOutZ)
{
    TransformPair(m, firstX, firstY, secondX, secondY, z, firstOutX, firstOutY, firstOutZ, secondOutX, secondOutY, secondOutZ);
}

// Plain vertices of interior points without rounded corners, kLanes points at a time from
// `first` for as many whole blocks as end allows; returns the first point not written.
// Each block works out its points' mitre offsets from the normals and width ratios, as
// PrepareMitresInLanes does, and uses them in lanes without storing them; the vertices are
// transformed and interleaved in lanes and stored once in their layout. A template on
// whether the points have width factors and colours of their own, so that no block tests
// either.
template<bool HasWidths, bool HasColours, bool IdentityOutput>
int32_t WritePlainBlocks(uint8_t*& cursor, const LinePlainPoints& plain, int32_t first, int32_t end)
{
    // Local copies of the inputs' fields: the vertex stores may alias anything the inputs
    // point to, so fields read through them would be read again after every block's stores.
    const LinePlainPoints input = plain;
    const LinePoints line = *input.line;
    const float* m = input.output->m_Data;
    uint8_t* out = cursor;
    // The colour's four bytes go into every lane as they are, by copies, never arithmetic.
    float colourBits;
    std::memcpy(&colourBits, &input.colour, sizeof(float));
    Lanes oneColour;
    for (int k = 0; k < kLanes; ++k)
        oneColour[k] = colourBits;
    int32_t i = first;
    if (i + kLanes > end)
        return i;
    // Each block's mitres are worked out ahead of its vertices in two stages: the offsets
    // two blocks ahead and their cut one block ahead, so that the cut's square root and
    // division start from offsets finished a block before instead of waiting at the end of
    // the offsets' own chain of divisions.
    Lanes previousSb = FirstSlopesBefore(line, i);
    Lanes offsetX, offsetY, firstLimit;
    WriterUncutMitreBlock(line, i, previousSb, firstLimit, offsetX, offsetY);
    CutMitreBlock(firstLimit, offsetX, offsetY);
    Lanes uncutX = {}, uncutY = {}, uncutLimit = {};
    if (i + 2 * kLanes <= end)
        WriterUncutMitreBlock(line, i + kLanes, previousSb, uncutLimit, uncutX, uncutY);
    for (; i + kLanes <= end; i += kLanes)
    {
        Lanes nextOffsetX = uncutX, nextOffsetY = uncutY;
        const Lanes nextLimit = uncutLimit;
        if (i + 3 * kLanes <= end)
            WriterUncutMitreBlock(line, i + 2 * kLanes, previousSb, uncutLimit, uncutX, uncutY);
        if (i + 2 * kLanes <= end)
            CutMitreBlock(nextLimit, nextOffsetX, nextOffsetY);
        // Without width factors the factor of 1 is left out: a product times 1 is itself,
        // bit for bit, as a product is never a signalling NaN.
        Lanes curveWidth = LoadLanes(input.curveWidths + i) * input.widthMultiplier;
        if constexpr (HasWidths)
            curveWidth = curveWidth * LoadLanes(input.widths + (i - input.widthShift));
        const Lanes width = InGroupOrder(curveWidth);
        Lanes groupOffsetX, groupOffsetY;
        if constexpr (kLanes == 16)
        {
            groupOffsetX = Shuffle<GroupOrderFromPairSplit>(offsetX, offsetX);
            groupOffsetY = Shuffle<GroupOrderFromPairSplit>(offsetY, offsetY);
        }
        else
        {
            groupOffsetX = InGroupOrder(offsetX);
            groupOffsetY = InGroupOrder(offsetY);
        }
        Lanes x, y, z, w;
        LoadQuadsInGroupOrder(line.points[i], x, y, z, w);
        z = z + width * input.depthBias;
        const Lanes h = width * 0.5f;
        const Lanes firstX = x + groupOffsetX * h, firstY = y + groupOffsetY * h;
        const Lanes secondX = x - groupOffsetX * h, secondY = y - groupOffsetY * h;
        // The output matrix's MultiplyPoint3, row by row.
        Lanes firstOutX, firstOutY, firstOutZ, secondOutX, secondOutY, secondOutZ;
        bool transformed = false;
        if constexpr (IdentityOutput)
        {
            // Each row of the identity sums its value times 1 with two products by +0 and a
            // +0: where the two other values are finite the products are zeros, and the sum is
            // the value itself but for a zero of either sign, which the last +0 makes +0, as the
            // value plus +0 does. A value that is not finite makes its products NaN, so a block
            // with one, which makes their sum infinite or NaN, takes the whole arithmetic (as
            // does one whose sum overflows, for nothing worse than the time).
            if (EveryLaneFinite(((firstX + firstY) + (secondX + secondY)) + z))
            {
                firstOutX = firstX + 0.0f;
                firstOutY = firstY + 0.0f;
                firstOutZ = z + 0.0f;
                secondOutX = secondX + 0.0f;
                secondOutY = secondY + 0.0f;
                secondOutZ = firstOutZ;
                transformed = true;
            }
        }
        if constexpr (IdentityOutput)
        {
            if (!transformed)
                TransformPairOutOfLine(m, firstX, firstY, secondX, secondY, z, firstOutX, firstOutY, firstOutZ, secondOutX, secondOutY, secondOutZ);
        }
        else
            TransformPair(m, firstX, firstY, secondX, secondY, z, firstOutX, firstOutY, firstOutZ, secondOutX, secondOutY, secondOutZ);
        Lanes colour = oneColour;
        if constexpr (HasColours)
            colour = InGroupOrder(LoadLanes(input.colours + i));
        const Lanes u = InGroupOrder(LoadLanes(input.us + i));
        const Lanes one = Lanes{} + 1.0f, zero = {};
        // Each point's 48 bytes as three quads: (x, y, z, colour) (u, 1, x, y) (z, colour, u, 0).
        // From lanes in group order the transposes inside groups of four give each quads[part][j]
        // the quads of points j * kLanes / 4 on, as InterleaveQuads does from point order.
        Lanes quads[3][4] = {{firstOutX, firstOutY, firstOutZ, colour}, {u, one, secondOutX, secondOutY}, {secondOutZ, colour, u, zero}};
        for (auto& part : quads)
            TransposeGroups(part[0], part[1], part[2], part[3]);
        StoreRecords<0>(out, quads);
        StoreRecords<1>(out, quads);
        StoreRecords<2>(out, quads);
        StoreRecords<3>(out, quads);
        out += size_t(kLanes) * 2 * kLineVertexSize;
        offsetX = nextOffsetX;
        offsetY = nextOffsetY;
    }
    cursor = out;
    return i;
}

// WritePlainBlocks, then the points that do not fill a last block by one more block that
// ends at `end`, over points already written, whose vertices it writes again with the same
// bytes (its mitres worked out in one stage, in the same arithmetic): every point up to
// `end` unless there are fewer than kLanes, where it writes none.
template<bool HasWidths, bool HasColours, bool IdentityOutput>
int32_t WritePlainBlocksToEnd(uint8_t*& cursor, const LinePlainPoints& plain, int32_t first, int32_t end)
{
    const int32_t i = WritePlainBlocks<HasWidths, HasColours, IdentityOutput>(cursor, plain, first, end);
    if (i == end || i == first)
        return i;
    uint8_t* back = cursor - size_t(i - (end - kLanes)) * 2 * kLineVertexSize;
    WritePlainBlocks<HasWidths, HasColours, IdentityOutput>(back, plain, end - kLanes, end);
    cursor = back;
    return end;
}

template<bool HasWidths, bool HasColours>
int32_t WritePlainBlocksToEnd(uint8_t*& cursor, const LinePlainPoints& plain, int32_t first, int32_t end)
{
    return IsIdentityPointTransform(*plain.output) ? WritePlainBlocksToEnd<HasWidths, HasColours, true>(cursor, plain, first, end)
                                                   : WritePlainBlocksToEnd<HasWidths, HasColours, false>(cursor, plain, first, end);
}

int32_t WritePlainPointsInLanes(uint8_t*& cursor, const LinePlainPoints& plain, int32_t first, int32_t end)
{
    if (plain.widths != nullptr)
        return plain.colours != nullptr ? WritePlainBlocksToEnd<true, true>(cursor, plain, first, end)
                                        : WritePlainBlocksToEnd<true, false>(cursor, plain, first, end);
    return plain.colours != nullptr ? WritePlainBlocksToEnd<false, true>(cursor, plain, first, end)
                                    : WritePlainBlocksToEnd<false, false>(cursor, plain, first, end);
}

// The places and u of points first.. in whole blocks that end by `end`, as the build
// works them out point by point; returns the first point not done.
int32_t PlacePointsInLanes(float* places, float* us, int32_t first, int32_t end, bool perSegment, bool scaled, float scale)
{
    const Mask lane = LaneIndices();
    int32_t i = first;
    for (; i + kLanes <= end; i += kLanes)
    {
        const Lanes along = perSegment ? __builtin_convertvector(lane + i, Lanes) : LoadLanes(places + i);
        const Lanes t = along / scale;
        const Lanes place = ClampLanes(t, 0.0f, 1.0f);
        const Lanes u = scaled ? t * scale : t;
        std::memcpy(places + i, &place, sizeof(place));
        std::memcpy(us + i, &u, sizeof(u));
    }
    return i;
}
