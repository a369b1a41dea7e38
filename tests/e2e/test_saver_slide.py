"""Tiles are seen sliding on the real display: screenshots taken in quick succession while
`bildsvep /s` runs catch a tile part of the way into the hole, the strip behind it black, and
later screenshots of the same move show it further on, whether the server has shared memory
for the frames or not. With SlideTime=0 a move is shown only when it is over, so no screenshot
ever catches a tile on its way."""

import os
import time
import unittest

import xsession as xs

WIDTH, HEIGHT = 640, 480
# The server as it comes, and one without shared memory (the frames then go another way).
SERVERS = [("shared memory", ()), ("no shared memory", ("-extension", "MIT-SHM"))]


def cells(shot, tw, th):
    """Each cell's pixels, by its top-left corner."""
    return {(x0, y0): xs._cell(shot.pixels, WIDTH, x0, y0, tw, th)
            for y0 in range(0, HEIGHT, th) for x0 in range(0, WIDTH, tw)}


def column_strip(pixels, x0, y0, w, h):
    return b"".join(pixels[(y0 + j) * WIDTH + x0:(y0 + j) * WIDTH + x0 + w].tobytes()
                    for j in range(h))


def slide_position(shot, pair, tw, th, tiles):
    """Where a tile stands between the two cells of `pair` (left or upper first): its offset
    from the first cell, when the rest of the two cells is black; None otherwise."""
    (ax, ay), (bx, by) = pair
    horizontal = ay == by
    span = 2 * tw if horizontal else 2 * th
    for k in range(1, span // 2):
        if horizontal:
            tile = column_strip(shot.pixels, ax + k, ay, tw, th)
            rest = [column_strip(shot.pixels, ax, ay, k, th),
                    column_strip(shot.pixels, ax + k + tw, ay, tw - k, th)]
        else:
            tile = column_strip(shot.pixels, ax, ay + k, tw, th)
            rest = [column_strip(shot.pixels, ax, ay, tw, k),
                    column_strip(shot.pixels, ax, ay + k + th, tw, th - k)]
        if tile in tiles and all(r == bytes(len(r)) for r in rest):
            return k, tile
    return None


def positions(shots, desktop, tw, th):
    """For each screenshot that shows a slide under way: (index, pair of cells, tile, offset)."""
    expected = xs.bevelled(desktop, WIDTH, HEIGHT, tw, th)
    tiles = set(cells(xs.Image(WIDTH, HEIGHT, expected), tw, th).values())
    black = bytes(tw * th * 4)
    found = []
    for index, shot in enumerate(shots):
        odd = sorted(at for at, c in cells(shot, tw, th).items() if c != black and c not in tiles)
        if len(odd) != 2:
            continue
        (ax, ay), (bx, by) = odd
        if abs(ax - bx) // tw + abs(ay - by) // th != 1:
            continue
        seen = slide_position(shot, (odd[0], odd[1]), tw, th, tiles)
        if seen:
            found.append((index, tuple(odd), seen[1], seen[0]))
    return found


class SaverSlide(unittest.TestCase):
    def run_saver(self, slide_time, server_args=()):
        with xs.Session(WIDTH, HEIGHT, server_args=server_args) as s:
            desktop = xs.standard_desktop(WIDTH, HEIGHT)
            desktop.draw(s.x)
            if slide_time is not None:
                os.makedirs(s.path("config/bildsvep"), exist_ok=True)
                with open(s.path("config/bildsvep/control.ini"), "w") as f:
                    f.write("[ScreenSaver.Bildsvep]\nSlideTime=%d\n" % slide_time)
            p, _ = s.start_saver()
            size, problems = xs.check_grid(s.x.screenshot(), desktop.pixels())
            self.assertEqual(problems, [])
            shots = []
            end = time.monotonic() + 2.0
            while time.monotonic() < end:
                shots.append(s.x.screenshot())
            s.xdotool("key", "space")
            self.assertEqual(xs.exit_status(p, 10), 0)
        return shots, desktop.pixels(), size

    def test_frames_show_the_tile_part_of_the_way_behind_its_black_strip(self):
        for server, server_args in SERVERS:
            with self.subTest(server=server):
                shots, desktop, (tw, th) = self.run_saver(None, server_args)  # the default pace
                self.check_moves_seen(positions(shots, desktop, tw, th), len(shots))

    def check_moves_seen(self, found, shot_count):
        offsets = {(pair, k) for _, pair, _, k in found}
        self.assertGreaterEqual(len(offsets), 4, "tiles caught on their way in %d screenshots"
                                % shot_count)
        # One move: screenshots in a row of the same tile between the same cells. It goes one
        # way only.
        moves = []
        for index, pair, tile, k in found:
            if moves and moves[-1][0] == index - 1 and moves[-1][1] == (pair, tile):
                moves[-1][0] = index
                moves[-1][2].append(k)
            else:
                moves.append([index, (pair, tile), [k]])
        furthest = max(len(set(ks)) for _, _, ks in moves)
        self.assertGreaterEqual(furthest, 2, "one move seen at two places at least")
        for _, _, ks in moves:
            steps = [b - a for a, b in zip(ks, ks[1:]) if b != a]
            self.assertTrue(all(d > 0 for d in steps) or all(d < 0 for d in steps), ks)

    def test_without_a_slide_time_a_move_is_shown_only_when_it_is_over(self):
        shots, desktop, (tw, th) = self.run_saver(0)
        self.assertGreater(len(shots), 20)
        self.assertEqual(positions(shots, desktop, tw, th), [])


if __name__ == "__main__":
    unittest.main()
