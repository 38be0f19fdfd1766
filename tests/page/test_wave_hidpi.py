"""The waveform strip's canvas at a device pixel ratio of 2 (GTK scaled by two)."""
import os

os.environ["GDK_SCALE"] = "2"

import test_wave  # noqa: E402
from pagecase import main  # noqa: E402


class PixelsAtTwo(test_wave.Pixels):
    dpr = 2
    width, height = 900, 400


del test_wave.Pixels
del test_wave.Pointer

if __name__ == "__main__":
    main()
