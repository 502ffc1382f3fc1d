/*
 * Builds WebM movies in memory from the inside out: the body of an element is collected in its own
 * byte vector and then put into its parent, because the size stands before the body. WriteMovie
 * derives the grey levels, has EncodeVP8 turn them into frames, and then writes header, info,
 * tracks, clusters and cues in that order. EncodeVorbis makes the private data and packets that a
 * test can place in an AudioTrack. Failures come back as empty results, not as errors.
 */
#include "Modules/Video/TestWebmWriter.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <vpx/vp8cx.h>
#include <vorbis/vorbisenc.h>
#include <vpx/vpx_encoder.h>

#include <cmath>

namespace webm_test
{
namespace
{
using WebmElementWriter::BlockBody;
using WebmElementWriter::PutBigEndian;
using WebmElementWriter::PutSize;
} // namespace

// Stays within 40 to 219. 17 and 180 share no factor, so a value returns only after 180 frames:
// index 10 gives 210 and index 11 wraps to 47.
int FrameLuma(int index)
{
    return 40 + (index * 17) % 180;
}

// Falls from 230 and stays at or above 31. Index 15 gives 35 and index 16 wraps to 222; 13 and 200
// share no factor, so a value returns only after 200 frames.
int AlphaLuma(int index)
{
    return 230 - (index * 13) % 200;
}

// The number of lumas sets the number of pictures, even for textured ones, which ignore the
// values. The result is empty when the encoder cannot be set up, and a picture that fails to
// encode is simply absent, so callers compare the counts.
std::vector<EncodedFrame> EncodeVP8(int width, int height, const std::vector<int>& lumas, int keyEvery, bool textured)
{
    std::vector<EncodedFrame> frames;
    vpx_codec_enc_cfg_t config;
    if (vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &config, 0) != VPX_CODEC_OK)
        return frames;
    config.g_w = static_cast<unsigned>(width);
    config.g_h = static_cast<unsigned>(height);
    // One tick is 1/25 second and each picture lasts one tick. This only informs the encoder's
    // rate control; the block times in the movie come from frameDurationNs.
    config.g_timebase.num = 1;
    config.g_timebase.den = 25;
    config.rc_target_bitrate = 2000;
    config.g_threads = 1;
    // Without lookahead the encoder hands out a picture's packet right after its encode call, so
    // the loop below needs no flush at the end.
    config.g_lag_in_frames = 0;
    // The encoder places no key frames by its own choice here, which leaves their spacing to the
    // flag forced below.
    config.kf_mode = VPX_KF_DISABLED;
    vpx_codec_ctx_t encoder;
    if (vpx_codec_enc_init(&encoder, vpx_codec_vp8_cx(), &config, 0) != VPX_CODEC_OK)
        return frames;
    vpx_image_t image;
    vpx_img_alloc(&image, VPX_IMG_FMT_I420, static_cast<unsigned>(width), static_cast<unsigned>(height), 1);
    for (size_t index = 0; index < lumas.size(); ++index)
    {
        // The pattern moves three columns per picture, so textured pictures differ from one
        // another and give the encoder motion to work on.
        const int shift = static_cast<int>(index) * 3;
        for (int row = 0; row < height; ++row)
        {
            // Textured luma lies between 16 and 235, since the remainder is at most 219.
            uint8_t* luma = image.planes[0] + row * image.stride[0];
            for (int x = 0; x < width; ++x)
                luma[x] = static_cast<uint8_t>(textured ? 16 + ((x + shift) * 3 + row * 2 + ((x ^ row) & 31)) % 220 : lumas[index]);
        }
        // Chroma has half the resolution, rounded up so that an odd size keeps its last row and
        // column: 15 luma rows need 8 chroma rows.
        for (int row = 0; row < (height + 1) / 2; ++row)
        {
            uint8_t* cb = image.planes[1] + row * image.stride[1];
            uint8_t* cr = image.planes[2] + row * image.stride[2];
            for (int x = 0; x < (width + 1) / 2; ++x)
            {
                // 128 is neutral chroma, which keeps the flat pictures grey.
                cb[x] = static_cast<uint8_t>(textured ? 64 + (x * 2 + shift) % 128 : 128);
                cr[x] = static_cast<uint8_t>(textured ? 64 + (row * 2 + shift) % 128 : 128);
            }
        }
        // keyEvery must not be 0, as it divides here. With 4, pictures 0, 4 and 8 are forced to be
        // key frames.
        const vpx_enc_frame_flags_t flags = index % static_cast<size_t>(keyEvery) == 0 ? VPX_EFLAG_FORCE_KF : 0;
        vpx_codec_encode(&encoder, &image, static_cast<vpx_codec_pts_t>(index), 1, flags, VPX_DL_GOOD_QUALITY);
        vpx_codec_iter_t iter = nullptr;
        while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&encoder, &iter))
        {
            if (packet->kind != VPX_CODEC_CX_FRAME_PKT)
                continue;
            // The packet's memory belongs to the encoder and is reused by later calls, so the
            // bytes are copied out.
            const uint8_t* data = static_cast<const uint8_t*>(packet->data.frame.buf);
            EncodedFrame frame;
            frame.bytes.assign(data, data + packet->data.frame.sz);
            // Taken from what the encoder produced, not from what was asked, so that the block
            // flags and cues of the movie match the real frames.
            frame.key = (packet->data.frame.flags & VPX_FRAME_IS_KEY) != 0;
            frames.push_back(std::move(frame));
        }
    }
    vpx_img_free(&image);
    vpx_codec_destroy(&encoder);
    return frames;
}

