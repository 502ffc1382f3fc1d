// The line builder's lane kernels, included once per lane form inside a namespace that
// defines `Lanes` (a vector of kLanes floats) and `SquareRoot` (correctly rounded in each
// lane), each copy compiled for its own target. Each lane runs the scalar arithmetic of one
// point in the same operations and order, so every form gives the same bits.

using Mask = decltype(Lanes{} < Lanes{});
constexpr int kLanes = int(sizeof(Lanes) / sizeof(float));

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

template<typename Pattern, int... I>
[[gnu::always_inline]] inline Lanes ShuffleWith(Lanes a, Lanes b, std::integer_sequence<int, I...>)
{
    return __builtin_shufflevector(a, b, Pattern::Index(I)...);
}

template<typename Pattern>
[[gnu::always_inline]] inline Lanes Shuffle(Lanes a, Lanes b)
{
    return ShuffleWith<Pattern>(a, b, std::make_integer_sequence<int, kLanes>());
}

[[gnu::always_inline]] inline Lanes LoadLanes(const void* from)
{
    Lanes lanes;
    std::memcpy(&lanes, from, sizeof(lanes));
    return lanes;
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
    const Lanes abLo = Shuffle<Zip32Lo>(a, b), abHi = Shuffle<Zip32Hi>(a, b);
    const Lanes cdLo = Shuffle<Zip32Lo>(c, d), cdHi = Shuffle<Zip32Hi>(c, d);
    quads[0] = Shuffle<Zip64Lo>(abLo, cdLo);
    quads[1] = Shuffle<Zip64Hi>(abLo, cdLo);
    quads[2] = Shuffle<Zip64Lo>(abHi, cdHi);
    quads[3] = Shuffle<Zip64Hi>(abHi, cdHi);
}

[[gnu::always_inline]] inline Lanes MaxLanes(Lanes x, Lanes bound)
{
    return x > bound ? x : bound;
}

// A point's bend of one normal (x, y) towards the mean, kept where the bent vector is too
// short to normalise.
[[gnu::always_inline]] inline void BendTowardsMean(Lanes meanX, Lanes meanY, Lanes s, Lanes& x, Lanes& y)
{
    const Lanes bentX = meanX + (x - meanX) * s;
    const Lanes bentY = meanY + (y - meanY) * s;
    const Lanes bentSquared = bentX * bentX + bentY * bentY;
    const Lanes inverse = 1.0f / SquareRoot(bentSquared);
    const Mask normalised = bentSquared > 1e-30f;
    x = normalised ? bentX * inverse : x;
    y = normalised ? bentY * inverse : y;
}

