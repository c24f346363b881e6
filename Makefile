# The two set-up commands of the README: `make run` and `make test`. Both install what a fresh Debian 12
# machine lacks first. The build stays out of the source tree, in build/ (and build-asan/, build-tsan/,
# build-fuzz/).

JOBS ?= $(shell nproc)
# Tests run at once by the normal and AddressSanitizer steps: most of them wait (for the simulated keyboard's
# replies, for processes and displays) rather than compute, so twice the cores keeps the cores busy; the tests
# that must run alone are marked RUN_SERIAL. The ThreadSanitizer step, whose tests do compute, runs JOBS.
TEST_JOBS ?= $(shell echo $$(( $$(nproc) * 2 )))
FUZZ_SECONDS ?= 30
# make fuzz-long: each target runs until it has executed FUZZ_LONG_RUNS inputs, or for FUZZ_LONG_SECONDS.
FUZZ_LONG_RUNS ?= 1000000
FUZZ_LONG_SECONDS ?= 3600
# make soak: exchanges per thread of the device link's soak program (two threads).
SOAK_EXCHANGES ?= 50000

.PHONY: deps build run test check test-unit test-asan test-tsan fuzz fuzz-long soak bench clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

run: build
	@bash scripts/run.sh

test-unit: build
	ctest --test-dir build --output-on-failure -j $(TEST_JOBS)

test-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	LSAN_OPTIONS="suppressions=$(CURDIR)/tests/lsan_suppressions.txt" \
	  ctest --test-dir build-asan --output-on-failure -j $(TEST_JOBS)

# Only the test programs that exercise threads are built (the build preset lists them); the tests of the
# programs left unbuilt are the *_NOT_BUILT placeholders, skipped here, and so is the package check, which needs
# every program of the installation built. The session-bus tests are left out too (the service and window-model
# programs are not in the preset, and their tests and tesselctl's bus tests are skipped by name, should an older
# build have left those programs behind): their threads meet inside libdbus,
# GLib and QtDBus, which Debian builds without ThreadSanitizer, so it loses the hand-overs there and reports
# whatever memory passes through; the normal and AddressSanitizer runs test them. Two tests that read the installed
# data (language files, the effect table's words) are left out too: the TSan build does not make that data (the
# skin generator, built with the sanitizer, stops on reports inside Qt's thread pool). And two window tests whose
# reports have both sides in libQt6Core's memmove, with no frame of the program on either side: the presence
# thread's blocking call against the window thread painting a flip arrow, and two of Qt's pooled threads that the
# question before the profile manager's Apply starts; the normal and ASan runs keep all four.
test-tsan: deps
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan_suppressions.txt second_deadlock_stack=1" \
	  ctest --test-dir build-tsan --output-on-failure -j $(JOBS) \
	  -E '_NOT_BUILT$$|^PackageCheck\.|^TesselctlBus\.|^KeyboardBusTest\.|^KeyboardModelViewTest\.|^LightCommand\.JsonCarriesWhatTheTextShows$$|^KeyboardWindowInLanguagesTest\.FlipButtonsAndTheirArrowsSayWhichRowAClickShows$$|^KeyboardWindowTest\.RemovalClosesTheOpenDialogsAndThePresenceLogicHidesTheWindow$$|^KeyboardWindowTest\.TheProfileManagersApplyAsksAboutPendingEditsFirst$$'

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	bash scripts/run-fuzzers.sh $(FUZZ_SECONDS)

# The long runs, then what they learned merged into the corpus kept in the repository (fuzz/corpus/NAME).
fuzz-long: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	bash scripts/run-fuzzers.sh $(FUZZ_LONG_SECONDS) $(FUZZ_LONG_RUNS)
	bash scripts/merge-fuzz-corpus.sh

# Every check, one step after the other, with the minutes of each printed at the end.
test:
	@bash scripts/timed-steps.sh test-unit test-asan test-tsan fuzz

# The quick loop while editing: the normal build and its tests only.
check: test-unit

soak: build
	build/soak/device_soak $(SOAK_EXCHANGES)

bench: build
	bash scripts/run-bench.sh

clean:
	rm -rf build build-asan build-tsan build-fuzz build-package

# The pictures in docs/screenshots: the running program on the simulated keyboard under Xvfb
# (scripts/screenshots.sh). Not part of `make test`: it rewrites files of the repository.
.PHONY: screenshots
screenshots: build
	bash scripts/screenshots.sh

# A .deb of the programs, both request libraries, the installation data, the desktop files and the AppStream
# metainfo (CPack), then checked: its layout, stripped programs and libraries, valid metainfo. It is built in a
# build of its own, build-package/: optimised, without debug information, tests or benchmarks.
.PHONY: package
package: deps
	cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DTESSEL_BUILD_TESTS=OFF -DTESSEL_BUILD_BENCH=OFF
	cmake --build build-package --target package -j $(JOBS)
	bash packaging/check-deb-layout.sh "$$(ls -t build-package/tessel_*.deb | head -n 1)"
