# Shared by the install checks. CTest passes, in the environment:
#   DREV_BUILD_DIR  the build tree        DREV_VERSION  the project version
#   DREV_STAGE      the staging folder    DREV_DEB_DIR  where the package is built
#   DREV_PROGRAMS   every program the package is meant to hold
#   DREV_BUILT      those of them that this build tree has
set -uo pipefail

readonly SKIP=77
failures=0
skipped=()

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
note_skip() { echo "skipped: $*"; skipped+=("$*"); }

# Exit 1 if a check failed, 77 if none failed but some were skipped.
finish() {
  if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  if ((${#skipped[@]} > 0)); then
    exit "$SKIP"
  fi
  exit 0
}

is_built() { [[ " $DREV_BUILT " == *" $1 "* ]]; }
missing_programs() {
  local p
  for p in $DREV_PROGRAMS; do is_built "$p" || echo "$p"; done
}

# The app id is the name of the one desktop entry that is installed; the
# checks then hold every other file to that name.
app_id_in() {
  local entries=("$1"/usr/share/applications/*.desktop)
  if ((${#entries[@]} != 1)) || [[ ! -f ${entries[0]} ]]; then
    echo "expected exactly one desktop entry in $1/usr/share/applications" >&2
    return 1
  fi
  basename "${entries[0]}" .desktop
}

# Every file a complete install holds, relative to the root, sorted.
expected_files() {
  local id=$1 p
  {
    for p in $DREV_BUILT; do echo "usr/bin/$p"; done
    for p in $DREV_PROGRAMS; do echo "usr/share/man/man1/$p.1.gz"; done
    echo "usr/share/applications/$id.desktop"
    echo "usr/share/metainfo/$id.metainfo.xml"
    echo "usr/share/icons/hicolor/32x32/apps/$id.png"
    echo "usr/share/icons/hicolor/scalable/apps/$id.svg"
    echo "usr/lib/udev/rules.d/70-drev-keyboard-uinput.rules"
    echo "usr/share/drev-keyboard/udev/70-drev-keyboard-chord-pad.rules"
    echo "usr/share/libinput/30-drev-keyboard.quirks"
    echo "usr/share/man/man5/drev-keyboard-layout.5.gz"
    for p in german french spanish nordic polish; do echo "usr/share/drev-keyboard/layouts/$p.layout"; done
    echo "usr/share/doc/drev-keyboard/changelog.gz"
    echo "usr/share/doc/drev-keyboard/copyright"
  } | LC_ALL=C sort
}

# Runs a program with no display and a private runtime folder, as a user's
# `--version` or a package script would.
run_without_display() {
  local runtime
  runtime=$(mktemp -d)
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" "$@"
  local status=$?
  rm -rf "$runtime"
  return $status
}

# Checks that PROGRAM --version prints exactly "NAME VERSION" and nothing
# on standard error.
check_version() {
  local program=$1 name errors out
  name=$(basename "$program")
  errors=$(mktemp)
  out=$(run_without_display "$program" --version 2>"$errors")
  local status=$?
  if ((status != 0)); then
    fail "$program --version exited $status: $out $(cat "$errors")"
  elif [[ $out != "$name $DREV_VERSION" ]]; then
    fail "$program --version printed '$out', expected '$name $DREV_VERSION'"
  elif [[ -s $errors ]]; then
    fail "$program --version also wrote to standard error: $(cat "$errors")"
  fi
  rm -f "$errors"
}
