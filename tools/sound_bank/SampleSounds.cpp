#include "SampleSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/sound/SoundBank.h"

namespace {

constexpr uint32_t kRate = 22050;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Signal = std::vector<double>;

// Levels of the battle's sounds, which all play at the same volumes in the
// game: the beds (engines, motors, the ambient loops) sit low, the weapons
// are driven into a soft limit at full scale (see Punch).
constexpr double kBedGain = 0.35;
constexpr double kAmbientGain = 0.3;
constexpr double kGunDrive = 5.0;
constexpr double kBlastDrive = 3.0;
// A burst overlaps itself (a new one every tenth of a second): it is heard
// over the beds, below the cannon.
constexpr double kBurstGain = 0.75;

// xorshift32: the same values on every machine.
class NoiseSource {
public:
    explicit NoiseSource(uint32_t seed) : state_(seed ? seed : 1) {}
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return double(state_ >> 8) / double(1 << 23) - 1.0;  // -1 .. 1
    }

private:
    uint32_t state_;
};

size_t Frames(double seconds) { return static_cast<size_t>(seconds * kRate); }

// A 3 ms attack, then an exponential fall with the given time constant.
double Envelope(size_t frame, double decay_seconds) {
    double t = double(frame) / kRate;
    double attack = std::min(1.0, t / 0.003);
    return attack * std::exp(-t / decay_seconds);
}

// Noise through a one-pole low-pass (smoothing 0 = raw, near 1 = dull),
// with a sine mixed in, under the envelope.
Signal Burst(double seconds, uint32_t seed, double decay, double smoothing, double tone_hz, double tone_mix) {
    NoiseSource noise(seed);
    Signal out(Frames(seconds));
    double filtered = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        filtered = smoothing * filtered + (1.0 - smoothing) * noise.Next();
        double tone = std::sin(kTwoPi * tone_hz * double(i) / kRate);
        out[i] = Envelope(i, decay) * ((1.0 - tone_mix) * filtered / (1.0 - smoothing * 0.9) + tone_mix * tone);
    }
    return out;
}

// A sine that glides from f0 to f1.
Signal Chirp(double seconds, double f0, double f1, double decay) {
    Signal out(Frames(seconds));
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / double(out.size());
        phase += kTwoPi * (f0 + (f1 - f0) * t) / kRate;
        out[i] = Envelope(i, decay) * std::sin(phase);
    }
    return out;
}

// A square pulse train of `count` pulses.
Signal Pulses(int count, double pulse_seconds, double gap_seconds, double hz, uint32_t seed) {
    Signal out;
    NoiseSource noise(seed);
    for (int p = 0; p < count; ++p) {
        for (size_t i = 0; i < Frames(pulse_seconds); ++i) {
            double square = std::fmod(double(i) * hz / kRate, 1.0) < 0.5 ? 1.0 : -1.0;
            out.push_back(Envelope(i, pulse_seconds / 3) * (0.6 * square + 0.4 * noise.Next()));
        }
        out.insert(out.end(), Frames(gap_seconds), 0.0);
    }
    return out;
}

