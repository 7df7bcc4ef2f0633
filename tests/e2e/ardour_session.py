"""Runs mono tracks through plug-ins inside Ardour 7, headless, and returns what Ardour exported.

    from ardour_session import Track, Plugin, run_session
    out = run_session([Track("a", "in.wav", [Plugin("lua", "ACE Amplifier", {"Gain": 6.0})])])
    out["a"]   # array('f') of the track's exported output, sample-aligned with the input

Steps: a fresh HOME with a config that shows the Dummy backend and fixes the process-thread count;
the plug-in scanners (their exit code says nothing, their output does); ardour7-new_session with one
master channel per track; build_session.lua adds the tracks and plug-ins, wires track k to master
input k and records silence; the take files are overwritten with the inputs; ardour7-export writes
the master as 32-bit float. A sync track of known noise rides along in every session: an export
whose sync track does not come back sample-aligned is run again. See README.md for what goes
wrong and why each step is there.
"""
import os
import shutil
import subprocess
import tempfile
import time
import xml.etree.ElementTree as ET
from array import array
from dataclasses import dataclass, field

import numpy as np
import soundfile

ARDOUR_LIB = "/usr/lib/ardour7"
HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = ("ardour7-new_session", "ardour7-lua", "ardour7-export")

BUILD_ATTEMPTS = 3
EXPORT_ATTEMPTS = 8
# The extra track whose known noise shows where the export started; no test track may take its name.
SYNC_TRACK = "e2e-sync"
SYNC_SETTLED_SECONDS = 0.3  # the start ramps (see README.md) are over by then

# Environment variable naming the folder Ardour searches for each plug-in kind.
PATH_VARS = {"vst3": "VST3_PATH", "lxvst": "LXVST_PATH", "lv2": "LV2_PATH"}
LV2_DEFAULT_PATH = "/usr/lib/lv2:/usr/local/lib/lv2:/usr/lib/x86_64-linux-gnu/lv2"


@dataclass
class Plugin:
    kind: str                 # "lua" (Ardour's Lua DSP), "lv2", "vst3" or "lxvst" (Linux VST2)
    id: str                   # name, URI or unique id as Ardour lists it
    params: dict = field(default_factory=dict)  # parameter label (str) or control index (int) -> value


@dataclass
class Track:
    name: str
    input: object             # path of a mono WAV, or a sequence of float samples
    plugins: list = field(default_factory=list)
    after: list = field(default_factory=list)   # tracks to process before this one (one process thread)


class ArdourError(Exception):
    pass


def ardour_available():
    return all(shutil.which(t) for t in TOOLS) and os.path.isdir(ARDOUR_LIB)


