#!/usr/bin/env python3
"""The real-kernel harness run from checkouts in other places than this one,
each a copy of the source tree with a copy of the build's programs: under
/tmp (the guest has a tmpfs of its own there) in a folder whose name has
blanks, with the build beside the tree in a folder whose name has a comma
too; and in a checkout that only its owner may enter (mode 0700, as a home
folder often is), the build inside it, where a scenario runs the program as
nobody; and the guest with systemd that the desktop groups boot, from a
checkout of mode 0700 with blanks in its path. One small scenario in each
place, one boot each.

usage: harness_paths.py BUILD_DIR
Exit status 77 (CTest's skip) when the machine lacks QEMU or the kernel.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vm  # noqa: E402

SKIP = 77

# The build's programs that the scenarios below run.
PROGRAMS = ["app/drev-keyboard", "tests/vm/drev-vm-input", "tests/vm/drev-vm-parport", "tools/drev-type/drev-type"]

# (checkout, and build tree, under the temporary folder; whether only its
#  owner may enter the checkout; the group and the scenario run from there)
PLACES = [
    ("a checkout/with blanks", "a build, beside it", False, "parport", "ppdev_missing_port"),
    ("user's checkout", "user's checkout/build", True, "parport", "direct_refused_without_root"),
    # The desktop groups' guest, which boots systemd.
    ("desktop's checkout/with blanks", "desktop's build, beside it", True,
     "systemd_guest", "session_runs_the_build"),
]


def not_a_build(folder, names):
    """What copying the source tree leaves out: git's store and build trees."""
    return [name for name in names
            if name == ".git" or os.path.exists(os.path.join(folder, name, "CMakeCache.txt"))]


def make_checkout(build, top, checkout, build_copy, private):
    source = os.path.join(top, checkout)
    shutil.copytree(vm.SOURCE_TREE, source, symlinks=True, ignore=not_a_build)
    copy = os.path.join(top, build_copy)
    for program in PROGRAMS:
        os.makedirs(os.path.dirname(os.path.join(copy, program)), exist_ok=True)
        shutil.copy2(os.path.join(build, program), os.path.join(copy, program))
    if private:
        os.chmod(source, 0o700)
    return source, copy


def main():
    build = os.path.realpath(sys.argv[1])
    try:
        vm.check_host()
    except vm.Unavailable as reason:
        print(f"SKIP: {reason}")
        return SKIP
    # /tmp itself, whatever TMPDIR says: there the guest's own tmpfs would hide it.
    top = tempfile.mkdtemp(prefix="drev vm paths ", dir="/tmp" if os.access("/tmp", os.W_OK) else None)
    failed = []
    try:
        os.chmod(top, 0o755)
        for checkout, build_copy, private, group, scenario in PLACES:
            source, copy = make_checkout(build, top, checkout, build_copy, private)
            where = f"{scenario} from {copy!r}" + (" (in a checkout of mode 0700)" if private else "")
            done = subprocess.run([sys.executable, os.path.join(source, "tests", "vm", "run_group.py"),
                                   copy, group, scenario],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=600)
            print(done.stdout, end="")
            if done.returncode == SKIP:
                return SKIP
            passed = done.returncode == 0 and f"PASS {scenario}" in done.stdout
            print(("PASS " if passed else "FAIL ") + where, flush=True)
            if not passed:
                failed.append(where)
    finally:
        shutil.rmtree(top, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
