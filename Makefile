# The two commands of the README, plus a few conveniences.
PRESET ?= default
BUILD  := build/$(PRESET)
FUZZ_SECONDS ?= 60

.PHONY: run test deps configure build bench fuzz package screenshots clean

run: build
	./$(BUILD)/app/drev-keyboard

test: deps configure
	cmake --build --preset $(PRESET)
	ctest --preset $(PRESET)

deps:
	./scripts/install-deps.sh

configure: deps
	cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET)

bench: build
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
