#pragma once
// In-place radix-2 transforms. Sign +1 is the forward transform,
// X[m] = sum x[k] exp(+2 pi i k m / n), unscaled; sign -1 is the inverse and
// scales so that a forward and inverse pair returns the input.

namespace varnolt {

// n complex values stored as interleaved re, im (2n doubles); n a power of two.
// Any other n leaves the data untouched.
void FFTComplex(double* data, int n, int sign);

// n real values (n a power of two, at least 2) in a buffer of n + 2 doubles.
// Forward: n/2 + 1 complex bins, bin 0 at data[0..1], the Nyquist bin at
// data[n..n+1] (imaginary parts of both 0). Inverse: the same layout back to n
// real values (data[n], data[n+1] are cleared).
void FFTReal(double* data, int n, int sign);

}  // namespace varnolt