// Encodes a steady tone until enough packets exist. Zero packets yields just the headers, and
// settings the encoder refuses yield an empty stream.
VorbisStream EncodeVorbis(int channels, int sampleRate, int packets, size_t commentLength)
{
    VorbisStream stream;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, sampleRate, 0.3f) != 0)
    {
        vorbis_info_clear(&info);
        return stream;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    // A nonzero length has to be at least 2, the size of "K=" itself.
    if (commentLength != 0)
    {
        // "K=" and the padding make up the comment.
        std::string text = "K=" + std::string(commentLength - 2, 'x');
        vorbis_comment_add(&comment, text.c_str());
    }
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_packet headers[3];
    // The three headers live in memory owned by the encoder state, so they are copied into
    // codecPrivate before that state is cleared.
    vorbis_analysis_headerout(&dsp, &comment, &headers[0], &headers[1], &headers[2]);
    stream.commentHeaderSize = static_cast<size_t>(headers[1].bytes);
    // The lacing starts with the packet count minus one, so 2 stands for three headers. Only the
    // first two sizes follow; the third header takes whatever remains.
    stream.codecPrivate.push_back(2);
    for (int i = 0; i < 2; ++i)
    {
        // A size is a run of 255s closed by a smaller byte: 600 becomes 255, 255, 90, and 510
        // becomes 255, 255, 0. The closing 0 is needed, or the reader would take the next byte as
        // part of the size.
        long size = headers[i].bytes;
        for (; size >= 255; size -= 255)
            stream.codecPrivate.push_back(255);
        stream.codecPrivate.push_back(static_cast<uint8_t>(size));
    }
    for (const ogg_packet& header : headers)
        stream.codecPrivate.insert(stream.codecPrivate.end(), header.packet, header.packet + header.bytes);

    auto drain = [&] {
        // Takes every block the encoder has ready. One round of samples may complete no block or
        // several, so both loops run until nothing is left.
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1)
                stream.packets.emplace_back(packet.packet, packet.packet + packet.bytes);
        }
    };
    // Counts on across rounds, so the sine continues without a jump where one buffer ends and the
    // next begins.
    long sample = 0;
    while (static_cast<int>(stream.packets.size()) < packets)
    {
        const int count = 1024;
        float** buffer = vorbis_analysis_buffer(&dsp, count);
        // Each channel gets its own multiple of the base frequency, so channels can be told apart:
        // at 48000 Hz the first is about 382 Hz and the second about 764 Hz.
        for (int i = 0; i < count; ++i, ++sample)
            for (int channel = 0; channel < channels; ++channel)
                buffer[channel][i] = 0.5f * std::sin(static_cast<float>(sample) * 0.05f * static_cast<float>(channel + 1));
        vorbis_analysis_wrote(&dsp, count);
        drain();
    }
    // The last drain may have delivered more packets than asked for; the surplus is cut.
    stream.packets.resize(static_cast<size_t>(packets));
    // The block refers to the encoder state and the state to the info, so they are cleared in that
    // order, with the info last.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return stream;
}

size_t VorbisCommentLengthForHeaderSize(int channels, int sampleRate, size_t size)
{
    // One comment adds its 4-byte length and its text to the bare header.
    const size_t bare = EncodeVorbis(channels, sampleRate, 0).commentHeaderSize;
    // The size must exceed the bare header by at least 6 bytes, 4 for the length and 2 for "K=".
    // If the bare header had 50 bytes, a size of 300 would give 246.
    return size - bare - 4;
}

