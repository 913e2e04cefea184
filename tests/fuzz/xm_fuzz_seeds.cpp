// xm_fuzz_seeds FOLDER: writes the seed inputs of fuzz_xm: the sample data's
// three modules, a small module of every part in each packing and output
// kind, and hostile forms of it: raw counts, sizes, loops and envelope
// points, and a file cut short.
#include <cstdio>
#include <string>
#include <vector>

#include "SampleMusic.h"
#include "SoundBankWriter.h"
#include "XmWriter.h"
#include "fuzz_files.h"

namespace {

// The values are a ramp that starts again after 32 frames. In the 8-bit form it climbs in steps of
// 6 from -90 to 96, which fits a signed byte.
XmSample Tone(int frames, bool sixteen, uint8_t loop) {
    XmSample sample;
    sample.sixteen = sixteen;
    for (int i = 0; i < frames; ++i) sample.values.push_back(static_cast<int16_t>((i % 32) * (sixteen ? 1500 : 6) - 90));
    sample.loop = loop;
    // The loop spans the whole sample. Its length comes from Bytes(), so it is taken after the
    // width and the values are set.
    if (loop) sample.loop_length = sample.Bytes();
    return sample;
}

// The module mixes ordinary parts with awkward ones. Its last order is 5 although there are only
// two patterns, 0 and 1, and an instrument without samples sits between two that have them.
XmModule Small() {
    XmModule module;
    module.channels = 3;
    module.orders = {0, 1, 0, 5};
    XmPattern first(8, 3), second(4, 3);
    first.At(0, 0) = XmCell{49, 1, 0x40, 0x04, 0x42};
    first.At(1, 1) = XmCell{61, 2, {}, 0x0E, 0x93};
    first.At(2, 2) = XmCell{97, {}, {}, 0x11, 0x0F};
    first.At(3, 0) = XmCell{{}, {}, 0xF3, 0x03, 0x10};
    first.At(4, 1) = XmCell{{}, {}, {}, 0x0F, 150};
    first.At(7, 2) = XmCell{{}, {}, {}, 0x0E, 0x62};
    second.At(0, 0) = XmCell{30, 3, 0x65, 0x1B, 0x21};
    second.At(3, 1) = XmCell{{}, {}, {}, 0x0B, 2};
    module.patterns = {first, second};
    XmInstrument a;
    a.samples = {Tone(400, false, 1), Tone(300, true, 2)};
    // Each entry of the map picks the second sample, the 16-bit one of 300 frames; the first is
    // written to the file but no entry points to it.
    a.sample_map.fill(1);
    a.volume_envelope = XmEnvelope{{{0, 0}, {4, 64}, {10, 20}, {30, 0}}, 1, 2, 3, 7};
    a.panning_envelope = XmEnvelope{{{0, 10}, {20, 60}}, 0, 0, 1, 5};
    a.vibrato_depth = 4;
    a.vibrato_rate = 20;
    a.vibrato_sweep = 8;
    a.fade_out = 500;
    XmInstrument empty;
    XmInstrument b;
    b.samples = {Tone(200, true, 0)};
    module.instruments = {a, empty, b};
    return module;
}

std::vector<std::vector<uint8_t>> Seeds() {
    std::vector<std::vector<uint8_t>> seeds = {WriteXm(BattleMusic()).bytes, WriteXm(IntroMusic()).bytes,
                                               WriteXm(MenuMusic()).bytes};
    // Each packing gives two seeds of the same module, without and with the extra byte at the end,
    // so six in all.
    for (XmPacking packing : {XmPacking::MaskOnly, XmPacking::BareWhereFull, XmPacking::Mixed}) {
        std::vector<uint8_t> bytes = WriteXm(Small(), packing).bytes;
        seeds.push_back(bytes);
        bytes.push_back(1);  // the other output kind
        seeds.push_back(bytes);
    }
    XmImage image = WriteXm(Small());
    // The image's offsets hold for this copy because the writes below change bytes in place and
    // never move any. All the damage goes into this one seed.
    std::vector<uint8_t> hostile = image.bytes;
    PutU16(hostile, kXmBpmOffset, 0);
    PutU16(hostile, kXmSpeedOffset, 0);
    PutU32(hostile, image.sample_header_offsets[0][0] + 4, 0xFFFFFFF0);  // a loop past the sample
    hostile[image.instrument_offsets[0] + 225] = 200;                    // envelope points
    hostile[image.instrument_offsets[0] + 227] = 250;
    hostile[image.pattern_data_offsets[0] + 1] = 0;  // cell bytes that mean nothing
    seeds.push_back(hostile);
    // Starts again from the undamaged image, so that only the two counts are wrong: 127 channels
    // over patterns made for 3, and a song length of 256 over 4 orders.
    std::vector<uint8_t> counts = image.bytes;
    PutU16(counts, kXmChannelsOffset, 127);
    PutU16(counts, kXmSongLengthOffset, 256);
    seeds.push_back(counts);
    std::vector<uint8_t> cut = image.bytes;
    // Multiplying before dividing keeps the cut at two thirds: 100 bytes become 66, where dividing
    // first would leave 100 / 3 * 2, or 66, but 101 would drop from 67 to 66.
    cut.resize(cut.size() * 2 / 3);
    seeds.push_back(cut);
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    return fuzz_files::WriteSeeds(argv[1], "xm-", Seeds()) ? 0 : 1;
}
