"""Audio files written through this machine's libsndfile (ctypes), for the formats ostra reads but
does not write: what the Windows and ARM checks hand to each build's ostra."""

import array
import ctypes

# libsndfile's format codes (major | subtype) of the inputs ostra reads but does not write.
READ_ONLY_FORMATS = {"mp3": 0x230000 | 0x0082, "rf64": 0x220000 | 0x0002, "w64": 0x0B0000 | 0x0006,
                     "aifc": 0x020000 | 0x0006}


class _Info(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def write_stereo(path, fmt, samples, rate):
    """Interleaved stereo float samples into path in libsndfile's format fmt (MP3 through LAME);
    False when libsndfile cannot open it for writing."""
    lib = ctypes.CDLL("libsndfile.so.1")
    lib.sf_open.restype = ctypes.c_void_p
    lib.sf_writef_float.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_float), ctypes.c_int64]
    lib.sf_close.argtypes = [ctypes.c_void_p]
    info = _Info(0, rate, 2, fmt, 0, 0)
    handle = lib.sf_open(path.encode(), 0x20, ctypes.byref(info))  # SFM_WRITE
    if not handle:
        return False
    floats = array.array("f", samples)
    lib.sf_writef_float(handle, (ctypes.c_float * len(floats)).from_buffer(floats), len(floats) // 2)
    lib.sf_close(handle)
    return True
