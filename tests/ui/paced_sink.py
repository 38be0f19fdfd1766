"""A sound device for the built app that keeps real time. ALSA's null device takes samples as fast
as they come, so the app's audio thread would spin a whole core; here ALSA's file plugin writes
WAV into a FIFO that a reader drains at the stream's own byte rate, and the audio thread waits on
it as it would on a sound card. The bench imports `start`; the scripts run this file twice:
  paced_sink.py declare HOME FIFO    names the device in HOME/.asoundrc, for processes started after
  paced_sink.py drain FIFO [COPY] &  drains FIFO until the shell that started it ends; with COPY,
                                     the samples played are appended there, raw.
"""
import ctypes
import os
import signal
import struct
import sys
import threading
import time


class Drain(threading.Thread):
    """Reads each stream the plugin opens, at its byte rate; `bytes` counts what it has read and
    `rate` is the last stream's bytes per second."""

    def __init__(self, fifo, copy=None):
        super().__init__(daemon=True)
        self.fifo, self.copy, self.bytes, self.rate = fifo, copy, 0, 0

    def run(self):
        # A reader kept open all along: a writer that opens the FIFO as the last stream's reader
        # closes would otherwise write into a FIFO without a reader, and die of SIGPIPE.
        self.keeper = os.open(self.fifo, os.O_RDONLY | os.O_NONBLOCK)
        while True:
            with open(self.fifo, "rb", buffering=0) as f:
                head = b""
                while len(head) < 44:
                    chunk = f.read(44 - len(head))
                    if not chunk:
                        break
                    head += chunk
                if len(head) < 44:
                    continue
                channels, rate = struct.unpack("<HI", head[22:28])
                bits = struct.unpack("<H", head[34:36])[0]
                # A header the plugin could not fill is taken as 48 kHz stereo float.
                self.rate = rate * channels * bits // 8 if head[:4] == b"RIFF" and 0 < rate * channels * bits else 384000
                copy = open(self.copy, "ab", buffering=0) if self.copy else None
                start, got = time.monotonic(), 0
                while True:
                    chunk = f.read(4096)
                    if not chunk:
                        break
                    if copy:
                        copy.write(chunk)
                    got += len(chunk)
                    self.bytes += len(chunk)
                    ahead = got / self.rate - (time.monotonic() - start)
                    if ahead > 0:
                        time.sleep(ahead)
                if copy:
                    copy.close()


def declare(home, fifo):
    """Makes the FIFO and names it the default device, for processes started from now on. Only the
    output goes through the plugin: it would write what it captures into the same file, a second
    stream in the FIFO. The input is the null device; the audio thread waits on the output."""
    if not os.path.exists(fifo):
        os.mkfifo(fifo)
    with open(os.path.join(home, ".asoundrc"), "w") as f:
        f.write('pcm.!default { type asym playback.pcm { type file slave.pcm "null" file "%s" format "wav" }'
                ' capture.pcm "null" }\n' % fifo)


def start(home, fifo, copy=None):
    declare(home, fifo)
    drain = Drain(fifo, copy)
    drain.start()
    return drain


if __name__ == "__main__":
    if sys.argv[1:2] == ["declare"] and len(sys.argv) == 4:
        declare(sys.argv[2], sys.argv[3])
    elif sys.argv[1:2] == ["drain"] and len(sys.argv) in (3, 4):
        # Ends with the shell that started it, even one killed before it could stop its jobs.
        ctypes.CDLL(None).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
        Drain(sys.argv[2], sys.argv[3] if len(sys.argv) == 4 else None).run()
    else:
        sys.exit(__doc__)
