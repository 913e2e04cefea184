// The particle emitter: its start, emission, particles, degenerate values
// and billboards; the secondaries that trail its particles; the emitter
// chain of an owner.
#include <limits>

#include "battle/simulation/effects/SpawnEffects.h"
#include "effects_test_support.h"

namespace effects_tests {
namespace {

using ParticleEmitterTest = EffectsTest;

// 400 is the highest value kept, and 401 falls to 399, not to 400. The start succeeds either way:
// the value is corrected, not refused.
TEST_F(ParticleEmitterTest, MaxParticlesAboveThePoolBecomes399) {
    ASSERT_EQ(LoadSystemsText("clase P400{Max_particles=400;} clase P401{Max_particles=401;}"), 0);
    int32_t result = 1;
    EXPECT_EQ(StartEmitter("P400", {}, {0, 1, 0}, &result)->values.maxParticles, 400);
    EXPECT_EQ(result, EmitterStarted);
    EXPECT_EQ(StartEmitter("P401", {}, {0, 1, 0}, &result)->values.maxParticles, 399);
    EXPECT_EQ(result, EmitterStarted);
}

TEST_F(ParticleEmitterTest, ABadValueFailsTheStartAndNothingIsEmitted) {
    struct Case {
        const char* name;
        int32_t result;
    };
    // A density of 1000 would emit at once in all four systems, so an empty emitter afterwards
    // shows that the failed check kept emission from happening.
    ASSERT_EQ(LoadSystemsText("clase NegMax{Max_particles=-1;Density=1000;}"
                              "clase NegLife{Life_Initial=-5;Life_variation=0;Density=1000;}"
                              "clase BigVariation{Life_Initial=100;Life_variation=200;Density=1000;}"
                              "clase BadLoop{loop=2;Density=1000;}"),
              0);
    for (const Case& c : {Case{"NegMax", EmitterNegativeMaxParticles}, Case{"NegLife", EmitterNegativeLife},
                          Case{"BigVariation", EmitterVariationAboveLife}, Case{"BadLoop", EmitterBadLoop}}) {
        int32_t result = 0;
        auto emitter = StartEmitter(c.name, {}, {0, 1, 0}, &result);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(emitter->liveCount, 0) << c.name;
        // It leaves the list at its first update.
        EXPECT_EQ(emitter->Update(), 0) << c.name;
        // A second update gives 0 again: a failed start is not made good later.
        EXPECT_EQ(emitter->Update(), 0) << c.name;
    }
}

TEST_F(ParticleEmitterTest, DensityZeroNeverEmitsAndLeavesAfterItsFirstUpdate) {
    ASSERT_EQ(LoadSystemsText("clase D0{Density=0;} clase Dneg{Density=-3;}"), 0);
    for (const char* name : {"D0", "Dneg"}) {
        // Spawned, not just started, so that the emitter stands in the active list and its removal
        // can be counted.
        ParticleEmitter* emitter = SpawnEffect(name, kNoEffectIndex, {0, 0, 500}, {0, 1, 0}, nullptr, nullptr, -1);
        EXPECT_EQ(emitter->liveCount, 0);
        // At density 0 the time between two particles has no finite value, and nothing of that may
        // reach the accumulator.
        EXPECT_TRUE(std::isfinite(emitter->emissionAccumulator));
        ASSERT_EQ(TheActiveEffects.count, 1u);
        UpdateActiveEffects(0);
        EXPECT_EQ(TheActiveEffects.count, 0u) << name;
    }
}

// 50 per second is one particle per 20 ms. With two from the start, update n returns 2 + n, so 12
// after the tenth. The life of 10 seconds keeps deaths out of the count.
TEST_F(ParticleEmitterTest, Density50EmitsOneParticlePerFrameOf20Ms) {
    ASSERT_EQ(LoadSystemsText("clase D50{Density=50;Life_Initial=10000;Life_variation=0;}"), 0);
    auto emitter = StartEmitter("D50");
    // The start finds one interval waiting plus the frame's 20 ms.
    EXPECT_EQ(emitter->liveCount, 2);
    for (int frame = 1; frame <= 10; ++frame) EXPECT_EQ(emitter->Update(), 2 + frame);
}

// A time of 0 means emission without end, a positive one is a limit in milliseconds, and a
// negative one means that nothing is emitted at all. The long lives make the live count equal to
// the number emitted so far.
TEST_F(ParticleEmitterTest, TheSystemsTimeDecidesWhenEmissionEnds) {
    ASSERT_EQ(LoadSystemsText("clase Forever{Density=50;Total_Time=0;Life_Initial=100000;Life_variation=0;}"
                              "clase Short{Density=50;Total_Time=100;Life_Initial=100000;Life_variation=0;}"
                              "clase Never{Density=50;Total_Time=-1;}"),
              0);
    auto forever = StartEmitter("Forever");
    // More than 80 minutes of age, set by hand, must not end a system whose time is 0.
    forever->elapsed = 5.0e6f;
    const int32_t before = forever->liveCount;
    EXPECT_EQ(forever->Update(), before + 1);

    auto brief = StartEmitter("Short");
    for (int frame = 0; frame < 5; ++frame) brief->Update();  // 100 ms
    const int32_t atEnd = brief->liveCount;
    brief->Update();  // 120 ms: past its time
    EXPECT_EQ(brief->liveCount, atEnd);

    auto never = StartEmitter("Never");
    EXPECT_EQ(never->liveCount, 0);
    EXPECT_EQ(never->Update(), 0);
}

TEST_F(ParticleEmitterTest, FactorZeroStopsEmissionAndClearsTheAccumulator) {
    ASSERT_EQ(LoadSystemsText("clase S{Density=35;Life_Initial=100000;Life_variation=0;}"), 0);
    auto emitter = StartEmitter("S");
    emitter->Update();
    const int32_t live = emitter->liveCount;
    // At 35 per second the interval is about 28.6 ms, which the 20 ms frames do not fill evenly,
    // so a remainder is waiting. A density of 50 would leave nothing to see cleared.
    EXPECT_NE(emitter->emissionAccumulator, 0.0f);
    emitter->emissionFactor = 0.0f;
    EXPECT_EQ(emitter->Update(), live);
    // The remainder is dropped, not kept, so time gathered before the pause does not count once
    // the factor rises again.
    EXPECT_EQ(emitter->emissionAccumulator, 0.0f);
    EXPECT_EQ(emitter->Update(), live);
    // Stopped emitters do not emit either.
    emitter->emissionFactor = 1.0f;
    // With the factor back at 1, only this flag holds emission back.
    emitter->stopped = 1;
    EXPECT_EQ(emitter->Update(), live);
}

// Recomputes the first particle by hand from the same random numbers. The order of the draws is
// part of what is tested: one for the life, three for the position, three for the velocity and one
// for the spin.
TEST_F(ParticleEmitterTest, TheFirstParticleFollowsTheGenerator) {
    ASSERT_EQ(LoadSystemsText("clase S{Max_particles=1;Density=1000;Radio=10;Expansive=0.5;Energy=100;"
                              "Life_Initial=1000;Life_variation=400;Rotation_velocity=90;Rotation_increm=45;}"),
              0);
    const Vector3 origin{10.0f, 20.0f, 500.0f};
    // The direction has length 2 on purpose: the formulas below use (0, 1, 0), so the start must
    // normalise it.
    auto emitter = StartEmitter("S", origin, {0.0f, 2.0f, 0.0f});
    ASSERT_EQ(emitter->liveCount, 1);
    HandRandom random(kSeed);
    const float r = random.Next01();
    // r2 is drawn although y gets no spread here. Leaving it out would shift every later draw by
    // one.
    const float r1 = random.Next01(), r2 = random.Next01(), r3 = random.Next01();
    const float r4 = random.Next01(), r5 = random.Next01(), r6 = random.Next01();
    const float r7 = random.Next01();
    // The variation is spread evenly around the life: 400 gives 1000 plus or minus 200, cut to
    // whole milliseconds.
    EXPECT_EQ(emitter->lives[0], static_cast<int32_t>(1000.0f + 400.0f * (r - 0.5f)));
    const Particle& p = emitter->particles[0];
    // With d = (0, 1, 0): x and z spread by d.y, y by nothing.
    EXPECT_FLOAT_EQ(p.position.x, origin.x + 1.0f * 10.0f * (r1 - 0.5f));
    EXPECT_FLOAT_EQ(p.position.y, origin.y);
    EXPECT_FLOAT_EQ(p.position.z, origin.z + 1.0f * 10.0f * (r3 - 0.5f));
    (void)r2;
    // Each axis is shifted by at most 0.25, half of Expansive, and the sum is then normalised. The
    // spread therefore changes the direction but not the speed, which stays at the energy of 100.
    const float sx = 0.5f * (r4 - 0.5f), sy = 1.0f + 0.5f * (r5 - 0.5f), sz = 0.5f * (r6 - 0.5f);
    const float length = std::sqrt(sx * sx + sy * sy + sz * sz);
    EXPECT_FLOAT_EQ(p.velocity.x, sx / length * 100.0f);
    EXPECT_FLOAT_EQ(p.velocity.y, sy / length * 100.0f);
    EXPECT_FLOAT_EQ(p.velocity.z, sz / length * 100.0f);
    // The system gives its rotation in degrees and the particle holds radians: 90 becomes pi/2,
    // and up to 45 more is added by the draw.
    EXPECT_FLOAT_EQ(p.spin, static_cast<float>(M_PI / 2) + r7 * static_cast<float>(M_PI / 4));
    EXPECT_EQ(p.angle, 0.0f);
    EXPECT_EQ(p.secondarySlot, -1);
    // The next draw belongs to whatever comes next.
    EXPECT_EQ(crt::rand(), random.Next());
}

TEST_F(ParticleEmitterTest, AParticleBornAboveItsLifeWaitsUnseen) {
    // The seed is chosen so that the first draw, the one for the life, is the highest possible:
    // 1000 + 400 * 0.5 = 1200. It has to be set before the start, which makes that draw.
    crt::srand(SeedForFirstDraw(32767));
    ASSERT_EQ(LoadSystemsText("clase S{Max_particles=1;Density=1000;Energy=50;Gravity=0;Radio=0;"
                              "Life_Initial=1000;Life_variation=400;}"),
              0);
    auto emitter = StartEmitter("S");
    ASSERT_EQ(emitter->lives[0], 1200);
    const Vector3 start = emitter->particles[0].position;
    // Ten frames of 20 ms bring the life from 1200 down to 1000. The tenth still neither moves nor
    // draws the particle; the eleventh is the first to do both.
    for (int frame = 0; frame < 10; ++frame) {
        emitter->Update();
        EXPECT_EQ(emitter->particles[0].position.y, start.y);
        EXPECT_TRUE(QueuedBillboards().empty());
    }
    EXPECT_EQ(emitter->lives[0], 1000);
    emitter->Update();
    EXPECT_GT(emitter->particles[0].position.y, start.y);
    EXPECT_EQ(QueuedBillboards().size(), 1u);
}

// Compares 200 frames, 4 seconds, with a formula instead of a second simulation, so that an error
// which builds up from frame to frame shows.
TEST_F(ParticleEmitterTest, MotionUnderGravityAndDragMatchesTheClosedForm) {
    ASSERT_EQ(LoadSystemsText("clase S{Max_particles=1;Density=1000;Energy=200;Energy_lost=0.5;Gravity=-100;"
                              "Radio=0;Expansive=0;Life_Initial=100000;Life_variation=0;}"),
              0);
    auto emitter = StartEmitter("S", {0, 0, 500}, {0, 1, 0});
    // c is the share of the speed left after one frame's drag: 1 - 0.5 * 0.02 = 0.99. The speed
    // tends to g/k = -200, where drag and gravity balance.
    const double dt = 0.02, k = 0.5, g = -100.0, v0 = 200.0, c = 1.0 - k * dt;
    for (int n = 1; n <= 200; ++n) {
        emitter->Update();
        // v(n) = g/k + c^n (v0 - g/k) after the drag and the pull of each
        // frame; y(n) sums c v(i) dt + g dt^2 / 2.
        const double cn = std::pow(c, n);
        // For n = 1 this gives -200 + 0.99 * 400 = 196, the same as 200 * 0.99 for the drag and
        // then -2 for the pull.
        const double v = g / k + cn * (v0 - g / k) + 0.0;
        // The sum of the speeds before frames 1 to n, as a geometric series. For n = 1 it is -200
        // + 400 = 200, the starting speed, and y becomes 3.96 - 0.02 = 3.94.
        const double sum = n * g / k + (v0 - g / k) * (1.0 - cn) / (1.0 - c);
        const double y = c * dt * sum + n * 0.5 * g * dt * dt;
        const Particle& p = emitter->particles[0];
        // The bound is relative to the starting speed, 0.2 here, because v itself passes through 0
        // on its way down.
        ASSERT_NEAR(p.velocity.y, v, 1e-3 * std::fabs(v0)) << n;
        ASSERT_NEAR(p.position.y, y, 1e-3 * (1.0 + std::fabs(y))) << n;
        EXPECT_EQ(p.position.x, 0.0f);
    }
}

TEST_F(ParticleEmitterTest, AParticleAtTheFloorDies) {
    // One frame of this gravity moves the particle by half of 100000 * 0.02 * 0.02, that is 20
    // down from -990 to -1010. Total_Time=1 keeps a new particle from taking its place.
    ASSERT_EQ(LoadSystemsText("clase S{Max_particles=1;Density=1000;Total_Time=1;Energy=0;Gravity=-100000;"
                              "Radio=0;Life_Initial=100000;Life_variation=0;}"),
              0);
    auto emitter = StartEmitter("S", {0, -990, 500}, {0, 1, 0});
    ASSERT_EQ(emitter->liveCount, 1);
    // The update that reaches the floor still counts the particle and only sets its life to -1;
    // the next one removes it.
    EXPECT_EQ(emitter->Update(), 1);
    EXPECT_LE(emitter->particles[0].position.y, kParticleFloor);
    EXPECT_EQ(emitter->lives[0], -1);
    EXPECT_EQ(emitter->Update(), 0);
}

TEST_F(ParticleEmitterTest, DegenerateValuesGiveDefinedResults) {
    // 1e39 is above the largest float, about 3.4e38, so the values of Huge become infinite once
    // they are held as floats.
    ASSERT_EQ(LoadSystemsText("clase NoLife{Max_particles=1;Density=1000;Life_Initial=0;Life_variation=0;"
                              "initial_size=[10,10];final_size=[30,40];final_alpha=0.25;}"
                              "clase Still{Max_particles=1;Density=1000;Expansive=0;}"
                              "clase Huge{Max_particles=1;Density=1e39;Energy=1e39;Energy_lost=0;Gravity=0;"
                              "Expansive=0;Radio=0;initial_size=[1e39,1e39];final_size=[1e39,-1e39];"
                              "Life_Initial=1000;Life_variation=0;}"),
              0);
    // A life of 0 is over at once: the final size and alpha.
    auto noLife = StartEmitter("NoLife");
    // The particle is still counted and drawn once, and the following update removes it.
    EXPECT_EQ(noLife->Update(), 1);
    auto billboards = QueuedBillboards();
    ASSERT_EQ(billboards.size(), 1u);
    EXPECT_EQ(billboards[0]->billboard.width, 30.0f);
    EXPECT_EQ(billboards[0]->billboard.height, 40.0f);
    EXPECT_EQ(billboards[0]->material.diffuse.a, 0.25f);
    EXPECT_EQ(noLife->Update(), 0);
    EmptyDrawQueue();

    // A zero direction starts the particle at the origin, at rest.
    auto still = StartEmitter("Still", {1, 2, 500}, {0, 0, 0});
    // Normalising a vector of length 0 would divide by 0; the direction has to stay zero instead
    // of becoming NaN. Expansive=0 adds no spread that could give it a length.
    EXPECT_EQ(still->direction.x, 0.0f);
    EXPECT_EQ(still->direction.y, 0.0f);
    const Particle& p = still->particles[0];
    EXPECT_EQ(p.position.x, 1.0f);
    EXPECT_EQ(p.position.y, 2.0f);
    EXPECT_EQ(p.position.z, 500.0f);
    EXPECT_EQ(p.velocity.x, 0.0f);
    EXPECT_EQ(p.velocity.y, 0.0f);
    EXPECT_EQ(p.velocity.z, 0.0f);
    still->Update();
    EXPECT_TRUE(Finite(still->particles[0].position));
    EmptyDrawQueue();

    // Infinite numbers: whole sizes saturate, a size that is NaN gives 0,
    // the infinite speed stays on its axis.
    auto huge = StartEmitter("Huge", {0, 0, 500}, {0, 1, 0});
    ASSERT_EQ(huge->liveCount, 1);
    // Zero times infinity is NaN, so a plain product of direction and speed would spoil the two
    // axes the particle does not move along.
    EXPECT_EQ(huge->particles[0].velocity.x, 0.0f);
    EXPECT_EQ(huge->particles[0].velocity.z, 0.0f);
    EXPECT_EQ(huge->particles[0].velocity.y, std::numeric_limits<float>::infinity());
    huge->Update();
    billboards = QueuedBillboards();
    for (const QueuedBillboard* billboard : billboards) {
        // This is 2 to the power of 31, the float nearest to the largest 32-bit integer,
        // 2147483647.
        EXPECT_EQ(billboard->billboard.width, 2147483648.0f);
        EXPECT_EQ(billboard->billboard.height, 2147483648.0f);
    }
    EXPECT_FALSE(std::isnan(huge->particles[0].velocity.y));
}

// Draws a single particle without speed, gravity or spread and with a life of exactly 1000 ms, so
// that its look depends on its age alone. The first system's start and end values differ in size,
// alpha and colour, which lets a test tell the age from what was queued.
class EmitterBillboards : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        ASSERT_EQ(LoadSystemsText("clase S{Max_particles=1;Density=1000;Energy=0;Gravity=0;Radio=0;Expansive=0;"
                                  "Life_Initial=1000;Life_variation=0;initial_size=[10,20];final_size=[30,60];"
                                  "initial_alpha=1;final_alpha=0;color_inicial=[1,0,0];color_final=[0,0,1];"
                                  "BillboardType=2;}"
                                  "clase Lifted{Clone=S;BillboardType=8;}"),
                  0);
    }
    // The billboard of one update of ms milliseconds.
    QueuedBillboard Step(ParticleEmitter& emitter, uint32_t ms) {
        // Emptied first, so that the one billboard expected below comes from this update and not
        // from an earlier one.
        EmptyDrawQueue();
        TheDisplay.frame_time = ms;
        emitter.Update();
        auto billboards = QueuedBillboards();
        EXPECT_EQ(billboards.size(), 1u);
        return billboards.empty() ? QueuedBillboard({}, nullptr, {}) : *billboards[0];
    }
};

