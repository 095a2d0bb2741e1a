#pragma once
// The signal for adding the inducer: the system's beep, then a 300 Hz tone
// of 100 ms through the sound card. It returns at once; the tone plays on
// while the caller goes on. Without a sound output it stays silent.
namespace zorv {

constexpr int SIGNAL_TONE_HZ = 300;
constexpr int SIGNAL_TONE_MS = 100;

// User-interface thread only.
void SoundSignal();
// How many signals were given since the start, sounded or not.
int SoundSignalCount();

// The samples of the tone: nFrames frames of a sine of nHz at nRate frames a
// second, as 16-bit values of amplitude nPeak.
void MakeToneSamples(short* pOut, int nFrames, int nHz, int nRate, int nPeak);

} // namespace zorv
