#pragma once
// The half-intervals of the slope windows, in seconds, stored per instrument.
namespace zorv {

class CSettingsStore;

struct CSlopeSettings {
    int m_nSlopeHalfInterval = 10;
    int m_nWillebrandHalf1 = 10;
    int m_nWillebrandHalf2 = 3;

    // "Slope_window_half_interval" of "Painting", the first and second
    // half-intervals of "Willebrand", with the instrument's suffix when known.
    void Load(CSettingsStore& settings);
    void Save(CSettingsStore& settings) const;
};

} // namespace zorv