TEST_F(EmitterBillboards, SizeAlphaAndColourGoFromBirthToDeath) {
    // With no time passing, the start still emits, because one interval is already waiting, and
    // the particle is born at age 0.
    TheDisplay.frame_time = 0;
    auto emitter = StartEmitter("S", {0, 0, 500}, {0, 1, 0});
    struct Stage {
        uint32_t ms;
        float width, height, alpha, red, blue;
    };
    // The milliseconds add up to ages 0, 500 and 1000. Half way the width is 10 + 20 * 0.5 = 20
    // and the height 20 + 40 * 0.5 = 40. The update ages the particle before it draws it.
    for (const Stage& s : {Stage{0, 10, 20, 1, 1, 0}, Stage{500, 20, 40, 0.5f, 0.5f, 0.5f},
                           Stage{500, 30, 60, 0, 0, 1}}) {
        const QueuedBillboard queued = Step(*emitter, s.ms);
        EXPECT_EQ(queued.billboard.width, s.width) << s.ms;
        EXPECT_EQ(queued.billboard.height, s.height);
        EXPECT_FLOAT_EQ(queued.material.diffuse.a, s.alpha);
        EXPECT_FLOAT_EQ(queued.material.diffuse.r, s.red);
        EXPECT_FLOAT_EQ(queued.material.diffuse.g, 0.0f);
        EXPECT_FLOAT_EQ(queued.material.diffuse.b, s.blue);
        EXPECT_EQ(queued.billboard.flags, 2u);
        EXPECT_EQ(queued.billboard.position.z, 500.0f);
        EXPECT_EQ(queued.texture, nullptr);  // no frames
        EXPECT_EQ(queued.billboard.u[1], 1.0f);
        EXPECT_EQ(queued.billboard.v[2], 1.0f);
    }
}

