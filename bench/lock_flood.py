#!/usr/bin/env python3
"""The locked saver under a flood of 100 000 XTEST events (pointer moves with keys among them,
and keys alone), on Xvfb: the saver's CPU from the flood's start until it is quiet again, its
peak resident memory, and the time from the end of the flood until a key opens the password
dialog. Each figure is also given as a ratio to a reference of the same run: the CPU the X
server spent on the same flood, the saver's memory before the flood, and a key's time to the
dialog on a saver that saw no flood. The saver's CPU over as much wall time without a flood is
shown beside. BILDSVEP_BENCH_RUNS sets the runs (default 3)."""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
if not os.environ.get("BILDSVEP_BUILD_DIR"):
    os.environ["BILDSVEP_BUILD_DIR"] = os.path.join(HERE, "..", "build")

import attack  # noqa: E402
import xsession as xs  # noqa: E402


def to_dialog(L):
    start = time.monotonic()
    L.s.xdotool("key", "a")
    xs.wait_until(lambda: attack.YELLOW in L.s.x.screenshot().pixels, 30, "the dialog",
                  interval=0.005)
    return time.monotonic() - start


def one_run(s, L, keys_only):
    # The reference: a saver that saw no flood.
    L.start()
    time.sleep(0.5)
    reference_dialog = to_dialog(L)
    attack.close_dialog(L)
    rss0 = attack.resident_mb(L.p.pid)
    cpu0 = attack.cpu_seconds(L.p.pid)
    server0 = attack.cpu_seconds(s.xvfb.pid)
    start = time.monotonic()
    sent = attack.flood(s, 100000, keys_only)
    peak = attack.until_quiet(L.p.pid)
    wall = time.monotonic() - start
    cpu = attack.cpu_seconds(L.p.pid) - cpu0
    server = attack.cpu_seconds(s.xvfb.pid) - server0
    attack.close_dialog(L)
    dialog = to_dialog(L)
    attack.close_dialog(L)
    # The same wall time without a flood.
    cpu1 = attack.cpu_seconds(L.p.pid)
    time.sleep(wall)
    idle = attack.cpu_seconds(L.p.pid) - cpu1
    L.p.kill()
    L.p.wait()
    L.close()
    return dict(sent=sent, cpu=cpu, server=server, idle=idle, rss0=rss0, peak=peak, dialog=dialog,
                reference_dialog=reference_dialog)


def main():
    runs = int(os.environ.get("BILDSVEP_BENCH_RUNS", "3"))
    for keys_only in (False, True):
        results = []
        with xs.Session(640, 480) as s:
            L = attack.Locked(s)
            for _ in range(runs):
                results.append(one_run(s, L, keys_only))
        name = "keys" if keys_only else "moves_and_keys"
        for key, ratio in (("cpu", lambda r: r["cpu"] / max(r["server"], 0.01)),
                           ("peak", lambda r: r["peak"] / r["rss0"]),
                           ("dialog", lambda r: r["dialog"] / r["reference_dialog"])):
            values = [r[key] for r in results]
            ratios = [ratio(r) for r in results]
            print("flood_%s %-6s %.2f..%.2f (ratio to the reference %.2f..%.2f); sent in %.2f..%.2f s"
                  % (name, key, min(values), max(values), min(ratios), max(ratios),
                     min(r["sent"] for r in results), max(r["sent"] for r in results)))
        for r in results:
            print("  run: cpu %.2f s (X server %.2f s; the saver without a flood %.2f s), rss %.0f"
                  " -> %.0f MB, dialog %.3f s (reference %.3f s)"
                  % (r["cpu"], r["server"], r["idle"], r["rss0"], r["peak"], r["dialog"],
                     r["reference_dialog"]))


if __name__ == "__main__":
    main()