def _write_config(home, process_threads):
    cfg = os.path.join(home, ".config", "ardour7")
    os.makedirs(cfg, exist_ok=True)
    with open(os.path.join(cfg, "config"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<Ardour>\n  <Config>\n'
                '    <Option name="hide-dummy-backend" value="0"/>\n'
                # Auto-connect runs on its own thread and can wire a new track to the master
                # after build_session.lua has wired it; nothing is connected but by the script.
                '    <Option name="output-auto-connect" value="0"/>\n'
                '    <Option name="input-auto-connect" value="0"/>\n'
                f'    <Option name="processor-usage" value="{process_threads}"/>\n'
                '  </Config>\n</Ardour>\n')


def _run(cmd, env, log, timeout, cwd=None):
    t0 = time.monotonic()
    proc = subprocess.run(cmd, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          stdin=subprocess.DEVNULL, timeout=timeout, text=True, errors="replace")
    log.write(f"$ {' '.join(cmd)}   [{time.monotonic() - t0:.2f} s, exit {proc.returncode}]\n")
    log.write(proc.stdout)
    log.flush()
    return proc


def scan_plugin(kind, path, env, log, timeout=120):
    """Runs Ardour's out-of-process scanner; raises unless it reports a usable plug-in."""
    scanner = {"vst3": "ardour-vst3-scanner", "lxvst": "ardour-vst-scanner"}.get(kind)
    if scanner is None:
        return
    senv = dict(env, LD_LIBRARY_PATH=ARDOUR_LIB + (":" + env["LD_LIBRARY_PATH"] if env.get("LD_LIBRARY_PATH") else ""))
    proc = _run([os.path.join(ARDOUR_LIB, scanner), "-f", path], senv, log, timeout)
    # The scanners exit 0 for a broken plug-in too: success shows only as a found plug-in and no
    # "[ERROR]" line (a bad library prints "[ERROR]: Could not load ...", and no cache is written).
    if proc.returncode != 0 or "[ERROR]" in proc.stdout or "Found Plugin" not in proc.stdout:
        raise ArdourError(f"scanner rejects {path}: {proc.stdout.strip()[-800:]}")


def _check_wiring(root, order):
    """Master input k must hear track k's output and nothing else."""
    heard = {}
    for port in root.iter("Port"):
        name = port.get("name", "")
        if name.startswith("Master/audio_in "):
            heard[int(name.split()[-1]) - 1] = sorted(c.get("other") for c in port.iter("Connection"))
    for channel, t in order:
        if heard.get(channel) != [f"{t.name}/audio_out 1"]:
            raise ArdourError(f"master input {channel + 1} hears {heard.get(channel)}, not only track {t.name}")


def _take_files(root, session_dir):
    """Maps track name -> recorded take file, from the saved session."""
    audio = os.path.join(session_dir, "interchange", os.path.basename(session_dir), "audiofiles")
    takes = {}
    for src in root.iter("Source"):
        owner = src.get("captured-for")
        if owner and src.get("type") == "audio":
            takes[owner] = os.path.join(audio, src.get("name"))
    return takes


def _lua_value(v):
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, (int, float)):
        return repr(v)
    return '"' + str(v).replace("\\", "\\\\").replace('"', '\\"') + '"'


def _spec_lua(spec):
    lines = ["SPEC = {"]
    for k in ("session_dir", "session_name", "driver", "record_samples", "record_timeout"):
        lines.append(f"  {k} = {_lua_value(spec[k])},")
    lines.append("  tracks = {")
    for channel, t in spec["tracks"]:
        lines.append(f"    {{ name = {_lua_value(t.name)}, channel = {channel}, plugins = {{")
        for p in t.plugins:
            params = ", ".join(f"{{ key = {_lua_value(k)}, value = {_lua_value(float(v))} }}" for k, v in p.params.items())
            lines.append(f"      {{ kind = {_lua_value(p.kind)}, id = {_lua_value(p.id)}, params = {{ {params} }} }},")
        lines.append("    } },")
    lines.append("  },\n}")
    return "\n".join(lines) + "\n"


def creation_order(tracks):
    """(master channel, track) pairs, each track after the tracks named in its `after` (stable).

    On one process thread Ardour runs the routes in creation order, every cycle."""
    names = {t.name for t in tracks}
    for t in tracks:
        missing = [a for a in t.after if a not in names]
        if missing:
            raise ArdourError(f"track {t.name} is ordered after unknown tracks {missing}")
    placed, order = set(), []
    pending = list(enumerate(tracks))
    while pending:
        ready = [(k, t) for k, t in pending if all(a in placed for a in t.after)]
        if not ready:
            raise ArdourError("tracks ordered after each other in a cycle: " + ", ".join(t.name for _, t in pending))
        k, t = ready[0]
        order.append((k, t))
        placed.add(t.name)
        pending.remove((k, t))
    return order


def sync_signal(frames):
    """The sync track's input: deterministic noise, so any shift of the export shows."""
    return np.random.default_rng(20261212).uniform(-0.1, 0.1, frames).astype(np.float32)


def export_offset(out, ref, settled, search=4096):
    """0 when out matches ref sample for sample from `settled` on; else the shift (samples, positive:
    the export starts late, so out leads ref) that matches best, or None when none does."""
    out, ref = np.asarray(out, dtype=np.float64), np.asarray(ref, dtype=np.float64)
    n = min(len(out), len(ref))
    if n > settled and np.max(np.abs(out[settled:n] - ref[settled:n])) < 1e-4:
        return 0
    seg = ref[settled:min(n, settled + 48000) - search]  # room for every lag either way
    best, best_score = None, 0.5
    for lag in range(-search, search + 1):
        lo = settled + lag
        if lo < 0 or lo + len(seg) > len(out):
            continue
        part = out[lo:lo + len(seg)]
        score = float(np.dot(part, seg)) / (float(np.sqrt(np.dot(part, part) * np.dot(seg, seg))) or 1.0)
        if score > best_score:
            best, best_score = -lag, score
    return best


