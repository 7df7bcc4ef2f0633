"""Multichannel WAV reading and writing with the standard library only.

Python's wave module handles integer PCM only; the tests and the demonstration need 32-bit float
too (Ardour records and exports float). Channels are array('f') of samples in [-1, 1].
"""
import struct
from array import array

FORMAT_PCM = 1
FORMAT_FLOAT = 3
FORMAT_EXTENSIBLE = 0xFFFE


class WavError(Exception):
    pass


def _chunks(data):
    pos = 12
    while pos + 8 <= len(data):
        cid, size = struct.unpack_from("<4sI", data, pos)
        yield cid, data[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)


def read(path):
    """Returns (rate, [array('f') per channel])."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 12 or data[0:4] not in (b"RIFF", b"RF64") or data[8:12] != b"WAVE":
        raise WavError(f"{path}: not a WAV file")
    fmt = None
    body = None
    for cid, chunk in _chunks(data):
        if cid == b"fmt ":
            fmt = chunk
        elif cid == b"data":
            body = chunk
    if fmt is None or body is None:
        raise WavError(f"{path}: missing fmt or data chunk")
    tag, channels, rate, _, _, bits = struct.unpack_from("<HHIIHH", fmt, 0)
    if tag == FORMAT_EXTENSIBLE and len(fmt) >= 26:
        tag = struct.unpack_from("<H", fmt, 24)[0]
    width = bits // 8
    frames = len(body) // (width * channels)
    body = body[:frames * width * channels]
    if tag == FORMAT_FLOAT and bits == 32:
        inter = array("f", body)
    elif tag == FORMAT_FLOAT and bits == 64:
        inter = array("f", array("d", body))
    elif tag == FORMAT_PCM and bits == 16:
        inter = array("f", (v / 32768.0 for v in array("h", body)))
    elif tag == FORMAT_PCM and bits == 32:
        inter = array("f", (v / 2147483648.0 for v in array("i", body)))
    elif tag == FORMAT_PCM and bits == 24:
        # Widen each 3-byte sample to 4 bytes (low byte zero) and read as int32.
        wide = bytearray(len(body) // 3 * 4)
        wide[1::4] = body[0::3]
        wide[2::4] = body[1::3]
        wide[3::4] = body[2::3]
        inter = array("f", (v / 2147483648.0 for v in array("i", bytes(wide))))
    else:
        raise WavError(f"{path}: unsupported format tag {tag} with {bits} bits")
    return rate, [inter[c::channels] for c in range(channels)]


def write(path, rate, channels, bits=32):
    """Writes channels (equal-length sequences of floats) as 32-bit float or 24-bit PCM."""
    n = len(channels)
    frames = len(channels[0]) if n else 0
    if any(len(c) != frames for c in channels):
        raise WavError("channels differ in length")
    inter = array("f", bytes(4 * n * frames))
    for c, chan in enumerate(channels):
        inter[c::n] = chan if isinstance(chan, array) and chan.typecode == "f" else array("f", chan)
    if bits == 32:
        tag, payload = FORMAT_FLOAT, inter.tobytes()
    elif bits == 24:
        ints = array("i", (max(-8388608, min(8388607, round(v * 8388608.0))) << 8 for v in inter))
        raw = ints.tobytes()
        payload = bytearray(len(raw) // 4 * 3)
        payload[0::3] = raw[1::4]
        payload[1::3] = raw[2::4]
        payload[2::3] = raw[3::4]
        tag = FORMAT_PCM
    else:
        raise WavError(f"unsupported bit depth {bits}")
    width = bits // 8
    fmt = struct.pack("<HHIIHH", tag, n, rate, rate * n * width, n * width, bits)
    if tag == FORMAT_FLOAT:
        fmt += struct.pack("<H", 0)  # cbSize: formats other than integer PCM carry it
    chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt
    if tag == FORMAT_FLOAT:
        # Float files carry a fact chunk with the frame count.
        chunks += b"fact" + struct.pack("<II", 4, frames)
    chunks += b"data" + struct.pack("<I", len(payload)) + payload
    if len(payload) & 1:
        chunks += b"\0"
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks)