// The frame in which a particle's life runs out draws it once more, past
// its end: it shows its final look, not an alpha below 0 that the colour
// bytes would wrap round to nearly opaque.
TEST_F(EmitterBillboards, TheFramePastTheEndShowsTheFinalLook) {
    TheDisplay.frame_time = 0;
    auto emitter = StartEmitter("S", {0, 0, 500}, {0, 1, 0});
    Step(*emitter, 0);
    Step(*emitter, 1000);
    // At age 1060 a plain blend would give an alpha of 1 - 1.06 = -0.06 and a width of 31.2, so
    // the blend has to be held at its end.
    const QueuedBillboard past = Step(*emitter, 60);
    EXPECT_EQ(emitter->lives[0], -60);
    EXPECT_EQ(past.billboard.width, 30.0f);
    EXPECT_EQ(past.billboard.height, 60.0f);
    EXPECT_FLOAT_EQ(past.material.diffuse.a, 0.0f);
    EXPECT_FLOAT_EQ(past.material.diffuse.r, 0.0f);
    EXPECT_FLOAT_EQ(past.material.diffuse.b, 1.0f);
    // The top byte of the packed colour is the alpha.
    EXPECT_EQ(ColorValueToArgb(past.material.diffuse) >> 24, 0u);
    EXPECT_EQ(emitter->Update(), 0);
}

