"""The completion sound through the real binary: with a picture and a wave file of the same name
beside it, `bildsvep /s` plays the sound on the audio device once the picture stands whole. SDL's
disk audio driver writes what the device plays into a file, which the test reads."""

import os
import struct
import unittest
from array import array

import xsession as xs

TONE = 1234  # a sample value nothing else plays
TONE_FRAMES = 4410  # 0.2 s at 22050 Hz: 0.2 s at the device's 44100 Hz


def write_sound(path):
    data = struct.pack("<%dh" % TONE_FRAMES, *([TONE] * TONE_FRAMES))
    fmt = struct.pack("<HHIIHH", 1, 1, 22050, 44100, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt + b"data" + \
        struct.pack("<I", len(data)) + data
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


class CompletionSound(unittest.TestCase):
    def setUp(self):
        self.s = xs.Session(640, 480)
        xs.standard_desktop(640, 480).draw(self.s.x)
        self.audio = self.s.path("audio.raw")
        self.s.env.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=self.audio)
        pictures = self.s.path("bilder")
        os.makedirs(pictures)
        self.picture = os.path.join(pictures, "sol.bmp")
        xs.write_picture(self.picture, 64, 48)
        write_sound(os.path.join(pictures, "sol.wav"))

    def tearDown(self):
        self.s.close()

    def settings(self, play_sounds):
        os.makedirs(self.s.path("config/bildsvep"), exist_ok=True)
        with open(self.s.path("config/bildsvep/control.ini"), "w") as f:
            f.write("[ScreenSaver.Bildsvep]\nPlaySounds=%d\nFade=0\nDarken=0\nActiveList=1\n"
                    "NumEntries1=1\nEntry1_1=%s\n" % (play_sounds, self.picture))

    def tone_frames(self):
        if not os.path.exists(self.audio):
            return 0
        samples = array("h")
        with open(self.audio, "rb") as f:
            data = f.read()
        samples.frombytes(data[:len(data) // 2 * 2])
        return samples.count(TONE) // 2

    def test_the_finished_picture_plays_its_sound(self):
        self.settings(1)
        p, _ = self.s.start_saver()
        xs.wait_until(lambda: self.tone_frames() >= TONE_FRAMES * 2 * 0.95, 60,
                      "the picture's sound on the audio device")
        self.s.xdotool("key", "Escape")
        self.assertEqual(xs.exit_status(p, 5), 0)


if __name__ == "__main__":
    unittest.main()
