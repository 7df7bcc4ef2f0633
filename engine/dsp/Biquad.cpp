/*
 * DesignBiquad turns a type, frequency in Hz, gain in dB, Q and sample rate into the six raw
 * coefficients of one section, then into the same six divided by a0, which the per-sample step
 * reads. Most types use closed-form formulas built inline from w0, its sine and cosine, and alpha.
 * Types 9 to 11 go through the Nyquist-gain designs, which widen Q by a factor read from the
 * bandwidth table. The matched and first-order types have helpers of their own. Each helper fills
 * a Raw, which DesignBiquad stores as designed and normalises only when every quotient is finite.
 */
#include "engine/dsp/Biquad.h"

#include <algorithm>
#include <cmath>

#include "engine/dsp/BandwidthTable.h"
#include "engine/dsp/Units.h"

namespace varnolt {
namespace {

// Coefficients before normalisation. A field left at 0 means that term is absent; for example, the
// first-order designs never set a2 or b2.
struct Raw {
  double a0 = 0.0, a1 = 0.0, a2 = 0.0, b0 = 0.0, b1 = 0.0, b2 = 0.0;
};

constexpr double kPiSquared = 9.869604401089358;

// Peaking equaliser with a prescribed gain at Nyquist (Orfanidis, JAES 1997),
// gains relative to a reference gain of 1.
Raw DesignPeakingNyquist(double w0, double gainDb, double q, double bandwidthFactor) {
  // Gains within 0.001 dB of 0 become +0.001 dB, small negative ones included. At G = 1, G1 and E
  // also become 1, so G00, F00 and F11 below would all be 0 and the square roots would divide by
  // zero.
  const double g = std::fabs(gainDb) < 0.001 ? 0.001 : gainDb;
  const double G = std::pow(10.0, g / 20.0);
  // The designed bandwidth is Q times the table factor. That factor rises towards Nyquist, so the
  // same Q gives a wider band there.
  const double B = q * bandwidthFactor;
  const double P = kPiSquared;
  const double w2 = w0 * w0;
  const double wp = w2 - P;
  // G1 is the gain that the analog peak has at Nyquist, pi rad per sample, which is where P = pi
  // squared comes from. The digital design is matched to this value.
  const double G1 = std::sqrt((w2 * G * P / (B * B) + wp * wp) / (w2 * P / (B * B * G) + wp * wp));
  const double rootE = std::sqrt(G1 * G);
  // E is the squared gain at the band edges, G1 times G. Taking the root and squaring it again
  // only reproduces that product up to rounding.
  const double E = rootE * rootE;
  const double GG = G * G;
  const double F = std::fabs(GG - E);
  const double G11 = std::fabs(GG - G1 * G1);
  const double G00 = std::fabs(GG - 1.0);
  const double F11 = std::fabs(E - G1 * G1);
  const double F00 = std::fabs(E - 1.0);
  const double F01 = std::fabs(E - G1);
  const double G01 = std::fabs(GG - G1);
  const double th = std::tan(w0 / 2.0);
  const double W2 = std::sqrt(G11 / G00) * (th * th);
  const double Dw = std::sqrt((E - GG) / (1.0 - E)) * w0 / (B * std::sqrt(G));
  const double DW = (1.0 + std::sqrt(F00 / F11) * W2) * std::tan(Dw / 2.0);
  const double C = F11 * (DW * DW) - 2.0 * W2 * (F01 - std::sqrt(F00 * F11));
  const double D = 2.0 * W2 * (G01 - std::sqrt(G00 * G11));
  const double Ac = std::sqrt((C + D) / F);
  const double Bc = std::sqrt((GG * C + E * D) / F);
  Raw r;
  // The numerator and denominator stay unnormalised here; DesignBiquad divides all six by a0
  // afterwards.
  r.b0 = G1 + W2 + Bc;
  r.b1 = -2.0 * (G1 - W2);
  r.b2 = G1 - Bc + W2;
  r.a0 = 1.0 + W2 + Ac;
  r.a1 = -2.0 * (1.0 - W2);
  r.a2 = 1.0 + W2 - Ac;
  return r;
}

// Band-pass (G0 = 0, G = 1) and notch (G0 = 1, G = 0) of the same family, with
// the band edges at half power.
Raw DesignBandNyquist(double w0, double q, double bandwidthFactor, double G0, double G) {
  const double P = kPiSquared;
  const double B = q * bandwidthFactor;
  // The bandwidth in radians is 2 atan(sin(w0/2)/B), so it narrows as Q or the table factor grows.
  const double Dw = 2.0 * std::atan(std::sin(w0 / 2.0) / B);
  const double rootE = std::sqrt(0.5);
  // Band edges at half power: E = 0.5.
  const double E = rootE * rootE;
  const double GG = G * G;
  const double G0G0 = G0 * G0;
  double F = std::fabs(GG - E);
  // Both callers pass G = 0 or G = 1, which gives F = 0.5. The replacement by 1 acts only for a
  // target gain whose square lies within 0.001 of 0.5.
  if (F < 0.001) F = 1.0;
  const double G00 = std::fabs(GG - G0G0);
  const double F00 = std::fabs(E - G0G0);
  const double w2 = w0 * w0;
  const double wp = w2 - P;
  const double Dw2 = Dw * Dw;
  const double G1 =
      std::sqrt((G0G0 * (wp * wp) + GG * F00 * P * Dw2 / F) / (wp * wp + F00 * P * Dw2 / F));
  const double G01 = std::fabs(GG - G0 * G1);
  const double G11 = std::fabs(GG - G1 * G1);
  const double F01 = std::fabs(E - G0 * G1);
  const double F11 = std::fabs(E - G1 * G1);
  const double th = std::tan(w0 / 2.0);
  const double W2 = std::sqrt(G11 / G00) * (th * th);
  const double DW = (1.0 + std::sqrt(F00 / F11) * W2) * std::tan(Dw / 2.0);
  const double C = F11 * (DW * DW) - 2.0 * W2 * (F01 - std::sqrt(F00 * F11));
  const double D = 2.0 * W2 * (G01 - std::sqrt(G00 * G11));
  const double Ac = std::sqrt((C + D) / F);
  const double Bc = std::sqrt((GG * C + E * D) / F);
  // Unlike the peaking design, this one divides by N itself and sets a0 = 1, so the later division
  // by a0 changes nothing.
  const double N = 1.0 + W2 + Ac;
  Raw r;
  r.a0 = 1.0;
  r.b0 = (G1 + G0 * W2 + Bc) / N;
  r.b1 = -2.0 * (G1 - G0 * W2) / N;
  r.b2 = (G1 - Bc + G0 * W2) / N;
  r.a1 = -2.0 * (1.0 - W2) / N;
  r.a2 = (1.0 + W2 - Ac) / N;
  return r;
}

// Matched second-order designs (Vicanek 2016): poles of the analog prototype,
// zeros fitted to its magnitude at DC, Nyquist and the centre frequency.
Raw DesignMatched(BiquadType type, double freqHz, double gainDb, double q, double rate) {
  // fn is the frequency as a fraction of Nyquist; for example, 1000 Hz at 48000 Hz gives 0.041667.
  const double fn = freqHz / (rate / 2.0);
  const double halfPi = kPi / 2.0;
  double G = 1.0;
  double r = 0.0;
  double K = 0.0;
  bool cosineBranch = false;
  if (type == kBiquadPeakingMatched) {
    G = std::pow(10.0, gainDb / 20.0);
    // The pole radius shrinks as fn grows or q falls. The peaking variant also divides q's damping
    // term by sqrt(G), so the poles depend on the boost or cut.
    r = std::exp(-halfPi * fn / (q * std::sqrt(std::max(G, 0.0))));
    K = 4.0 * G * (q * q);
    cosineBranch = K > 1.0;
  } else {
    r = std::exp(-halfPi * fn / q);
    K = 4.0 * (q * q);
    // Complex poles (the cosine branch) occur when 4q² > 1, that is q > 0.5; otherwise the poles
    // are real and cosh gives a1. For q > 0 this is the same test as K > 1.
    cosineBranch = q + q > 1.0;
  }
  Raw c;
  c.a0 = 1.0;
  // The max with 0 keeps both square roots real at K = 1, where both branches give a1 = -2r.
  c.a1 = cosineBranch ? -2.0 * r * std::cos(std::sqrt(std::max(1.0 - 1.0 / K, 0.0)) * kPi * fn)
                      : -2.0 * r * std::cosh(std::sqrt(std::max(1.0 / K - 1.0, 0.0)) * kPi * fn);
  c.a2 = r * r;

  const double S = 1.0 + c.a1 + c.a2;
  const double A0 = S * S;
  const double A1r = 1.0 - c.a1 + c.a2;
  const double A1 = A1r * A1r;
  const double A2 = -4.0 * c.a2;
  const double sh = std::sin(halfPi * fn);
  const double phi1 = sh * sh;
  const double phi0 = 1.0 - phi1;
  // A0 is the squared denominator magnitude at DC, A1 the same at Nyquist, and A2 the cross term.
  // Weighted by phi1 = sin²(pi/2 · fn) and phi0 = 1 - phi1, they give R, the squared denominator
  // magnitude at the centre frequency.
  const double R = A0 * phi0 + A1 * phi1 + 4.0 * phi0 * phi1 * A2;

  switch (type) {
    case kBiquadPeakingMatched: {
      const double GG = G * G;
      const double R1 = R * GG;
      const double R2 = (4.0 * (phi0 - phi1) * A2 + (A1 - A0)) * GG;
      const double B2 = (R1 - R2 * phi1 - A0) / (4.0 * (phi1 * phi1));
      // Clamped at 0, so a value that rounding pushes just below 0 still gives a real square root.
      const double B1 = std::max(4.0 * (phi1 - phi0) * B2 + R2 + A0, 0.0);
      c.b1 = (S - std::sqrt(B1)) / 2.0;
      const double W = S - c.b1;
      c.b0 = (std::sqrt(std::max(W * W + B2, 0.0)) + W) / 2.0;
      c.b2 = -B2 / (4.0 * c.b0);
      break;
    }
    case kBiquadHighPassMatched:
      // b0, -2 b0, b0 is a double zero at DC. b0 scales it so the magnitude at the centre
      // frequency follows the prototype.
      c.b0 = std::sqrt(std::max(R, 0.0)) * q / (4.0 * phi1);
      c.b2 = c.b0;
      c.b1 = -2.0 * c.b0;
      break;
    case kBiquadLowPassMatched: {
      const double B1 = std::max((R * (q * q) - A0 * phi0) / phi1, 0.0);
      // b2 = 0 and b0 + b1 = S, so the DC gain (b0 + b1 + b2) / S is exactly 1.
      c.b0 = (std::sqrt(B1) + S) / 2.0;
      c.b1 = S - c.b0;
      c.b2 = 0.0;
      break;
    }
    default: {  // band-pass
      const double R2 = 4.0 * (phi0 - phi1) * A2 + (A1 - A0);
      const double B2 = (R - R2 * phi1) / (4.0 * (phi1 * phi1));
      const double B1 = std::max(4.0 * (phi1 - phi0) * B2 + R2, 0.0);
      c.b1 = -std::sqrt(B1) / 2.0;
      c.b0 = (std::sqrt(std::max(c.b1 * c.b1 + B2, 0.0)) - c.b1) / 2.0;
      // b2 = -b0 - b1 makes the numerator sum 0, which puts a zero at DC.
      c.b2 = -c.b0 - c.b1;
      break;
    }
  }
  return c;
}

// First-order bilinear designs; k halves the warped frequency of the
// oversampled variant.
Raw DesignFirstOrder(BiquadType type, double freqHz, double rate) {
  const double k = type == kBiquadLowPass1Oversampled ? 0.5 : 1.0;
  // M = cot(k · pi · f / rate). For example, f = rate/4 with k = 1 gives M = 1, L = 2, so the
  // low-pass has b0 = b1 = 0.5 and a1 = 0. The oversampled type halves the angle because its
  // section runs twice per sample.
  const double M = 1.0 / std::tan(k / rate * (kTwoPi * freqHz) * 0.5);
  const double L = M + 1.0;
  Raw r;
  switch (type) {
    case kBiquadHighPass1:
      r.b0 = M / L;
      r.b1 = -M / L;
      r.a0 = 1.0;
      r.a1 = (1.0 - M) / L;
      break;
    // b0 = a0 = M, so after normalisation the section passes its input unchanged.
    case kBiquadUnity:
      r.b0 = M;
      r.a0 = M;
      break;
    default:  // first-order low-pass, plain and oversampled
      r.b0 = 1.0 / L;
      r.b1 = 1.0 / L;
      r.a0 = 1.0;
      r.a1 = (1.0 - M) / L;
      break;
  }
  return r;
}

}  // namespace

void DesignBiquad(BiquadSection& s, BiquadType type, double freqHz, double gainDb, double q,
                  double rate) {
  // Both sets are cleared, with only the normalised a0 set to 1, so any early return below leaves
  // a section that outputs just the offset. The filter state is untouched.
  s.mType = type;
  for (double& c : s.mRawCoefs) c = 0.0;
  for (double& c : s.mCoefs) c = 0.0;
  s.mCoefs[kA0] = 1.0;

  const double w0 = (freqHz * kTwoPi) / rate;
  const double sn = std::sin(w0);
  const double cs = std::cos(w0);
  // At q = 0, alpha is infinite or NaN. Every type that uses alpha then yields a non-finite
  // quotient and keeps the cleared coefficients.
  const double alpha = sn / (q + q);

  Raw r;
  switch (type) {
    case kBiquadPeaking: {
      // A = 10^(gain/40), the square root of the linear gain, which the formulas split between
      // numerator and denominator; for example, +6 dB gives A ≈ 1.4125.
      const double A = std::pow(10.0, gainDb / 40.0);
      r.b0 = 1.0 + alpha * A;
      r.b1 = -2.0 * cs;
      r.b2 = 1.0 - alpha * A;
      r.a0 = 1.0 + alpha / A;
      r.a1 = -2.0 * cs;
      r.a2 = 1.0 - alpha / A;
      break;
    }
    case kBiquadHighPass:
      r.b0 = (1.0 + cs) / 2.0;
      r.b1 = -(1.0 + cs);
      r.b2 = (1.0 + cs) / 2.0;
      r.a0 = 1.0 + alpha;
      r.a1 = -2.0 * cs;
      r.a2 = 1.0 - alpha;
      break;
    case kBiquadLowPass:
      r.b0 = (1.0 - cs) / 2.0;
      r.b1 = 1.0 - cs;
      r.b2 = (1.0 - cs) / 2.0;
      r.a0 = 1.0 + alpha;
      r.a1 = -2.0 * cs;
      r.a2 = 1.0 - alpha;
      break;
    case kBiquadHighShelf:
    case kBiquadLowShelf: {
      const double A = std::pow(10.0, gainDb / 40.0);
      const double sq = 2.0 * std::sqrt(A) * alpha;
      const double Ap = A + 1.0;
      const double Am = A - 1.0;
      if (type == kBiquadHighShelf) {
        r.b0 = A * (Ap + Am * cs + sq);
        r.b1 = -2.0 * A * (Am + Ap * cs);
        r.b2 = A * (Ap + Am * cs - sq);
        r.a0 = Ap - Am * cs + sq;
        r.a1 = 2.0 * (Am - Ap * cs);
        r.a2 = Ap - Am * cs - sq;
      } else {
        r.b0 = A * (Ap - Am * cs + sq);
        r.b1 = 2.0 * A * (Am - Ap * cs);
        r.b2 = A * (Ap - Am * cs - sq);
        r.a0 = Ap + Am * cs + sq;
        r.a1 = -2.0 * (Am + Ap * cs);
        r.a2 = Ap + Am * cs - sq;
      }
      break;
    }
    // b0 = sin(w0)/2 equals q times alpha, so this band-pass peaks at gain q. The plain band-pass
    // below uses alpha and peaks at 1.
    case kBiquadBandPassSkirt:
      r.b0 = sn / 2.0;
      r.b1 = 0.0;
      r.b2 = -sn / 2.0;
      r.a0 = 1.0 + alpha;
      r.a1 = -2.0 * cs;
      r.a2 = 1.0 - alpha;
      break;
    case kBiquadBandPass:
      r.b0 = alpha;
      r.b1 = 0.0;
      r.b2 = -alpha;
      r.a0 = 1.0 + alpha;
      r.a1 = -2.0 * cs;
      r.a2 = 1.0 - alpha;
      break;
    case kBiquadNotch:
      r.b0 = 1.0;
      r.b1 = -2.0 * cs;
      r.b2 = 1.0;
      r.a0 = 1.0 + alpha;
      r.a1 = -2.0 * cs;
      r.a2 = 1.0 - alpha;
      break;
    case kBiquadAllPass:
      r.b0 = 1.0 - alpha;
      r.b1 = -2.0 * cs;
      r.b2 = 1.0 + alpha;
      r.a0 = 1.0 + alpha;
      r.a1 = -2.0 * cs;
      r.a2 = 1.0 - alpha;
      break;
    case kBiquadPeakingNyquist:
      // The factor depends on frequency and rate together; for example, 1000 Hz at 44100 Hz
      // selects row 990.
      r = DesignPeakingNyquist(w0, gainDb, q, BiquadBandwidthFactor(freqHz, rate));
      break;
    case kBiquadBandPassNyquist:
      r = DesignBandNyquist(w0, q, BiquadBandwidthFactor(freqHz, rate), 0.0, 1.0);
      break;
    case kBiquadNotchNyquist:
      r = DesignBandNyquist(w0, q, BiquadBandwidthFactor(freqHz, rate), 1.0, 0.0);
      break;
    case kBiquadLowPassOversampled: {
      // Designed at half of w0, since ProcessBiquad runs this type twice per input sample, with a
      // zero-stuffed second step and the output doubled.
      const double alphaHalf = std::sin(w0 / 2.0) / (q + q);
      const double cHalf = std::cos(w0 / 2.0);
      r.b0 = (1.0 - cHalf) / 2.0;
      r.b1 = 1.0 - cHalf;
      r.b2 = (1.0 - cHalf) / 2.0;
      r.a0 = 1.0 + alphaHalf;
      r.a1 = -2.0 * cHalf;
      r.a2 = 1.0 - alphaHalf;
      break;
    }
    case kBiquadHighPass1:
    case kBiquadLowPass1:
    case kBiquadLowPass1Oversampled:
    case kBiquadUnity:
      r = DesignFirstOrder(type, freqHz, rate);
      break;
    case kBiquadPeakingMatched:
    case kBiquadHighPassMatched:
    case kBiquadLowPassMatched:
    case kBiquadBandPassMatched:
      r = DesignMatched(type, freqHz, gainDb, q, rate);
      break;
    case kBiquadGain:
      r.b0 = DbToLinear(gainDb);
      r.a0 = 1.0;
      break;
    default:  // unknown type: every coefficient stays 0
      break;
  }

  // The raw set is stored even when it is rejected below, so it always shows the design as
  // computed.
  double* raw = s.mRawCoefs;
  raw[kA0] = r.a0;
  raw[kA1] = r.a1;
  raw[kA2] = r.a2;
  raw[kB0] = r.b0;
  raw[kB1] = r.b1;
  raw[kB2] = r.b2;
  // Written as !(|a0| > 0), so a NaN a0 also takes this return.
  if (!(std::fabs(r.a0) > 0.0)) return;  // a0 of 0: the section outputs only its offset

  double n[6];
  for (int i = 0; i < 6; ++i) n[i] = raw[i] / r.a0;
  // Some corners of the Nyquist and matched designs give square roots of
  // negative values or divisions by zero. Such a design is treated like a0 = 0,
  // so a bad setting gives silence instead of poisoning the state with NaN.
  for (double v : n)
    if (!std::isfinite(v)) return;
  // Only a fully finite set is copied, so mCoefs holds either all normalised values or the cleared
  // set.
  for (int i = 0; i < 6; ++i) s.mCoefs[i] = n[i];
}

}  // namespace varnolt
