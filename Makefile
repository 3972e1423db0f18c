# The two commands of the README, plus a few conveniences.
PRESET ?= default
BUILD  := build/$(PRESET)
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
# A first configuration for `make run` leaves the tests and benchmarks out,
# so that it needs only what building and running the program need; one
# that exists keeps its choice (`make test` turns them on).
RUN_CONFIGURATION := $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DDREV_BUILD_TESTS=OFF -DDREV_BUILD_BENCH=OFF)

.PHONY: run test test-desktops deps run-deps configure build install uninstall bench fuzz package screenshots clean

run: run-deps
	cmake --preset $(PRESET) $(RUN_CONFIGURATION)
	cmake --build --preset $(PRESET) --target drev-keyboard
	./$(BUILD)/app/drev-keyboard

test: deps
	cmake --preset $(PRESET) -DDREV_BUILD_TESTS=ON -DDREV_BUILD_BENCH=ON
	cmake --build --preset $(PRESET)
	ctest --preset $(PRESET) -LE desktop

# GNOME Shell and KDE Plasma on Wayland in the real-kernel guest (tests/vm):
# two to six minutes each, and not exact yet on two cores (DEVELOPING.md),
# so not part of `make test`.
test-desktops:
	./scripts/install-deps.sh --desktops
	cmake --preset $(PRESET) -DDREV_BUILD_TESTS=ON -DDREV_BUILD_BENCH=ON
	cmake --build --preset $(PRESET)
	ctest --preset $(PRESET) -L desktop

run-deps:
	./scripts/install-deps.sh --run

deps:
	./scripts/install-deps.sh

configure: deps
	cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET)

# Into PREFIX (/usr/local unless given), with what the Debian package holds;
# uninstall removes exactly the files the last install wrote.
install: run-deps
	cmake --preset $(PRESET) $(RUN_CONFIGURATION)
	cmake --build --preset $(PRESET)
	cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	@test -f $(BUILD)/install_manifest.txt || { echo "nothing was installed from $(BUILD)"; exit 1; }
	xargs -d '\n' rm -fv < $(BUILD)/install_manifest.txt
	rm -f $(BUILD)/install_manifest.txt

# Configured as for `make test` (some benchmarks use the tests' programs);
# the script builds what each benchmark needs.
bench: deps
	cmake --preset $(PRESET) -DDREV_BUILD_TESTS=ON -DDREV_BUILD_BENCH=ON
	./scripts/run-benchmarks.sh $(BUILD)

# Each fuzz target under libFuzzer for FUZZ_SECONDS, with clang (fuzz/README.md).
fuzz:
	./scripts/install-deps.sh --fuzz
	./fuzz/run-fuzzers.sh $(FUZZ_SECONDS)

package: build
	cd $(BUILD) && cpack -G DEB

screenshots: build
	./tools/screenshots.sh $(BUILD)

clean:
	rm -rf build
