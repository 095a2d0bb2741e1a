// The signal for adding the inducer: counted at every call, sounded or not,
// and its tone a 300 Hz sine of 100 ms whatever the output's rate.
#include "channels/soundsignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace zorv {
namespace {

TEST(SoundSignal, ToneIs300HzFor100MsAtEveryRate)
{
    for (int rate : {8000, 22050, 44100, 48000}) {
        SCOPED_TRACE(rate);
        const int frames = rate * SIGNAL_TONE_MS / 1000;
        std::vector<short> s(frames);
        MakeToneSamples(s.data(), frames, SIGNAL_TONE_HZ, rate, 12000);
        int rises = 0;
        int peak = 0;
        for (int i = 1; i < frames; ++i) {
            rises += s[i - 1] < 0 && s[i] >= 0;
            peak = std::max(peak, std::abs(int(s[i])));
        }
        // 30 periods in 100 ms; the first starts at 0 without a rise.
        EXPECT_EQ(rises, 29);
        EXPECT_EQ(s[0], 0);
        EXPECT_NEAR(peak, 12000, 12000 * 0.01);
    }
}

TEST(SoundSignal, EveryCallIsCountedSoundedOrNot)
{
    const int before = SoundSignalCount();
    SoundSignal();
    SoundSignal();
    EXPECT_EQ(SoundSignalCount(), before + 2);
}

} // namespace
} // namespace zorv
