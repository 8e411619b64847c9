#!/usr/bin/env python3
"""Times the desktop game's start-up: from exec to its first picture presented in the window.

Runs the game N times under an X display (an Xvfb it starts itself on --display unless one is
already there), with bench/startup_probe.cpp preloaded, and prints the median, the fastest and
the slowest run in milliseconds. With --sound it also runs the game a little longer on SDL's disk
audio driver and reports when the first sound (the menu music) reached the device.

    tools/startup_time.py [--build build/release] [--runs 15] [--display :51] [--sound] [--steps]

With --steps it also prints the median of each step the probe sees on the way (the libraries
loaded, SDL's subsystems, the window, the renderer, the font, the SVG rasterising summed over
threads, the present); the gaps between them are the game's own work.

Build the release preset first (the probe is the startup_probe target of bench/). The game runs
with a throwaway preferences file, so the real one is untouched. Only a benchmark: no test reads
these figures.

While it times, one other X client stays connected (`xprop -root -spy`), as a desktop always has
one: an Xvfb with no client left resets itself when the game quits, and the next run would wait
for that (10-15 ms more). --no-hold times that case.
"""
import argparse
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))


def start_xvfb(display):
    """An Xvfb on `display` unless something answers there already; the one started, or None."""
    probe = subprocess.run(["xdpyinfo", "-display", display], capture_output=True)
    if probe.returncode == 0:
        return None
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1920x1080x24"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if subprocess.run(["xdpyinfo", "-display", display], capture_output=True).returncode == 0:
            return xvfb
        time.sleep(0.05)
    xvfb.kill()
    sys.exit(f"startup_time: no X display came up on {display}")


def launch(game, probe, display, prefs, extra_env, wait):
    """Starts the game; `wait` None: until it ends itself, else that many seconds. Its stderr."""
    env = dict(os.environ, DISPLAY=display, LD_PRELOAD=probe, **extra_env)
    env["PAPERDOOR_PROBE_T0"] = str(time.monotonic_ns())
    proc = subprocess.Popen([game, "--prefs", prefs], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    if wait is None:
        _, err = proc.communicate(timeout=60)
        return err
    time.sleep(wait)
    proc.send_signal(signal.SIGTERM)  # the game takes it as the window closing
    try:
        _, err = proc.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        _, err = proc.communicate()
    return err


def first_sound_ms(err, raw):
    """Milliseconds from exec to the first sample off silence written to the disk device."""
    m = re.search(r"probe: audio open ([\d.]+) ms, (\d+) Hz, (\d+) channels, (\d+) bits", err)
    if not m or not os.path.exists(raw):
        return None
    opened, rate, channels, bits = float(m[1]), int(m[2]), int(m[3]), int(m[4])
    with open(raw, "rb") as f:
        data = f.read()
    # Silence is all zero bytes in the signed and float formats the mixer asks for.
    first = next((i for i, b in enumerate(data) if b), None)
    if first is None:
        return None
    frame = channels * bits // 8
    return opened + (first // frame) * 1000.0 / rate


def print_steps(steps, svg):
    """The median start, end and length of each step, in the order they start."""
    rows = []
    for name, spans in steps.items():
        rows.append((statistics.median(a for a, _ in spans), statistics.median(b for _, b in spans),
                     statistics.median(b - a for a, b in spans), name, len(spans)))
    print(f"  {'step':14} {'from':>8} {'to':>8} {'takes':>8}   (median ms since exec)")
    for start, end, took, name, n in sorted(rows):
        print(f"  {name:14} {start:8.1f} {end:8.1f} {took:8.1f}   ({n} runs)")
    if svg:
        print(f"  SVG rasterising up to the first picture: median "
              f"{statistics.median(ms for ms, _ in svg):.1f} ms summed over threads, "
              f"{statistics.median(n for _, n in svg):.0f} pictures or bands")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    ap.add_argument("--runs", type=int, default=15)
    ap.add_argument("--display", default=":51")
    ap.add_argument("--sound", action="store_true", help="also time the first sound (3 runs)")
    ap.add_argument("--steps", action="store_true", help="also the median of each step")
    ap.add_argument("--no-hold", action="store_true",
                    help="keep no other X client connected (the X server resets between runs)")
    args = ap.parse_args()
    game = os.path.join(args.build, "app", "paperdoor")
    probe = os.path.join(args.build, "bench", "libstartup_probe.so")
    for path in (game, probe):
        if not os.path.exists(path):
            sys.exit(f"startup_time: {path} is missing (build the release preset first)")

    xvfb = start_xvfb(args.display)
    hold = None
    if not args.no_hold:
        try:
            hold = subprocess.Popen(["xprop", "-display", args.display, "-root", "-spy"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except FileNotFoundError:
            print("startup_time: no xprop (x11-utils): the X server may reset between runs")
    try:
        with tempfile.TemporaryDirectory(prefix="paperdoor-startup-") as tmp:
            prefs = os.path.join(tmp, "prefs.json")
            launch(game, probe, args.display, prefs, {"PAPERDOOR_PROBE_EXIT": "1"}, None)  # warm
            times = []
            steps = {}  # name: [(from, to)], the first of that name in each run
            svg = []
            for _ in range(args.runs):
                err = launch(game, probe, args.display, prefs, {"PAPERDOOR_PROBE_EXIT": "1"}, None)
                m = re.search(r"probe: first present ([\d.]+) ms", err)
                if not m:
                    sys.exit("startup_time: the game presented no picture:\n" + err)
                times.append(float(m[1]))
                seen = set()
                for name, a, b in re.findall(r"probe: step (\S+) ([\d.]+) ([\d.]+) ms", err):
                    if name not in seen:
                        seen.add(name)
                        steps.setdefault(name, []).append((float(a), float(b)))
                m = re.search(r"probe: svg ([\d.]+) ms in (\d+)", err)
                if m:
                    svg.append((float(m[1]), int(m[2])))
            times.sort()
            print(f"first picture after exec: median {statistics.median(times):.1f} ms, "
                  f"fastest {times[0]:.1f}, slowest {times[-1]:.1f} ({len(times)} runs)")
            if args.steps:
                print_steps(steps, svg)
            if args.sound:
                raw = os.path.join(tmp, "sound.raw")
                env = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": raw}
                for _ in range(3):
                    err = launch(game, probe, args.display, prefs, env, 1.0)
                    pic = re.search(r"probe: first present ([\d.]+) ms", err)
                    heard = first_sound_ms(err, raw)
                    if not pic or heard is None:
                        print("first sound: none heard in 1 s")
                        continue
                    print(f"first picture {float(pic[1]):.1f} ms, first sound {heard:.1f} ms "
                          f"after exec ({heard - float(pic[1]):.1f} ms after the picture)")
    finally:
        if hold:
            hold.terminate()
            hold.wait()
        if xvfb:
            xvfb.terminate()
            xvfb.wait()


if __name__ == "__main__":
    main()