def run_session(tracks, plugin_paths=(), rate=48000, process_threads=1, driver="50x Speed",
                workdir=None, keep=False, timeout=600, log=None, extra_env=None):
    """Returns {track name: array('f') exported output}, aligned with the inputs and as long as them.

    plugin_paths: (kind, path) pairs: a VST3 bundle, a Linux VST2 .so or an LV2 bundle to scan and
    put on Ardour's search path. process_threads: Ardour's "processor-usage" (1: every route is
    processed by one thread, in one order). driver: the Dummy backend's speed while recording.
    """
    if not ardour_available():
        raise ArdourError("Ardour 7 session tools not found")
    if process_threads != 1 and any(t.after for t in tracks):
        # Several threads run unconnected routes in any order; see README.
        raise ArdourError("ordering tracks needs process_threads=1")
    names = [t.name for t in tracks]
    if len(set(names)) != len(names) or not tracks or SYNC_TRACK in names:
        raise ArdourError(f"track names must be unique, at least one, and not {SYNC_TRACK}")
    inputs = {}
    for t in tracks:
        if isinstance(t.input, str):
            data, r = soundfile.read(t.input, dtype="float32", always_2d=True)
            if r != rate or data.shape[1] != 1:
                raise ArdourError(f"{t.input}: need mono at {rate} Hz, got {data.shape[1]} ch at {r} Hz")
            inputs[t.name] = array("f", data[:, 0].tobytes())
        else:
            inputs[t.name] = array("f", t.input)
    frames = max(len(v) for v in inputs.values())
    sync = sync_signal(frames)
    tracks = list(tracks) + [Track(SYNC_TRACK, array("f", sync.tobytes()))]
    inputs[SYNC_TRACK] = tracks[-1].input

    work = workdir or tempfile.mkdtemp(prefix="ardour-e2e-")
    os.makedirs(work, exist_ok=True)
    own_log = log is None
    log = log or open(os.path.join(work, "log.txt"), "w")
    try:
        home = os.path.join(work, "home")
        _write_config(home, process_threads)
        env = {k: v for k, v in os.environ.items() if not k.startswith(("ARDOUR", "VST", "LXVST", "LV2"))}
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_DATA_HOME=os.path.join(home, ".local", "share"))
        for kind, path in plugin_paths:
            var = PATH_VARS.get(kind)
            if var is None:
                raise ArdourError(f"unknown plug-in kind {kind}")
            folder = os.path.dirname(os.path.abspath(path.rstrip("/")))
            env[var] = folder + (":" + env[var] if env.get(var) else "")
            scan_plugin(kind, os.path.abspath(path), env, log)
        if "LV2_PATH" in env:
            # LV2_PATH replaces the default search path; keep Ardour's own and the system's plug-ins.
            env["LV2_PATH"] += ":" + LV2_DEFAULT_PATH
        env.update(extra_env or {})

        sess_dir, sess_name = os.path.join(work, "session"), "e2e"
        spec = dict(session_dir=sess_dir, session_name=sess_name, driver=driver,
                    # record a little past the end so every input sample lands inside the take
                    record_samples=frames + rate // 10, record_timeout=max(60.0, 4.0 * frames / rate),
                    tracks=creation_order(tracks))
        spec_path = os.path.join(work, "spec.lua")
        with open(spec_path, "w") as f:
            f.write(_spec_lua(spec))
        # On a loaded machine Ardour's tools now and then die of a signal, and a track now and
        # then records no take although it was armed; such a session is built again from scratch.
        for attempt in range(BUILD_ATTEMPTS):
            last = attempt == BUILD_ATTEMPTS - 1
            shutil.rmtree(sess_dir, ignore_errors=True)
            p = _run(["ardour7-new_session", "-s", str(rate), "-m", str(len(tracks)), sess_dir, sess_name],
                     env, log, timeout)
            if p.returncode != 0:
                if p.returncode > 0 or last:
                    raise ArdourError("ardour7-new_session failed, see " + log.name)
                log.write("E2E building the session again: ardour7-new_session died of a signal\n")
                continue
            p = _run(["ardour7-lua", os.path.join(HERE, "build_session.lua"), spec_path], env, log, timeout)
            errors = [l[len("E2E error "):] for l in p.stdout.splitlines() if l.startswith("E2E error ")]
            if not errors and "E2E done" in p.stdout:
                break
            retry = all(" takes, not 1" in e for e in errors) if errors else p.returncode < 0
            if not retry or last:
                raise ArdourError("building the session failed: " + ("; ".join(errors) or "see " + log.name))
            log.write(f"E2E building the session again: {'; '.join(errors) or 'ardour7-lua died of a signal'}\n")

        root = ET.parse(os.path.join(sess_dir, sess_name + ".ardour")).getroot()
        _check_wiring(root, spec["tracks"])
        takes = _take_files(root, sess_dir)
        for name, samples in inputs.items():
            take = takes.get(name)
            if take is None or not os.path.exists(take):
                raise ArdourError(f"no recorded take for track {name}")
            info = soundfile.info(take)
            if info.frames < len(samples):
                raise ArdourError(f"take of {name} is shorter ({info.frames}) than its input ({len(samples)})")
            # Same length as the take, so the region Ardour saved still covers the file exactly.
            padded = np.zeros(info.frames, dtype=np.float32)
            padded[:len(samples)] = np.frombuffer(array("f", samples).tobytes(), dtype=np.float32)
            soundfile.write(take, padded, info.samplerate, subtype="FLOAT")

        out_wav = os.path.join(work, "export.wav")
        # ardour7-export 7.3 corrupts its heap now and then (one run in ten alone, one in three
        # beside two other exports) and aborts; the file of such a run may hold garbage samples.
        # On a loaded machine it also now and then starts 16 samples into the session: every
        # channel then leads its input (a 500 Hz tone fits at cos(60 deg) = 0.5 of its gain).
        # Only a run that exits 0 with its sync track in place is taken.
        sync_channel = len(tracks) - 1  # master channel k is track k
        problems = []
        for attempt in range(EXPORT_ATTEMPTS):
            if os.path.exists(out_wav):
                os.remove(out_wav)
            p = _run(["ardour7-export", "-b", "float", "-o", out_wav, sess_dir, sess_name], env, log, timeout)
            if p.returncode != 0 or not os.path.exists(out_wav):
                problems.append(f"exit {p.returncode}")
                continue
            exported, erate = soundfile.read(out_wav, dtype="float32", always_2d=True)
            if erate != rate or exported.shape[1] != len(tracks):
                raise ArdourError(f"export has {exported.shape[1]} ch at {erate} Hz, expected {len(tracks)} at {rate}")
            if not np.all(np.abs(exported) < 1e3):  # NaN fails the test too
                problems.append("garbage samples")
                log.write("E2E export again: garbage samples\n")
                continue
            offset = export_offset(exported[:, sync_channel], sync, int(SYNC_SETTLED_SECONDS * rate))
            if offset == 0:
                break
            problems.append(f"sync track off by {offset} samples")
            log.write(f"E2E export again: the sync track came back off by {offset} samples\n")
        else:
            raise ArdourError(f"ardour7-export failed {EXPORT_ATTEMPTS} times ({', '.join(problems)}), see " + log.name)
        return {t.name: array("f", np.ascontiguousarray(exported[:len(inputs[t.name]), k]).tobytes())
                for k, t in enumerate(tracks) if t.name != SYNC_TRACK}
    except BaseException:
        keep = True  # the session and log.txt are what a failure is diagnosed from
        raise
    finally:
        if own_log:
            log.close()
        if not keep and workdir is None:
            shutil.rmtree(work, ignore_errors=True)