TEST_F(EmitterBillboards, Flag8LiftsByHalfTheHeightAndPassesOn) {
    TheDisplay.frame_time = 0;
    auto emitter = StartEmitter("Lifted", {0, 5, 500}, {0, 1, 0});
    const QueuedBillboard queued = Step(*emitter, 0);
    EXPECT_EQ(queued.billboard.flags, 8u);
    // At birth the height is 20, so the centre rises by 10 and the lower edge rests at the
    // particle's own height of 5. The flag itself stays set in the queued billboard.
    EXPECT_EQ(queued.billboard.position.y, 5.0f + 10.0f);
}

TEST_F(EmitterBillboards, CameraRelativeParticlesAreDrawnAroundTheCamera) {
    TheDisplay.frame_time = 0;
    Matrix4 view = IdentityMatrix();
    // Without rotation, a view matrix holds the camera's position negated.
    view.m[12] = -100.0f;
    view.m[13] = -50.0f;
    view.m[14] = 30.0f;  // the camera at (100, 50, -30)
    SetViewMatrix(view);
    auto emitter = StartEmitter("S", {0, 0, 500}, {0, 1, 0});
    emitter->cameraRelative = 1;
    const QueuedBillboard queued = Step(*emitter, 0);
    // The camera's position is added for drawing only: (0, 0, 500) plus (100, 50, -30) is (100,
    // 50, 470).
    EXPECT_EQ(queued.billboard.position.x, 100.0f);
    EXPECT_EQ(queued.billboard.position.y, 50.0f);
    EXPECT_EQ(queued.billboard.position.z, 470.0f);
    EXPECT_EQ(emitter->particles[0].position.x, 0.0f);  // moved in its own frame
}

