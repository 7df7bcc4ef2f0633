#pragma once
// Small general-purpose signal helpers: sinc, analysis windows and the
// conversion of spectra between rectangular and polar form.
#include <memory>

namespace varnolt {

// sin(x) / x, and 1 near 0.
double Sinc(double x);

// Window shapes of MakeWindow; any other value gives a Hamming window.
enum WindowType : int {
  kWindowBlackman = 1,
  kWindowKaiser4 = 2,
  kWindowKaiser5 = 3,
  kWindowKaiser6 = 4,
  kWindowKaiser8 = 5,
  kWindowRectangular = 6,
  kWindowHann = 7,
  kWindowTriangular = 8,
  kWindowBlackmanHarris4 = 9,
  kWindowFlatTop = 10,
  kWindowHannSquared = 11,
  kWindowSinc = 12,
  kWindowBlackmanHarris7 = 13,
  kWindowHamming = 14,
};

// Kaiser window of `count` samples into out (returned). The sample offsets run
// from -trunc(count/2) and are divided by count - 1. With normalise the samples
// are divided by their sum.
double* KaiserWindow(double* out, int count, double beta, bool normalise);

// A new window of `count` samples (count >= 2 for a meaningful shape; null for
// count <= 0). With normalise the samples are divided by their sum.
std::unique_ptr<double[]> MakeWindow(int count, int type, bool normalise);

// Pairs (magnitude, phase) <-> (re, im) over `length` doubles from the given
// starts. The same buffer may be given twice, also shifted towards higher
// indices (then processed from the last pair back).
void PolarToRect(const double* source, int sourceStart, double* destination, int destinationStart,
                 int length);
void RectToPolar(const double* source, int sourceStart, double* destination, int destinationStart,
                 int length);

}  // namespace varnolt