std::vector<uint8_t> WriteMovie(const Movie& movie)
{
    std::vector<int> lumas;
    std::vector<int> alphas;
    for (int i = 0; i < movie.frames; ++i)
    {
        lumas.push_back(FrameLuma(i));
        alphas.push_back(AlphaLuma(i));
    }
    // Encoded even when the movie has no video track: the frame count still paces the clusters and
    // the audio blocks.
    const std::vector<EncodedFrame> colour = EncodeVP8(movie.width, movie.height, lumas, movie.keyEvery, movie.textured);
    // The textured argument is left at its default, so alpha pictures stay flat even when the
    // colour ones carry the pattern.
    const std::vector<EncodedFrame> alpha = movie.alpha ? EncodeVP8(movie.width, movie.height, alphas, movie.keyEvery) : std::vector<EncodedFrame>();
    // An encoder that made fewer frames than asked gives no movie: the caller's checks of
    // the (empty) bytes then fail instead of the writer reading past the frames.
    if (colour.size() != static_cast<size_t>(movie.frames) || (movie.alpha && alpha.size() != colour.size()))
        return {};

    std::vector<uint8_t> out;
    std::vector<uint8_t> header;
    PutUnsigned(header, 0x4286, 1);
    PutUnsigned(header, 0x42F7, 1);
    PutUnsigned(header, 0x42F2, 4);
    PutUnsigned(header, 0x42F3, 8);
    PutString(header, 0x4282, "webm");
    PutUnsigned(header, 0x4287, 4);
    PutUnsigned(header, 0x4285, 2);
    PutElement(out, 0x1A45DFA3, header);

    std::vector<uint8_t> segment;
    std::vector<uint8_t> info;
    PutUnsigned(info, 0x2AD7B1, 1000000);
    if (movie.writeDuration)
    {
        // A duration of 0 is written as given; only a negative one is replaced by the computed
        // length. Ten frames of 40000000 ns are written as 400.0, in milliseconds.
        const double durationNs = movie.durationNs >= 0 ? movie.durationNs : double(movie.frames) * double(movie.frameDurationNs);
        PutFloat(info, 0x4489, durationNs / 1e6);
    }
    PutString(info, 0x4D80, "TestWebmWriter");
    PutElement(segment, 0x1549A966, info);

    std::vector<uint8_t> tracks;
    // Video comes first, so it has number 1 whenever it exists, which the video blocks and cues
    // below rely on. Without it the first audio track gets 1.
    uint64_t trackNumber = 1;
    if (movie.videoTrack)
    {
        std::vector<uint8_t> entry;
        PutUnsigned(entry, 0xD7, trackNumber);
        PutUnsigned(entry, 0x73C5, trackNumber);
        PutUnsigned(entry, 0x83, 1);
        // Written as the test gives it, while the frames stay VP8, so a movie can claim a codec it
        // does not hold.
        PutString(entry, 0x86, movie.codecId);
        if (movie.defaultDuration != 0)
            PutUnsigned(entry, 0x23E383, movie.defaultDuration);
        std::vector<uint8_t> video;
        PutUnsigned(video, 0xB0, movie.trackWidth != 0 ? movie.trackWidth : static_cast<uint64_t>(movie.width));
        PutUnsigned(video, 0xBA, movie.trackHeight != 0 ? movie.trackHeight : static_cast<uint64_t>(movie.height));
        if (movie.displayWidth != 0)
            PutUnsigned(video, 0x54B0, movie.displayWidth);
        if (movie.displayHeight != 0)
            PutUnsigned(video, 0x54BA, movie.displayHeight);
        if (movie.frameRate != 0.0)
            PutFloat(video, 0x2383E3, movie.frameRate);
        if (movie.alpha)
            PutUnsigned(video, 0x53C0, 1);
        PutElement(entry, 0xE0, video);
        PutElement(tracks, 0xAE, entry);
        ++trackNumber;
    }
    const uint64_t firstAudioTrack = trackNumber;
    for (const AudioTrack& track : movie.audio)
    {
        std::vector<uint8_t> entry;
        PutUnsigned(entry, 0xD7, trackNumber);
        PutUnsigned(entry, 0x73C5, trackNumber);
        PutUnsigned(entry, 0x83, 2);
        PutString(entry, 0x86, track.codecId);
        PutString(entry, 0x22B59C, track.language);
        if (!track.codecPrivate.empty())
            PutElement(entry, 0x63A2, track.codecPrivate);
        std::vector<uint8_t> audio;
        PutFloat(audio, 0xB5, track.sampleRate);
        PutUnsigned(audio, 0x9F, track.channels);
        PutElement(entry, 0xE1, audio);
        PutElement(tracks, 0xAE, entry);
        ++trackNumber;
    }
    PutElement(segment, 0x1654AE6B, tracks);

    std::vector<std::pair<int64_t, uint64_t>> cuePoints; // (time in ms, cluster position)
    // framesPerCluster must be positive for the loop to advance. Ten frames with 4 per cluster
    // make clusters of 4, 4 and 2.
    for (int first = 0; first < movie.frames; first += movie.framesPerCluster)
    {
        const int64_t clusterTimeMs = int64_t(first) * movie.frameDurationNs / 1000000;
        std::vector<uint8_t> cluster;
        PutUnsigned(cluster, 0xE7, static_cast<uint64_t>(clusterTimeMs));
        for (int index = first; index < movie.frames && index < first + movie.framesPerCluster; ++index)
        {
            // Block times are relative to their cluster and have 16 bits, so a cluster must span
            // less than 32768 ms. At 40 ms per frame, frame 6 in the cluster starting at frame 4
            // gets 240 - 160 = 80.
            const int16_t timecode = static_cast<int16_t>(int64_t(index) * movie.frameDurationNs / 1000000 - clusterTimeMs);
            if (movie.videoTrack)
            {
                const EncodedFrame& frame = colour[static_cast<size_t>(index)];
                // One cue per key frame, so two key frames in one cluster give two cues with the
                // same position and different times.
                if (frame.key)
                    cuePoints.push_back({clusterTimeMs + timecode, segment.size()});
                if (movie.alpha)
                {
                    // A simple block cannot carry additions, so a frame with alpha goes into a
                    // group: the colour block first, then the alpha frame as its addition.
                    std::vector<uint8_t> group;
                    PutElement(group, 0xA1, BlockBody(1, timecode, 0, frame.bytes));
                    std::vector<uint8_t> more;
                    PutUnsigned(more, 0xEE, 1);
                    PutElement(more, 0xA5, alpha[static_cast<size_t>(index)].bytes);
                    std::vector<uint8_t> additions;
                    PutElement(additions, 0xA6, more);
                    PutElement(group, 0x75A1, additions);
                    PutElement(cluster, 0xA0, group);
                }
                else
                    PutElement(cluster, 0xA3, BlockBody(1, timecode, frame.key ? 0x80 : 0x00, frame.bytes));
            }
            // Audio block n shares the time of video frame n. A track with fewer blocks ends
            // early, and blocks past the last video frame are not written.
            for (size_t track = 0; track < movie.audio.size(); ++track)
            {
                const AudioTrack& audio = movie.audio[track];
                if (static_cast<size_t>(index) < audio.blocks.size())
                    PutElement(cluster, 0xA3, BlockBody(firstAudioTrack + track, timecode, 0x80, audio.blocks[static_cast<size_t>(index)]));
            }
        }
        // Cue positions count from the start of the segment's body, where this cluster
        // is about to start.
        PutElement(segment, 0x1F43B675, cluster);
    }
    // Comes after the clusters because their positions are known only once they have been
    // appended.
    if (movie.cues && movie.videoTrack)
    {
        std::vector<uint8_t> cues;
        for (const auto& cue : cuePoints)
        {
            std::vector<uint8_t> point;
            PutUnsigned(point, 0xB3, static_cast<uint64_t>(cue.first));
            std::vector<uint8_t> positions;
            PutUnsigned(positions, 0xF7, 1);
            PutUnsigned(positions, 0xF1, cue.second);
            PutElement(point, 0xB7, positions);
            PutElement(cues, 0xBB, point);
        }
        PutElement(segment, 0x1C53BB6B, cues);
    }
    PutElement(out, 0x18538067, segment);
    return out;
}

std::string WriteBytesFile(const std::vector<uint8_t>& bytes, const std::string& name)
{
    // The system's temporary folder (TMPDIR when set); an empty path when none can be found
    // or the file cannot be written, which the caller's open then refuses.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error)
        return {};
    // Named after the process too: test programs of several builds run at once and would
    // otherwise write and read one another's movies.
    const std::string path = (folder / ("nuvro-" + std::to_string(getpid()) + "-" + name)).string();
    std::ofstream file(path, std::ios::binary);
    if (!file)
        return {};
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the check after it also sees a write that fails only
    // at this point, for example on a full disk.
    file.close();
    return file ? path : std::string();
}

std::string WriteMovieFile(const Movie& movie, const std::string& name)
{
    // When encoding fails the bytes are empty, but a file is still made and its path returned; the
    // failure then shows when the movie is opened or parsed.
    return WriteBytesFile(WriteMovie(movie), name);
}
} // namespace webm_test