TEST_F(EmitterBillboards, ParticlesOutOfViewAreNotQueued) {
    TheDisplay.frame_time = 0;
    auto behind = StartEmitter("S", {0, 0, -500}, {0, 1, 0});
    behind->Update();
    auto aside = StartEmitter("S", {5000, 0, 500}, {0, 1, 0});
    aside->Update();
    EXPECT_TRUE(QueuedBillboards().empty());
    // A box that reaches into view counts.
    // The centre lies beyond the side plane (x = 866 at z = 500), the box
    // of half size 20 does not.
    auto edge = StartEmitter("S", {880, 0, 500}, {0, 1, 0});
    // The near side of the box lies at 880 - 20 = 860, inside the plane at 866, so testing the
    // centre alone would lose this particle.
    edge->Update();
    EXPECT_EQ(QueuedBillboards().size(), 1u);
}

// Frames are computed from the particle's age.
TEST_F(ParticleEmitterTest, TheFrameFollowsTheAgeWithAndWithoutLoop) {
    // At 10 frames a second each texture frame lasts 100 ms, the time of one step below. The life
    // of 10 seconds is far longer than the 700 ms tested.
    ASSERT_EQ(LoadSystemsText("clase Once{Max_particles=1;Density=1000;Energy=0;Gravity=0;Life_Initial=10000;"
                              "Life_variation=0;texfps=10;}"
                              "clase Loop{Clone=Once;texloop=1;}"),
              0);
    IDirectDrawSurface7* fakeFrames[3];
    // Each pointer is the address of its own array element. That makes three distinct values,
    // which serve to be compared and do not point to real surfaces.
    for (auto*& frame : fakeFrames) frame = reinterpret_cast<IDirectDrawSurface7*>(&frame);
    for (const char* name : {"Once", "Loop"}) {
        TheDisplay.frame_time = 0;
        auto emitter = StartEmitter(name);
        // The system names no texture, so the frames are put in by hand after the start.
        emitter->frameCount = 3;
        std::copy(std::begin(fakeFrames), std::end(fakeFrames), emitter->frames);
        const bool loops = std::string(name) == "Loop";
        // Ages 0, 100, ..., 700 ms: frames 0 1 2 then 2 2 ... or 0 1 2 ...
        for (int step = 0; step < 8; ++step) {
            EmptyDrawQueue();
            TheDisplay.frame_time = step == 0 ? 0 : 100;
            emitter->Update();
            auto billboards = QueuedBillboards();
            ASSERT_EQ(billboards.size(), 1u);
            // At step 7 the looping system shows frame 7 % 3 = 1, while the other one still holds
            // frame 2.
            const int expected = loops ? step % 3 : std::min(step, 2);
            EXPECT_EQ(billboards[0]->texture, fakeFrames[expected]) << name << " at " << step * 100 << " ms";
        }
    }
}

