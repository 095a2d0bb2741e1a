/*
 * Gives the inducer signal: a counted system beep, followed by a short tone on the default audio
 * output when there is one. SoundSignal tries 8 kHz mono 16-bit and falls back to the device's
 * preferred format. It then creates a CTone that owns itself. CTone fills a QBuffer with
 * ToneBytes, which converts the MakeToneSamples sine into the chosen sample format, and plays it
 * through a QAudioSink. It deletes itself on idle, on stop, on a start error or after two seconds,
 * whichever comes first.
 */
#include "channels/soundsignal.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QMediaDevices>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <numbers>

namespace zorv {
namespace {

std::atomic<int> g_nSignals{0};

constexpr int kPeak = 12000;
// A tone whose sink never reports its end is taken away after this.
constexpr int kToneLifeMs = 2000;

// The tone's samples in the format given: mono 16-bit samples spread over
// every channel, converted for the sample formats the outputs offer.
QByteArray ToneBytes(const QAudioFormat& format)
{
    const int rate = format.sampleRate();
    // At 8000 Hz and 100 ms: 8000 × 100 / 1000 = 800 frames.
    const int frames = rate * SIGNAL_TONE_MS / 1000;
    QVector<short> mono(frames);
    MakeToneSamples(mono.data(), frames, SIGNAL_TONE_HZ, rate, kPeak);
    // A channel count of 0 is treated as 1 so that the bytes are still written.
    const int channels = std::max(format.channelCount(), 1);
    const int bytesPerSample = format.bytesPerSample();
    QByteArray bytes(frames * channels * bytesPerSample, '\0');
    char* p = bytes.data();
    for (int i = 0; i < frames; ++i) {
        const short v = mono[i];
        for (int c = 0; c < channels; ++c) {
            switch (format.sampleFormat()) {
            // The high byte, shifted to unsigned: 12000 >> 8 = 46, plus 128 gives 174.
            case QAudioFormat::UInt8: *reinterpret_cast<quint8*>(p) = quint8((v >> 8) + 128); break;
            case QAudioFormat::Int16: *reinterpret_cast<qint16*>(p) = v; break;
            case QAudioFormat::Int32: *reinterpret_cast<qint32*>(p) = qint32(v) << 16; break;
            // Scaled to the range −1 to 1: the 12000 peak becomes about 0.366.
            case QAudioFormat::Float: *reinterpret_cast<float*>(p) = float(v) / 32768.0f; break;
            // Other formats keep the buffer's zero bytes, so they play silence of the same length.
            default: break;
            }
            p += bytesPerSample;
        }
    }
    return bytes;
}

// One tone on its way through the sink; it deletes itself when played.
class CTone : public QObject {
public:
    CTone(const QAudioDevice& device, const QAudioFormat& format)
        : m_sink(device, format)
    {
        m_buffer.setData(ToneBytes(format));
        m_buffer.open(QIODevice::ReadOnly);
        connect(&m_sink, &QAudioSink::stateChanged, this, [this](QAudio::State s) {
            if (s == QAudio::IdleState || s == QAudio::StoppedState)
                End();
        });
        // A fallback for a sink whose state never turns idle or stopped.
        QTimer::singleShot(kToneLifeMs, this, [this] { End(); });
        m_sink.start(&m_buffer);
        if (m_sink.error() != QAudio::NoError)
            End();
    }

private:
    void End()
    {
        // End can be reached from the state change, the timer and the start error; the flag limits
        // it to one deleteLater.
        if (m_bEnded)
            return;
        m_bEnded = true;
        deleteLater();
    }

    // Declared before the sink, so on destruction the sink goes first and never reads a destroyed
    // buffer.
    QBuffer m_buffer;
    QAudioSink m_sink;
    bool m_bEnded = false;
};

} // namespace

void MakeToneSamples(short* pOut, int nFrames, int nHz, int nRate, int nPeak)
{
    for (int i = 0; i < nFrames; ++i)
        pOut[i] = static_cast<short>(std::lround(nPeak * std::sin(2.0 * std::numbers::pi * nHz * i / nRate)));
}

int SoundSignalCount() { return g_nSignals.load(); }

void SoundSignal()
{
    // Counted before any check, so signals that turn out silent are counted too.
    ++g_nSignals;
    QApplication::beep();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;
    QAudioFormat format;
    format.setSampleRate(8000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        format = device.preferredFormat();
    // A format without a rate or sample size would give an empty buffer, so the tone is skipped.
    if (format.sampleRate() <= 0 || format.bytesPerSample() <= 0)
        return;
    // No parent and no pointer kept: the tone deletes itself through End.
    new CTone(device, format);
}

} // namespace zorv
