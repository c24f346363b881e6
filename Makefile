# The two set-up commands of the README: `make run` and `make test`. Both install what a fresh Debian 12
# machine lacks first. The build stays out of the source tree, in build/ (and build-asan/, build-fuzz/).

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30

.PHONY: deps build run test test-unit test-asan fuzz bench clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

run: build
	@bash scripts/run.sh

test-unit: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

test-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	bash scripts/run-fuzzers.sh $(FUZZ_SECONDS)

test: test-unit test-asan fuzz

bench: build
	bash scripts/run-bench.sh

clean:
	rm -rf build build-asan build-fuzz build-package

# A .deb of the programs, both request libraries, the installation data, the desktop files and the AppStream
# metainfo (CPack), then checked: its layout, stripped programs and libraries, valid metainfo. It is built in a
# build of its own, build-package/: optimised, without debug information, tests or benchmarks.
.PHONY: package
package: deps
	cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DTESSEL_BUILD_TESTS=OFF -DTESSEL_BUILD_BENCH=OFF
	cmake --build build-package --target package -j $(JOBS)
	bash packaging/check-deb-layout.sh "$$(ls -t build-package/tessel_*.deb | head -n 1)"