void BendSectionsInLanes(LinePoints& line, const int32_t* starts, float widthMultiplier, float firstLength)
{
    Lanes previousX, previousY;
    int32_t longest = 0;
    for (int k = 0; k < kLanes; ++k)
    {
        previousX[k] = line.normals[starts[k] - 1][0];
        previousY[k] = line.normals[starts[k] - 1][1];
        longest = std::max(longest, starts[k + 1] - starts[k]);
    }
    const float limit = 2.0f * widthMultiplier;
    const Lanes zero = {};
    // A lane past the end of its section bends zeros here, which stay zero.
    float idle[kLanes][4] = {};
    for (int32_t step = 0; step < longest; ++step)
    {
        // Each lane's normals i - 1 and i, which lie side by side.
        float* pairs[kLanes];
        Lanes normalX, normalY, length, ratio;
        for (int k = 0; k < kLanes; ++k)
        {
            const int32_t i = starts[k] + step;
            const bool active = i < starts[k + 1];
            const int32_t measured = active ? i : 0;
            pairs[k] = active ? line.normals[i - 1] : idle[k];
            normalX[k] = pairs[k][2];
            normalY[k] = pairs[k][3];
            length[k] = active ? line.segmentLengths[measured] : 0.0f;
            ratio[k] = line.widthRatios[measured];
        }
        if (step == 0 && line.loop)
            length[0] = firstLength;
        const Mask bends = length < limit;
        const Lanes meanX = (previousX + normalX) * 0.5f;
        const Lanes meanY = (previousY + normalY) * 0.5f;
        const Lanes s = 2.0f * MaxLanes(ratio - 0.5f, zero);
        Lanes bentPreviousX = previousX, bentPreviousY = previousY;
        Lanes bentX = normalX, bentY = normalY;
        BendTowardsMean(meanX, meanY, s, bentPreviousX, bentPreviousY);
        BendTowardsMean(meanX, meanY, s, bentX, bentY);
        // A point that does not bend writes back the normals it read: the carried normal
        // is always the one stored before it.
        previousX = bends ? bentPreviousX : previousX;
        previousY = bends ? bentPreviousY : previousY;
        normalX = bends ? bentX : normalX;
        normalY = bends ? bentY : normalY;
        // In lane order, so that a section's first write to the normal before it comes
        // after the section before it writes that normal back unchanged.
        for (int k = 0; k < kLanes; ++k)
        {
            pairs[k][0] = previousX[k];
            pairs[k][1] = previousY[k];
            pairs[k][2] = normalX[k];
            pairs[k][3] = normalY[k];
        }
        previousX = normalX;
        previousY = normalY;
    }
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

template<int J>
[[gnu::always_inline]] inline void StoreRecords(uint8_t* out, const Lanes quads[3][4])
{
    const Lanes parts[3] = {quads[0][J], quads[1][J], quads[2][J]};
    uint8_t* to = out + size_t(J) * 3 * sizeof(Lanes);
    StoreRecord<0>(to, parts);
    StoreRecord<1>(to, parts);
    StoreRecord<2>(to, parts);
}

// Plain vertices of interior points without rounded corners, kLanes points at a time from
// `first` for as many whole blocks as end allows; returns the first point not written.
// The vertices are transformed and interleaved in lanes and stored once in their layout.
int32_t WritePlainPointsInLanes(uint8_t*& cursor, const LinePlainPoints& input, int32_t first, int32_t end)
{
    const LinePoints& line = *input.line;
    const float* m = input.output->m_Data;
    uint8_t* out = cursor;
    int32_t i = first;
    for (; i + kLanes <= end; i += kLanes)
    {
        const Lanes factor = input.widths != nullptr ? LoadLanes(input.widths + (i - input.widthShift)) : Lanes{} + 1.0f;
        const Lanes width = LoadLanes(input.curveWidths + i) * input.widthMultiplier * factor;
        Lanes x, y, z, w;
        LoadQuads(line.points[i], x, y, z, w);
        z = z + width * input.depthBias;
        const Lanes h = width * 0.5f;
        const Lanes offsets0 = LoadLanes(line.cornerOffsets[i - 1]), offsets1 = LoadLanes(line.cornerOffsets[i - 1] + kLanes);
        const Lanes offsetX = Shuffle<Even32>(offsets0, offsets1), offsetY = Shuffle<Odd32>(offsets0, offsets1);
        const Lanes firstX = x + offsetX * h, firstY = y + offsetY * h;
        const Lanes secondX = x - offsetX * h, secondY = y - offsetY * h;
        // The output matrix's MultiplyPoint3, row by row.
        const Lanes firstOutX = firstX * m[0] + firstY * m[4] + z * m[8] + m[12];
        const Lanes firstOutY = firstX * m[1] + firstY * m[5] + z * m[9] + m[13];
        const Lanes firstOutZ = firstX * m[2] + firstY * m[6] + z * m[10] + m[14];
        const Lanes secondOutX = secondX * m[0] + secondY * m[4] + z * m[8] + m[12];
        const Lanes secondOutY = secondX * m[1] + secondY * m[5] + z * m[9] + m[13];
        const Lanes secondOutZ = secondX * m[2] + secondY * m[6] + z * m[10] + m[14];
        const Lanes colour = LoadLanes(input.colours + i);
        const Lanes u = LoadLanes(input.us + i);
        const Lanes one = Lanes{} + 1.0f, zero = {};
        // Each point's 48 bytes as three quads: (x, y, z, colour) (u, 1, x, y) (z, colour, u, 0).
        Lanes quads[3][4];
        InterleaveQuads(firstOutX, firstOutY, firstOutZ, colour, quads[0]);
        InterleaveQuads(u, one, secondOutX, secondOutY, quads[1]);
        InterleaveQuads(secondOutZ, colour, u, zero, quads[2]);
        StoreRecords<0>(out, quads);
        StoreRecords<1>(out, quads);
        StoreRecords<2>(out, quads);
        StoreRecords<3>(out, quads);
        out += size_t(kLanes) * 2 * kLineVertexSize;
    }
    cursor = out;
    return i;
}