Signal Concatenate(Signal a, const Signal& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One period of a looping bed: harmonics of the period's own frequency with
// fixed phases, plus noise smoothed around the period so that it joins up.
Signal LoopPeriod(size_t period, uint32_t seed, int harmonics, double noise_mix, double smoothing) {
    NoiseSource noise(seed);
    Signal raw(period);
    for (double& value : raw) value = noise.Next();
    Signal smooth(period, 0.0);
    double filtered = 0.0;
    for (int pass = 0; pass < 4; ++pass) {  // settle the filter around the ring
        for (size_t i = 0; i < period; ++i) {
            filtered = smoothing * filtered + (1.0 - smoothing) * raw[i];
            smooth[i] = filtered;
        }
    }
    double peak = 1e-9;
    for (double value : smooth) peak = std::max(peak, std::abs(value));
    Signal out(period);
    for (size_t i = 0; i < period; ++i) {
        double tone = 0.0;
        for (int h = 1; h <= harmonics; ++h) {
            tone += std::sin(kTwoPi * h * double(i) / double(period) + 0.7 * h) / h;
        }
        out[i] = (1.0 - noise_mix) * tone / 1.5 + noise_mix * smooth[i] / peak;
    }
    return out;
}

Signal Tile(const Signal& period, size_t frames) {
    Signal out(frames);
    for (size_t i = 0; i < frames; ++i) out[i] = period[i % period.size()];
    return out;
}

// Whole periods only, so that a loop over the whole sample joins up.
Signal Repeat(const Signal& period, size_t count) { return Tile(period, period.size() * count); }

int16_t ToInt16(double value, double gain) {
    return static_cast<int16_t>(std::lround(std::clamp(value * gain, -1.0, 1.0) * 32767.0));
}

SoundBankSample To8(const Signal& signal, double gain = 0.9) {
    std::vector<int8_t> values;
    for (double value : signal) values.push_back(static_cast<int8_t>(ToInt16(value, gain) >> 8));
    return Sample8(values, kRate);
}

SoundBankSample To16(const Signal& signal, double gain = 0.9) {
    std::vector<int16_t> values;
    for (double value : signal) values.push_back(ToInt16(value, gain));
    return Sample16(values, kRate);
}

// Loops over the whole sample, with even loop points.
SoundBankSample Looped(SoundBankSample sample) {
    sample.flags |= kSampleLoopForward | kSampleEvenLoop;
    sample.loop_start = 0;
    sample.loop_length = static_cast<uint32_t>(sample.data.size()) & ~1u;
    return sample;
}

// An engine loop that the battle program cuts with loop fractions: the
// length is chosen so that the loop those fractions give holds whole periods.
SoundBankSample EngineLoop(size_t period, bool sixteen, uint32_t seed, float start_fraction, float length_fraction) {
    Signal one = LoopPeriod(period, seed, 6, 0.35, 0.8);
    uint32_t bytes_per_sample = sixteen ? 2 : 1;
    for (size_t frames = 6000;; ++frames) {
        SoundBankSample sample = sixteen ? To16(Tile(one, frames), kBedGain) : To8(Tile(one, frames), kBedGain);
        sample.flags |= kSampleLoopForward | kSampleEvenLoop;
        std::unique_ptr<SoundBank> bank = SoundBank::FromBytes(WriteSoundBank({sample}).bytes);
        bank->SetSampleLoop(0, kSampleLoopForward, start_fraction, length_fraction);
        SampleHeader header;
        const uint8_t* data;
        bank->FindSample(0, &header, &data);
        uint32_t loop_frames = header.loop_length / bytes_per_sample;
        if (header.loop_start > 0 && loop_frames % period == 0) {
            sample.loop_start = header.loop_start;
            sample.loop_length = header.loop_length;
            return sample;
        }
    }
}

// A weapon's report: the signal brought to full scale, then driven into a
// soft limit, so that its body holds nearly full level for as long as its
// envelope lasts. The gun, the impacts and the explosions must stand out of
// the music and the engines, which play at the same volumes.
Signal Punch(Signal signal, double drive) {
    double peak = 1e-9;
    for (double value : signal) peak = std::max(peak, std::abs(value));
    for (double& value : signal) value = std::tanh(drive * value / peak) / std::tanh(drive);
    return signal;
}

Signal Explosion(double seconds, uint32_t seed) {
    Signal boom = Burst(seconds, seed, seconds / 3, 0.92, 45.0, 0.35);
    Signal crack = Burst(seconds, seed + 1, 0.05, 0.3, 0.0, 0.0);
    for (size_t i = 0; i < boom.size(); ++i) boom[i] += 0.5 * crack[i];
    return boom;
}

Signal Clang(double seconds, double hz) {
    Signal a = Chirp(seconds, hz, hz * 0.98, seconds / 4);
    Signal b = Chirp(seconds, hz * 1.51, hz * 1.5, seconds / 6);
    Signal hit = Burst(seconds, 77, 0.02, 0.2, 0.0, 0.0);
    for (size_t i = 0; i < a.size(); ++i) a[i] = 0.5 * a[i] + 0.3 * b[i] + 0.4 * hit[i];
    return a;
}

Signal Notes(const std::vector<double>& hz, double note_seconds) {
    Signal out;
    for (double f : hz) out = Concatenate(out, Chirp(note_seconds, f, f, note_seconds / 2));
    return out;
}

}  // namespace

