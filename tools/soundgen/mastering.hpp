// Turning raw renders into library files: exact length, click-free ends, no
// DC, and levels that match across categories and profiles.
#pragma once

#include "dsp.hpp"

namespace soundgen {

// Pads with silence or cuts to exactly `frames`.
void fit_length(Stereo& sound, std::size_t frames);

// Raised-cosine fades: a very short one in (the sample must sound at once) and
// a longer one out, scaled to the sample's length.
void apply_fades(Stereo& sound, int rate);

// Removes each channel's mean with a Hann-shaped correction, which keeps the
// faded ends at exactly zero.
void remove_dc(Stereo& sound);

void apply_gain(Stereo& sound, double gain);

double peak(const Stereo& sound);
double mean_square(const Stereo& sound);

// The signal's power per frame (mean over both channels) after the K-weighting
// of loudness meters: a high shelf for the ear's presence region and a
// rumble filter.
Mono k_weighted_power(const Stereo& sound, int rate);

// Loudest 50 ms of the K-weighted signal (mean square over both channels):
// the part of a short sample the ear judges its loudness by.
double short_term_loudness(const Stereo& sound, int rate);

double db_to_gain(double db);
double gain_to_db(double gain);

}  // namespace soundgen

