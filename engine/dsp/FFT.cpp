/*
 * Radix-2 transforms in place. FFTComplex reorders the values by bit reversal and then runs
 * log2(n) butterfly stages. FFTReal treats n reals as n/2 complex values and uses FFTComplex on
 * them, splitting that result into the real spectrum or packing the spectrum back before the
 * inverse.
 */
#include "engine/dsp/FFT.h"

#include <cmath>
#include <utility>

#include "engine/dsp/Units.h"

namespace varnolt {
namespace {

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

void FFTComplex(double* data, int n, int sign) {
  if (data == nullptr || !IsPowerOfTwo(n)) return;
  const int nn = n * 2;

  // Bit-reversal reordering of the complex values.
  int j = 0;
  // With i stepping over complex slots, j is i's bit-reversed counterpart, and each pair swaps
  // once, when j > i; e.g. with n = 8, slot 1 swaps with slot 4.
  for (int i = 0; i < nn; i += 2) {
    if (j > i) {
      std::swap(data[j], data[i]);
      std::swap(data[j + 1], data[i + 1]);
    }
    int m = n;
    while (m >= 2 && j >= m) {
      j -= m;
      m >>= 1;
    }
    j += m;
  }

  // Danielson-Lanczos butterflies; the twiddle advances by a recurrence.
  for (int mmax = 2; nn > mmax; mmax <<= 1) {
    const int istep = mmax << 1;
    const double theta = sign * (kTwoPi / mmax);
    const double wtemp = std::sin(0.5 * theta);
    // wpr is cos(theta) - 1 and wpi is sin(theta), so the update at the end of each m pass
    // multiplies w by e^(i theta).
    const double wpr = -2.0 * wtemp * wtemp;
    const double wpi = std::sin(theta);
    double wr = 1.0;
    double wi = 0.0;
    for (int m = 0; m < mmax; m += 2) {
      for (int i = m; i < nn; i += istep) {
        const int k = i + mmax;
        const double tr = wr * data[k] - wi * data[k + 1];
        const double ti = wr * data[k + 1] + wi * data[k];
        data[k] = data[i] - tr;
        data[k + 1] = data[i + 1] - ti;
        data[i] += tr;
        data[i + 1] += ti;
      }
      const double w = wr;
      wr = wr + (wr * wpr - wi * wpi);
      wi = wi + (wi * wpr + w * wpi);
    }
  }

  if (sign == -1) {
    const double scale = 1.0 / n;
    for (int i = 0; i < nn; ++i) data[i] *= scale;
  }
}

void FFTReal(double* data, int n, int sign) {
  if (data == nullptr || n < 2 || !IsPowerOfTwo(n)) return;
  const double theta = sign * (kPi / (n >> 1));
  const double c2 = -sign * 0.5;
  if (sign == 1) FFTComplex(data, n >> 1, 1);

  const double wtemp = std::sin(0.5 * theta);
  const double wpr = -2.0 * wtemp * wtemp;
  const double wpi = std::sin(theta);
  // The twiddle starts one step on, at e^(i theta), since bin 0 and the Nyquist bin are finished
  // after the loop; e.g. with n = 8 there is one pass, i = 2 with i3 = 6.
  double wr = 1.0 + wpr;
  double wi = wpi;
  for (int i = 2; i < (n >> 1); i += 2) {
    const int i3 = n - i;
    const double h1r = 0.5 * (data[i] + data[i3]);
    const double h1i = 0.5 * (data[i + 1] - data[i3 + 1]);
    const double h2r = -c2 * (data[i + 1] + data[i3 + 1]);
    const double h2i = c2 * (data[i] - data[i3]);
    data[i] = h1r + wr * h2r - wi * h2i;
    data[i + 1] = h1i + wr * h2i + wi * h2r;
    data[i3] = h1r - wr * h2r + wi * h2i;
    data[i3 + 1] = -h1i + wr * h2i + wi * h2r;
    const double w = wr;
    wr = wr + (wr * wpr - wi * wpi);
    wi = wi + (wi * wpr + w * wpi);
  }

  if (sign == 1) {
    const double d0 = data[0];
    const double d1 = data[1];
    // data[0] and data[1] hold the sums of the even and the odd samples; e.g. x = 1,1,1,1 gives 2
    // and 2, so DC is 4 and Nyquist is 0.
    data[0] = d0 + d1;  // DC
    data[n] = d0 - d1;  // Nyquist
    data[1] = 0.0;
    data[n + 1] = 0.0;
  } else if (sign == -1) {
    const double d0 = data[0];
    // This packs DC and Nyquist back into the half transform's bin 0; e.g. DC 4 and Nyquist 0 give
    // 2 and 2, and FFTComplex's 1/2 then returns 1+1i twice.
    data[0] = (d0 + data[n]) * 0.5;
    data[1] = (d0 - data[n]) * 0.5;
    data[n] = 0.0;
    data[n + 1] = 0.0;
    FFTComplex(data, n >> 1, -1);
  }
}

}  // namespace varnolt