std::vector<SoundBankSample> BattleSounds() {
    std::vector<SoundBankSample> bank(70);
    // The free numbers hold spare explosions and impacts for the definition
    // files; the named ones are set below.
    for (size_t i = 0; i < bank.size(); ++i) {
        uint32_t seed = 1000 + static_cast<uint32_t>(i);
        bank[i] = i % 2 ? To8(Punch(Explosion(0.5 + 0.05 * double(i % 5), seed), kBlastDrive), 1.0)
                        : To16(Punch(Burst(0.25, seed, 0.06, 0.5, 300.0 + 20.0 * double(i), 0.3), kBlastDrive), 1.0);
    }
    bank[0] = To16(Burst(1.2, 11, 0.5, 0.6, 0.0, 0.0), 0.7);  // a building catches fire
    bank[1] = To8(Burst(1.0, 12, 0.4, 0.5, 90.0, 0.2), 0.7);
    bank[2] = To8(Burst(0.3, 13, 0.08, 0.85, 60.0, 0.5));
    bank[3] = To16(Punch(Explosion(1.0, 14), kBlastDrive), 1.0);  // artillery
    bank[4] = To16(Punch(Explosion(0.7, 15), kGunDrive), 1.0);  // cannon
    bank[5] = To16(Punch(Pulses(5, 0.045, 0.03, 180.0, 16), kBlastDrive), kBurstGain);  // machine gun
    bank[6] = To8(Punch(Clang(0.5, 820.0), kBlastDrive), 1.0);  // AP / HVAP on the ground
    bank[7] = To16(Punch(Explosion(0.8, 17), kBlastDrive), 1.0);  // HE
    bank[8] = To8(Punch(Burst(0.5, 18, 0.12, 0.8, 70.0, 0.4), kBlastDrive), 1.0);  // PH
    bank[9] = To8(Chirp(0.3, 420.0, 200.0, 0.12));  // soldier hit
    bank[10] = To8(Chirp(0.35, 360.0, 160.0, 0.15));
    // A bazooka's shot: the rocket's whoosh, then the thump of its launch.
    bank[11] = To16(Concatenate(Burst(0.18, 28, 0.1, 0.2, 0.0, 0.0), Explosion(0.35, 29)), 0.8);
    bank[12] = To8(Punch(Burst(0.12, 19, 0.02, 0.3, 0.0, 0.0), kBlastDrive), 1.0);  // machine gun on the ground
    bank[13] = Looped(To16(Repeat(LoopPeriod(441, 20, 3, 0.8, 0.9), 50), kBedGain));
    bank[15] = To16(Chirp(0.8, 90.0, 30.0, 0.3));  // tracked engine stops
    bank[16] = Looped(To8(Repeat(LoopPeriod(350, 21, 4, 0.6, 0.85), 60), kBedGain));
    bank[19] = Looped(To8(Repeat(LoopPeriod(147, 22, 8, 0.15, 0.5), 40), kBedGain));  // turret motor
    // The ambient loops: wind, crickets, rain, birds, gulls.
    bank[20] = Looped(To16(Repeat(LoopPeriod(2205, 23, 1, 0.95, 0.95), 10), kAmbientGain));
    Signal cricket = Concatenate(Pulses(3, 0.02, 0.03, 4200.0, 24), Signal(Frames(0.35), 0.0));
    bank[21] = Looped(To8(Repeat(cricket, 4), kAmbientGain));
    bank[22] = Looped(To8(Repeat(LoopPeriod(2205, 25, 1, 1.0, 0.2), 10), kAmbientGain));  // rain
    Signal bird = Concatenate(Chirp(0.15, 2500.0, 3800.0, 0.08), Signal(Frames(0.6), 0.0));
    bank[23] = Looped(To16(Repeat(bird, 3), kAmbientGain));
    Signal gull = Concatenate(Chirp(0.4, 1200.0, 700.0, 0.2), Signal(Frames(0.8), 0.0));
    bank[24] = Looped(To16(Repeat(gull, 2), kAmbientGain));
    bank[25] = Looped(To8(Repeat(LoopPeriod(300, 26, 5, 0.5, 0.8), 70), kBedGain));
    bank[27] = To8(Chirp(0.6, 120.0, 40.0, 0.25));  // other engine stops
    bank[31] = To16(Punch(Explosion(1.1, 27), kBlastDrive), 1.0);  // mine
    bank[49] = To8(Notes({880.0, 660.0, 880.0}, 0.12));  // air strike called
    for (int i = 50; i <= 56; ++i) {  // distant battle
        bank[i] = To8(Burst(1.5, 30 + i, 0.6, 0.97, 35.0 + i, 0.3), kAmbientGain);
    }
    bank[57] = To8(Pulses(1, 0.03, 0.0, 2000.0, 40));  // shell change
    bank[58] = To8(Pulses(1, 0.02, 0.0, 3000.0, 41));  // empty gun
    bank[59] = To8(Clang(0.25, 400.0));  // turret stops
    bank[61] = EngineLoop(100, false, 61, 0.25891f, 0.74109f);  // engines of other vehicles
    bank[62] = EngineLoop(120, true, 62, 0.4336f, 0.5664f);  // tracked engines
    bank[63] = EngineLoop(80, false, 63, 0.75266f, 0.24734f);  // types 8, 9, 24 and 25
    bank[68] = To16(Notes({523.0, 659.0, 784.0}, 0.08));  // pick-up
    bank[69] = To16(Notes({392.0, 523.0, 659.0, 784.0}, 0.15));  // objective group done
    return bank;
}

std::vector<SoundBankSample> MenuSounds() {
    return {
        To8(Pulses(1, 0.025, 0.0, 1500.0, 50)),      // page button and arrows
        To8(Chirp(0.05, 1000.0, 1000.0, 0.02)),      // unused
        To16(Notes({660.0, 990.0}, 0.06)),           // main-menu button
        To8(Chirp(0.03, 2400.0, 2600.0, 0.01), 0.5),  // hover
    };
}

bool WriteSampleSoundBanks(const std::string& game_folder) {
    return WriteBytesToFile(game_folder + "/" + kBattleBankPath, WriteSoundBank(BattleSounds()).bytes) &&
           WriteBytesToFile(game_folder + "/" + kMenuBankPath, WriteSoundBank(MenuSounds()).bytes);
}