using EmitterSecondaries = EffectsTest;

// A secondary is an emitter of its own that trails one particle. The parent has ten slots for
// them, and a particle born while all are taken goes without.
TEST_F(EmitterSecondaries, EachParticleGetsOneUpToTenThenNone) {
    ASSERT_EQ(LoadSystemsText("clase T{Density=600;Life_Initial=100000;Life_variation=0;"
                              "clase estela{Density=10;Energy=1;Life_Initial=100000;Life_variation=0;}}"),
              0);
    ParticleEmitter* emitter = SpawnEffect("T", kNoEffectIndex, {0, 0, 500}, {0, 1, 0}, nullptr, nullptr, -1);
    // 600 per second at 20 ms with one interval waiting: 13 at the start.
    ASSERT_EQ(emitter->liveCount, 13);
    EXPECT_EQ(emitter->hasSecondary, 1u);
    // The parent and its ten secondaries: each secondary is an entry of its own in the active
    // list.
    EXPECT_EQ(TheActiveEffects.count, 11u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(emitter->particles[i].secondarySlot, i);
        ASSERT_NE(emitter->secondaries[i], nullptr);
        // The secondary points back at the parent's slot, so the slot can be cleared when the
        // secondary goes away.
        EXPECT_EQ(emitter->secondaries[i]->ownerSlot, &emitter->secondaries[i]);
        EXPECT_EQ(emitter->secondaries[i]->shot, nullptr);
    }
    for (int i = 10; i < 13; ++i) EXPECT_EQ(emitter->particles[i].secondarySlot, -1);
    // After slot 9 the search starts over at 0.
    EXPECT_EQ(emitter->nextSecondarySlot, 0);
    auto* first = static_cast<ParticleEmitter*>(emitter->secondaries[0]);
    EXPECT_EQ(first->textureFolder, kSecondaryTextureFolder);
    EXPECT_EQ(first->definition, emitter->secondaryDefinition);
}

TEST_F(EmitterSecondaries, ANegativeTimeMeansNoSecondary) {
    ASSERT_EQ(LoadSystemsText("clase T{Density=1000;clase estela{Total_Time=-1;}}"), 0);
    ParticleEmitter* emitter = SpawnEffect("T", kNoEffectIndex, {0, 0, 500}, {0, 1, 0}, nullptr, nullptr, -1);
    // The time is checked before anything is spawned, so no secondary reaches the list even though
    // particles are emitted.
    EXPECT_EQ(emitter->hasSecondary, 0u);
    EXPECT_EQ(TheActiveEffects.count, 1u);
}

TEST_F(EmitterSecondaries, ASecondaryFollowsItsParticle) {
    ASSERT_EQ(LoadSystemsText("clase T{Max_particles=1;Density=1000;Energy=100;Gravity=0;Energy_lost=0;Radio=0;"
                              "Expansive=0;Life_Initial=100000;Life_variation=0;"
                              "clase estela{Density=10;Energy=1;}}"),
              0);
    // Flying along z at speed 100, the particle covers 2 units in a 20 ms frame, from 500 to 502.
    ParticleEmitter* emitter = SpawnEffect("T", kNoEffectIndex, {0, 0, 500}, {0, 0, 1}, nullptr, nullptr, -1);
    auto* secondary = static_cast<ParticleEmitter*>(emitter->secondaries[0]);
    ASSERT_NE(secondary, nullptr);
    // Started at the particle, against its velocity.
    EXPECT_EQ(secondary->origin.z, 500.0f);
    EXPECT_EQ(secondary->direction.z, -1.0f);
    emitter->Update();
    const Particle& particle = emitter->particles[0];
    EXPECT_FLOAT_EQ(particle.position.z, 502.0f);
    EXPECT_EQ(secondary->origin.z, particle.position.z);
    // At the start the direction was a unit vector; from the first update on it carries the length
    // of the particle's step as well, so it is not normalised.
    EXPECT_FLOAT_EQ(secondary->direction.z, -2.0f);  // the displacement times the trail factor
}