def plugin_latencies(kind, path, plugin_id, label, values, settle=0.3, workdir=None, timeout=300):
    """Inserts one plug-in on a track of a running session, its editor never opened, and sets the
    parameter `label` to each of `values` in turn (the host's values: plain for VST3, 0..1 for
    VST2), each set followed by a read of the parameter on Ardour's UI thread (as its GUI reads a
    control back). Returns [(value, latency read at once, latency read `settle` seconds later)]:
    what Ardour holds as the plug-in's latency (`nth_plugin(0):signal_latency()`) after the read."""
    steps = []
    for v in values:
        steps += [Step("set", value=v), Step("read")]
    rows = plugin_steps(kind, path, plugin_id, label, steps, settle, workdir, timeout)
    return [(float(v), rows[2 * i + 1].at_once, rows[2 * i + 1].later) for i, v in enumerate(values)]


@dataclass
class Step:
    """One step of plugin_steps: op "set" (value), "read", "save_preset" (name), "load_preset" (name)."""
    op: str
    value: float = 0.0
    name: str = ""


@dataclass
class StepResult:
    op: str
    value: float  # the value a "read" returned (the host's value), else -1
    at_once: int  # the latency Ardour holds right after the step
    later: int  # and `settle` seconds later


def plugin_steps(kind, path, plugin_id, label, steps, settle=0.3, workdir=None, timeout=300, step_timeout=None):
    """Inserts one plug-in on a track of a running session, its editor never opened, runs `steps`
    (see latency_session.lua) and returns a StepResult per step. A session that does not finish
    within `step_timeout` seconds per step (default: `timeout` in all) is killed and reported as a
    hang, naming the step it hung in."""
    if not ardour_available():
        raise ArdourError("Ardour 7 session tools not found")
    work = workdir or tempfile.mkdtemp(prefix="ardour-latency-")
    os.makedirs(work, exist_ok=True)
    ok = False
    lua_timeout = timeout if step_timeout is None else 60 + step_timeout * len(steps)
    with open(os.path.join(work, "log.txt"), "w") as log:
        try:
            home = os.path.join(work, "home")
            _write_config(home, 1)
            env = {k: v for k, v in os.environ.items() if not k.startswith(("ARDOUR", "VST", "LXVST", "LV2"))}
            env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                       XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_DATA_HOME=os.path.join(home, ".local", "share"))
            env[PATH_VARS[kind]] = os.path.dirname(os.path.abspath(path.rstrip("/")))
            scan_plugin(kind, os.path.abspath(path), env, log)
            sess_dir, sess_name = os.path.join(work, "session"), "latency"
            lua_steps = ", ".join(f"{{ op = {_lua_value(st.op)}, value = {float(st.value)!r}, name = {_lua_value(st.name)} }}"
                                  for st in steps)
            for attempt in range(BUILD_ATTEMPTS):  # the tools now and then die of a signal (README)
                shutil.rmtree(sess_dir, ignore_errors=True)
                p = _run(["ardour7-new_session", "-s", "48000", "-m", "1", sess_dir, sess_name], env, log, timeout)
                if p.returncode != 0:
                    continue
                spec_path = os.path.join(work, "spec.lua")
                with open(spec_path, "w") as f:
                    f.write(f"SPEC = {{ session_dir = {_lua_value(sess_dir)}, session_name = {_lua_value(sess_name)},"
                            f" kind = {_lua_value(kind)}, id = {_lua_value(plugin_id)}, label = {_lua_value(label)},"
                            f" settle = {settle!r}, steps = {{ {lua_steps} }} }}\n")
                try:
                    p = _run(["ardour7-lua", os.path.join(HERE, "latency_session.lua"), spec_path], env, log, lua_timeout)
                except subprocess.TimeoutExpired as e:
                    out = e.stdout.decode(errors="replace") if isinstance(e.stdout, bytes) else (e.stdout or "")
                    log.write(out)
                    begun = [l for l in out.splitlines() if l.startswith("E2E begin ")]
                    raise ArdourError(f"Ardour hung: ardour7-lua did not finish within {lua_timeout} s, last step begun: "
                                      f"{begun[-1][len('E2E begin '):] if begun else 'none'} (log: {log.name})")
                errors = [l for l in p.stdout.splitlines() if l.startswith("E2E error ")]
                if errors:
                    raise ArdourError("; ".join(errors))
                rows = [l.split()[3:] for l in p.stdout.splitlines() if l.startswith("E2E step ")]
                if "E2E done" in p.stdout and len(rows) == len(steps):
                    ok = True
                    return [StepResult(op, float(v), int(a), int(b)) for op, v, a, b in rows]
            raise ArdourError("the latency session failed, see " + log.name)
        finally:
            if ok and workdir is None:
                shutil.rmtree(work, ignore_errors=True)

