/*
 * Computes analysis windows and converts spectra between polar and rectangular form. MakeWindow
 * fills a new array from a cosine-sum, linear or sinc formula, or hands the Kaiser types to
 * KaiserWindow, which evaluates BesselI0 at each sample. Either may finish with Normalise.
 * PolarToRect and RectToPolar pass a per-pair lambda to ConvertPairs, which handles the offsets,
 * the pair count and the order of traversal.
 */
#include "engine/dsp/SignalUtils.h"

#include <cmath>

#include "engine/dsp/Units.h"

namespace varnolt {
namespace {

// Modified Bessel function of order 0 by its power series; the term limit only
// guards non-finite arguments.
double BesselI0(double x) {
  // The series sums ((x/2)^k / k!)^2, and ratio carries the unsquared factor from term to term, so
  // no power or factorial is computed on its own. For x = 0 the first term is 0 and the loop ends
  // with a sum of 1.
  const double half = x / 2.0;
  double sum = 1.0;
  double ratio = 1.0;  // (x/2)^k / k!
  for (int k = 1; k < 1000; ++k) {
    ratio *= half / k;
    const double term = ratio * ratio;
    sum += term;
    // The comparison is negated so that a NaN term also ends the loop.
    if (!(term >= 1e-21 * sum)) break;
  }
  return sum;
}

void Normalise(double* out, int count) {
  double sum = 0.0;
  for (int i = 0; i < count; ++i) sum += out[i];
  for (int i = 0; i < count; ++i) out[i] /= sum;
}

template <typename Convert>
void ConvertPairs(const double* source, int sourceStart, double* destination, int destinationStart,
                  int length, Convert convert) {
  // An odd length leaves its last double untouched, and a null buffer or fewer than two doubles
  // does nothing.
  const int pairs = length / 2;
  if (source == nullptr || destination == nullptr || pairs <= 0) return;
  const double* s = source + sourceStart;
  double* d = destination + destinationStart;
  auto one = [&](int p) {
    // Both inputs are read before either output is written, so a pair converted onto itself comes
    // out right.
    const double a = s[2 * p];
    const double b = s[2 * p + 1];
    convert(a, b, d[2 * p], d[2 * p + 1]);
  };
  // When the data moves upward within one buffer, a forward pass would overwrite pairs it has not
  // yet read. With starts 0 and 2 and length 4, pair 0 would land on indices 2 and 3 before pair 1
  // is read from them, so the pass runs from the last pair back.
  if (source == destination && sourceStart < destinationStart) {
    for (int p = pairs - 1; p >= 0; --p) one(p);
  } else {
    for (int p = 0; p < pairs; ++p) one(p);
  }
}

}  // namespace

// The cut-off keeps 0 / 0 from being evaluated at or right around zero.
double Sinc(double x) { return std::fabs(x) < 1e-14 ? 1.0 : std::sin(x) / x; }

double* KaiserWindow(double* out, int count, double beta, bool normalise) {
  if (out == nullptr || count <= 0) return out;
  const double i0Beta = BesselI0(beta);
  const int half = count / 2;
  for (int i = 0; i < count; ++i) {
    // Offsets are centred on count/2 and divided by count - 1. For count 5 they run from -2 to 2
    // over 4, so x spans -0.5 to 0.5.
    const double x = static_cast<double>(i - half) / static_cast<double>(count - 1);
    out[i] = BesselI0(beta * std::sqrt(1.0 - x * x)) / i0Beta;
  }
  if (normalise) Normalise(out, count);
  return out;
}

static double KaiserBeta(int type) {
  switch (type) {
    case kWindowKaiser4: return 4.0;
    case kWindowKaiser5: return 5.0;
    case kWindowKaiser6: return 6.0;
    case kWindowKaiser8: return 8.0;
    default: return 0.0;
  }
}

std::unique_ptr<double[]> MakeWindow(int count, int type, bool normalise) {
  if (count <= 0) return nullptr;
  std::unique_ptr<double[]> w(new double[count]);
  double* out = w.get();
  // The four Kaiser types are consecutive in WindowType, so one range test picks them out.
  if (type >= kWindowKaiser4 && type <= kWindowKaiser8) {
    KaiserWindow(out, count, KaiserBeta(type), normalise);
    return w;
  }
  // c steps the cosine phase so that sample count - 1 completes a full turn. For count 5, c is
  // pi/2, and the Hann sample at i = 2 is 0.5 - 0.5 cos(pi) = 1.
  const double c = kTwoPi / (count - 1);
  const double mid = (count - 1) / 2.0;
  for (int i = 0; i < count; ++i) {
    double v;
    switch (type) {
      case kWindowBlackman:
        v = 0.42 - 0.5 * std::cos(i * c) + 0.08 * std::cos(2 * i * c);
        break;
      case kWindowRectangular:
        v = 1.0;
        break;
      case kWindowHann:
        v = 0.5 - 0.5 * std::cos(i * c);
        break;
      case kWindowTriangular:
        // Peaks at 1 in the middle and falls to 0 at both ends. For count 5, mid is 2, and i = 0
        // gives 1 - 2*2/4 = 0.
        v = 1.0 - std::fabs(i - mid) * 2.0 / (count - 1);
        break;
      case kWindowBlackmanHarris4:
        v = 0.358750287312166 - 0.4882901074726 * std::cos(i * c) +
            0.141279712970519 * std::cos(2 * i * c) - 0.011679892244715 * std::cos(3 * i * c);
        break;
      case kWindowFlatTop:
        v = 1.0 - 1.93 * std::cos(i * c) + 1.29 * std::cos(2 * i * c) -
            0.388 * std::cos(3 * i * c) + 0.028 * std::cos(4 * i * c);
        break;
      case kWindowHannSquared: {
        const double h = 0.5 - 0.5 * std::cos(i * c);
        v = h * h;
        break;
      }
      case kWindowSinc:
        v = Sinc((i - count / 2.0) / kPi * 0.25);
        break;
      case kWindowBlackmanHarris7:
        v = 0.2712203605850388 - 0.4334446123274422 * std::cos(i * c) +
            0.2180041228929303 * std::cos(2 * i * c) - 0.06578534329560609 * std::cos(3 * i * c) +
            0.01076186730534183 * std::cos(4 * i * c) -
            0.0007700127105808265 * std::cos(5 * i * c) +
            0.00001368088305992921 * std::cos(6 * i * c);
        break;
      // Reached by kWindowHamming and by any type not listed above.
      default:  // Hamming
        v = 0.53836 - 0.46164 * std::cos(i * c);
        break;
    }
    out[i] = v;
  }
  if (normalise) Normalise(out, count);
  return w;
}

void PolarToRect(const double* source, int sourceStart, double* destination, int destinationStart,
                 int length) {
  ConvertPairs(source, sourceStart, destination, destinationStart, length,
               [](double m, double phi, double& re, double& im) {
                 re = m * std::cos(phi);
                 im = m * std::sin(phi);
               });
}

void RectToPolar(const double* source, int sourceStart, double* destination, int destinationStart,
                 int length) {
  ConvertPairs(source, sourceStart, destination, destinationStart, length,
               [](double re, double im, double& m, double& phi) {
                 m = std::sqrt(re * re + im * im);
                 // atan2 gives the phase in (-pi, pi], for example pi for re = -1, im = 0.
                 phi = std::atan2(im, re);
               });
}

}  // namespace varnolt