TEST_F(EmitterSecondaries, TheSecondaryOfADeadParticleIsStoppedAndDiesOut) {
    ASSERT_EQ(LoadSystemsText("clase T{Max_particles=1;Density=1000;Total_Time=1;Life_Initial=30;"
                              "Life_variation=0;clase estela{Density=100;Life_Initial=200;Life_variation=0;}}"),
              0);
    ParticleEmitter* emitter = SpawnEffect("T", kNoEffectIndex, {0, 0, 500}, {0, 1, 0}, nullptr, nullptr, -1);
    auto* secondary = static_cast<ParticleEmitter*>(emitter->secondaries[0]);
    ASSERT_NE(secondary, nullptr);
    // Without this the list would delete the emitter when it ends, and the checks below would read
    // freed memory.
    emitter->autoDelete = 0;  // kept, to be looked at
    UpdateActiveEffects(0);  // life 30 -> 10
    UpdateActiveEffects(0);  // -> -10
    UpdateActiveEffects(0);  // dies
    EXPECT_EQ(emitter->liveCount, 0);
    EXPECT_EQ(emitter->finished, 1);
    // The link is cut on both sides. The parent forgets the secondary, and the secondary forgets
    // the slot, so its later deletion cannot write into a parent that may be gone by then.
    EXPECT_EQ(emitter->secondaries[0], nullptr);
    EXPECT_EQ(emitter->particles[0].secondarySlot, -1);
    EXPECT_EQ(secondary->stopped, 1);
    EXPECT_EQ(secondary->ownerSlot, nullptr);
    // The secondary runs on until its particles are gone.
    EXPECT_EQ(TheActiveEffects.count, 2u);
    EXPECT_GT(secondary->liveCount, 0);
    // The bound of 20 frames is 400 ms, twice the life of the secondary's particles, so a
    // secondary that never ends fails the test instead of hanging it.
    for (int frame = 0; frame < 20 && TheActiveEffects.count > 1; ++frame) UpdateActiveEffects(0);
    EXPECT_EQ(TheActiveEffects.count, 1u);
    EXPECT_EQ(TheActiveEffects.slots[0], emitter);
}

TEST_F(EmitterSecondaries, TheSlotSearchWrapsAndAFreedSlotIsNotSharedWithAStaleParticle) {
    // Secondaries that end before their particles free their slots.
    ASSERT_EQ(LoadSystemsText("clase T{Density=50;Life_Initial=100000;Life_variation=0;Energy=0;Gravity=0;"
                              "clase estela{Density=1000;Max_particles=1;Total_Time=1;Life_Initial=10;"
                              "Life_variation=0;}}"),
              0);
    // Two particles come from the start and one from each frame. The first ten take slots 0 to 9,
    // and the eleventh, in the ninth frame, needs a slot that has become free again.
    ParticleEmitter* emitter = SpawnEffect("T", kNoEffectIndex, {0, 0, 500}, {0, 1, 0}, nullptr, nullptr, -1);
    ASSERT_EQ(emitter->liveCount, 2);  // slots 0 and 1
    EXPECT_EQ(emitter->nextSecondarySlot, 2);
    for (int frame = 0; frame < 9; ++frame) UpdateActiveEffects(0);
    // Eleven particles so far; the secondaries of the first ones have died
    // out, and the search went round to slot 0 again.
    EXPECT_EQ(emitter->liveCount, 11);
    EXPECT_EQ(emitter->particles[10].secondarySlot, 0);
    // The first particle has lost its claim to slot 0, which now belongs to the eleventh. Were the
    // old number kept, two particles would steer one secondary.
    EXPECT_EQ(emitter->particles[0].secondarySlot, -1);
    ASSERT_NE(emitter->secondaries[0], nullptr);
    auto* current = static_cast<ParticleEmitter*>(emitter->secondaries[0]);
    // The first particle's stale slot must not move the new secondary.
    const Vector3 before = current->origin;
    // A jump this large would show at once in the secondary's origin if the first particle still
    // moved it.
    emitter->particles[0].position.x += 1000.0f;
    emitter->Update();
    EXPECT_EQ(current->origin.x, before.x);
}

TEST_F(EmitterSecondaries, ACarriersSecondaryHasNoShotAndTheShotIsFreedOnce) {
    ASSERT_EQ(LoadSystemsText("clase Bala{Max_particles=1;Density=1000;clase estela{Density=10;}}"), 0);
    // The carrier takes the record over, so the test has no delete of its own.
    ShotRecord* shot = new ShotRecord;
    ParticleEmitter* carrier = SpawnEffect("Bala", kNoEffectIndex, {0, 0, 500}, {0, 0, 1}, nullptr, shot, 7000.0f);
    EXPECT_EQ(carrier->shot, shot);
    EXPECT_EQ(carrier->values.energy, 7000.0f);
    ASSERT_NE(carrier->secondaries[0], nullptr);
    // Had the secondary been given the same pointer, the record would be deleted twice.
    EXPECT_EQ(carrier->secondaries[0]->shot, nullptr);
    // Removing everything frees the shot with its carrier, and only there.
    RemoveAllActiveEffects();
    EXPECT_EQ(TheActiveEffects.count, 0u);
}

using EmitterChainTest = EffectsTest;

TEST_F(EmitterChainTest, PushOfNullChangesNothing) {
    EmitterChain* chain = nullptr;
    EXPECT_EQ(EmitterChain::Push(chain, nullptr, {}, {}, 1), nullptr);
    // No system of this name is loaded, but the spawn still gives a listed emitter, which is
    // enough for a chain.
    ParticleEmitter* emitter = SpawnEffect("Nada", kNoEffectIndex, {0, 0, 500}, {0, 1, 0}, nullptr, nullptr, -1);
    chain = EmitterChain::Push(chain, emitter, {1, 2, 3}, {4, 5, 6}, 1);
    EXPECT_EQ(EmitterChain::Push(chain, nullptr, {}, {}, 0), chain);
    // Stop takes the caller's pointer by reference and sets it to null, so the owner is not left
    // with freed nodes.
    EmitterChain::Stop(chain);
    EXPECT_EQ(chain, nullptr);
}

