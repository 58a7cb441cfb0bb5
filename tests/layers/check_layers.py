#!/usr/bin/env python3
"""The layers hold: a file of each layer, compiled exactly as the build compiles it, fails on an
include of a layer above its own and builds with one of its own or below.

Usage: check_layers.py <compile_commands.json> <src folder>
"""
import json
import os
import shlex
import subprocess
import sys
import tempfile

# (folder whose compile command is used, header included, whether it must build)
CASES = [
    ("base", "base/clock.h", True),
    ("base", "models/order.h", False),
    ("models", "models/order.h", True),
    ("models", "store/sql_store.h", False),
    ("credentials", "credentials/credential.h", True),
    ("credentials", "state/auth_state.h", False),
    ("seed", "seed/seed_menu.h", True),
    ("seed", "state/inventory_repository.h", False),
    ("store", "models/order.h", True),
    ("store", "base/clock.h", True),
    ("store", "store/sql_store.h", True),
    ("store", "state/inventory_repository.h", False),
    ("store", "screens/home_shell.h", False),
    ("store", "services/navigator.h", False),
    ("state", "store/sql_store.h", True),
    ("state", "credentials/credential_table.h", True),
    ("state", "screens/home_shell.h", False),
    ("state", "export/csv_writer.h", False),
    ("screens", "state/inventory_repository.h", True),
    ("screens", "widgets/bar_chart.h", True),
]


def command_for(commands, src, folder):
    prefix = os.path.join(src, folder) + os.sep
    for entry in commands:
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        if path.startswith(prefix) and path.endswith(".cpp"):
            return entry
    sys.exit(f"no compile command for a file of {folder}/")


def compiles(entry, header, scratch):
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    flags = []
    skip = False
    for arg in args[1:]:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg in ("-MD", "-MMD"):
            continue
        flags.append(arg)
    probe = os.path.join(scratch, "probe.cpp")
    with open(probe, "w") as f:
        f.write(f'#include "{header}"\n')
    run = subprocess.run([args[0], *flags, "-fsyntax-only", probe], cwd=entry["directory"],
                         capture_output=True, text=True)
    return run.returncode == 0, run.stderr


def main():
    commands = json.load(open(sys.argv[1]))
    src = os.path.realpath(sys.argv[2])
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        for folder, header, must_build in CASES:
            built, errors = compiles(command_for(commands, src, folder), header, scratch)
            # Refused for the right reason: the header is not found from this layer.
            ok = built if must_build else (not built and f"{header}: No such file" in errors)
            if must_build and not built:
                detail = errors.strip().splitlines()[:3]
            elif not must_build and built:
                detail = ["built, but it climbs a layer"]
            elif not ok:
                detail = errors.strip().splitlines()[:3]
            else:
                detail = []
            print(f"{'PASS' if ok else 'FAIL'}: {folder}/ includes {header}: "
                  f"{'builds' if built else 'does not build'}")
            for line in detail:
                print("    " + line)
            failures += 0 if ok else 1
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