TEST_F(EmitterChainTest, APushedEmitterIsMarkedFinishedAndKept) {
    // Emission lasts 40 ms and the particles 60 ms more, so ten frames of 20 ms are enough for
    // both emitters to run out.
    ASSERT_EQ(LoadSystemsText("clase Fuego{Density=100;Total_Time=40;Life_Initial=60;Life_variation=0;}"), 0);
    ParticleEmitter* first = SpawnEffect("Fuego", kNoEffectIndex, {0, 0, 500}, {0, 1, 0}, nullptr, nullptr, -1);
    ParticleEmitter* second = SpawnEffect("Fuego", kNoEffectIndex, {0, 0, 500}, {0, 1, 0}, nullptr, nullptr, -1);
    EmitterChain* chain = EmitterChain::Push(nullptr, first, {1, 0, 0}, {0, 1, 0}, 1);
    chain = EmitterChain::Push(chain, second, {2, 0, 0}, {0, 2, 0}, 0);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->emitter, second);  // newest first
    EXPECT_EQ(chain->next->GetEmitter(), first);
    EXPECT_EQ(chain->p.x, 2.0f);
    EXPECT_EQ(chain->next->q.y, 1.0f);
    EXPECT_EQ(chain->next->keep, 1);
    // Push takes the deletion away from the list. An emitter that has run out is then marked
    // finished and stays valid for the chain's owner.
    EXPECT_EQ(first->autoDelete, 0);
    for (int frame = 0; frame < 10; ++frame) UpdateActiveEffects(0);
    EXPECT_EQ(TheActiveEffects.count, 2u);
    EXPECT_EQ(first->finished, 1);
    EXPECT_EQ(second->finished, 1);

    // Stop hands them back: the list deletes them at their next update.
    EmitterChain::Stop(chain);
    EXPECT_EQ(chain, nullptr);
    EXPECT_EQ(first->autoDelete, 1);
    EXPECT_EQ(first->emissionFactor, 0.0f);
    EXPECT_EQ(first->ownerSlot, nullptr);
    // With the deletion given back and no particles left, one update removes both. Neither pointer
    // may be read after this.
    UpdateActiveEffects(0);
    EXPECT_EQ(TheActiveEffects.count, 0u);
}

TEST_F(EmitterChainTest, AfterStopTheListDeletesItOnceItsParticlesAreGone) {
    // With a time of 0 the smoke never ends by itself; only Stop, by setting the emission factor
    // to 0, lets it die out.
    ASSERT_EQ(LoadSystemsText("clase Humo{Density=50;Total_Time=0;Life_Initial=100;Life_variation=0;}"), 0);
    ParticleEmitter* smoke = SpawnEffect("Humo", kNoEffectIndex, {0, 0, 500}, {0, 1, 0}, nullptr, nullptr, -1);
    EmitterChain* chain = EmitterChain::Push(nullptr, smoke, {}, {}, 1);
    for (int frame = 0; frame < 10; ++frame) UpdateActiveEffects(0);
    ASSERT_GT(smoke->liveCount, 0);
    EmitterChain::Stop(chain);
    UpdateActiveEffects(0);
    EXPECT_EQ(TheActiveEffects.count, 1u);  // its particles still fly
    // The last particles live 100 ms, five frames, so ten frames cover them all.
    for (int frame = 0; frame < 10; ++frame) UpdateActiveEffects(0);
    EXPECT_EQ(TheActiveEffects.count, 0u);
}

TEST_F(EmitterChainTest, AChainOutlivingItsEmittersTouchesNoFreedOne) {
    ParticleEmitter* smoke = SpawnEffect("Nada", kNoEffectIndex, {0, 0, 500}, {0, 1, 0}, nullptr, nullptr, -1);
    EmitterChain* chain = EmitterChain::Push(nullptr, smoke, {}, {}, 1);
    // Without an owner slot of its own, the emitter reports to the node.
    EXPECT_EQ(smoke->ownerSlot, &chain->emitter);
    // A restart deletes every effect, whatever the owners hold.
    RemoveAllActiveEffects();
    // The deletion cleared the node through the emitter's owner slot, so the Stop that follows
    // finds no emitter and does not touch the freed one.
    EXPECT_EQ(chain->emitter, nullptr);
    EmitterChain::Stop(chain);
    EXPECT_EQ(chain, nullptr);
}

TEST_F(EmitterChainTest, AnEmitterWithAnOwnerSlotKeepsIt) {
    Effect* keeper = nullptr;
    ParticleEmitter* owned = SpawnEffect("Nada", kNoEffectIndex, {0, 0, 500}, {0, 1, 0}, &keeper, nullptr, -1);
    // The spawn stores only the address of the owner's pointer; here the owner fills the pointer
    // in itself.
    keeper = owned;
    EmitterChain* chain = EmitterChain::Push(nullptr, owned, {}, {}, 1);
    // An emitter has one owner slot, and Push does not take over one already in use. The node then
    // hears nothing of a deletion, so here the chain is stopped before the effects are removed.
    EXPECT_EQ(owned->ownerSlot, &keeper);
    EmitterChain::Stop(chain);
    // Stop clears the slot only where it leads to the node, as in the tests above, and leaves a
    // foreign one in place.
    EXPECT_EQ(owned->ownerSlot, &keeper);
    RemoveAllActiveEffects();
    // The deletion still reaches the first owner, whose pointer becomes null.
    EXPECT_EQ(keeper, nullptr);
}

}  // namespace
}  // namespace effects_tests
