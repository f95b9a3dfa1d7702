# Entry points: `make run` builds the optimised program and runs it on examples/input_file.txt;
# `make test` builds and runs the test suite twice, as is and under the sanitizers.
# Every build that checks the code (test, lint, fuzz, and so .ci/run) turns compiler warnings
# into errors whatever the environment; the builds for users (build, run, picture, bench) only
# show them, so that a newer compiler's new warning never stops someone from running the program.

NPROC := $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS := -DFLOORPLAN_WARNINGS_AS_ERRORS=OFF
CHECK_FLAGS := -DFLOORPLAN_WARNINGS_AS_ERRORS=ON
SOURCES := $(wildcard src/*/*.h src/*/*.cpp tests/*.h tests/*.cpp bench/*.cpp fuzz/*.cpp)
# The test builds keep assertions but are optimised: every end-to-end run anneals 20713 steps,
# and one of them runs under valgrind. The checking build compiles the benchmarks too (without
# running them), so that a change to what they call cannot leave `make bench` broken.
TEST_FLAGS := -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O2" -DFLOORPLAN_REQUIRE_TESTS=ON \
  $(CHECK_FLAGS)

.PHONY: all build run picture test test-debug test-sanitize test-threads bench fuzz lint format clean mutants \
  golden-text

all: build

build:
	scripts/require libcli11-dev header CLI/CLI.hpp
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DFLOORPLAN_BUILD_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build --target floorplan floorplan-lab -j $(NPROC)

run: build
	cd examples && ../build/floorplan

# The README's picture: a seeded run of the lab on the example input.
picture: build
	mkdir -p docs
	build/floorplan-lab --seed 7 --input examples/input_file.txt --svg docs/example-run.svg >/dev/null
	build/floorplan-lab --seed 7 --blocks examples/small.blocks --nets examples/small.nets \
	  --pl examples/small.pl --svg docs/small-benchmark.svg >/dev/null
	build/floorplan-lab --seed 7 --blocks examples/small.blocks --nets examples/small.nets \
	  --pl examples/small.pl --whitespace 10 --svg-nets cpu --svg docs/small-outline.svg >/dev/null

test: test-debug test-sanitize test-threads

test-debug:
	scripts/require libcli11-dev header CLI/CLI.hpp
	scripts/require libgtest-dev header gtest/gtest.h
	scripts/require chromium command chromium
	scripts/require libxml2-utils command xmllint
	scripts/require libxml2-dev command xml2-config
	scripts/require valgrind command valgrind
	scripts/require libbenchmark-dev header benchmark/benchmark.h
	cmake -S . -B build/debug $(TEST_FLAGS) -DFLOORPLAN_BUILD_BENCHMARKS=ON
	cmake --build build/debug -j $(NPROC)
	ctest --test-dir build/debug --output-on-failure -j $(NPROC)

test-sanitize:
	scripts/require libcli11-dev header CLI/CLI.hpp
	scripts/require libgtest-dev header gtest/gtest.h
	scripts/require chromium command chromium
	scripts/require libxml2-utils command xmllint
	scripts/require libxml2-dev command xml2-config
	cmake -S . -B build/sanitize -DFLOORPLAN_SANITIZE=ON $(TEST_FLAGS)
	cmake --build build/sanitize -j $(NPROC)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir build/sanitize --output-on-failure -j $(NPROC)

# The tests that start threads, under ThreadSanitizer (the others run on one thread, and the
# builds above check them): the many starts and the multilevel search's clusters.
test-threads:
	scripts/require libcli11-dev header CLI/CLI.hpp
	scripts/require libgtest-dev header gtest/gtest.h
	scripts/require chromium command chromium
	scripts/require libxml2-utils command xmllint
	cmake -S . -B build/tsan -DFLOORPLAN_THREAD_SANITIZE=ON $(TEST_FLAGS)
	cmake --build build/tsan -j $(NPROC)
	TSAN_OPTIONS=halt_on_error=1:exitcode=66 \
	  ctest --test-dir build/tsan --output-on-failure -j $(NPROC) -R '(^|[.])(Starts|MultilevelJobs)'

# The text goldens (tests/golden/text: report, messages and exit status of a few runs) written
# anew by the lab as built, after a change of what the runs print that is meant; review the
# change with git diff before committing it.
golden-text:
	scripts/require libcli11-dev header CLI/CLI.hpp
	scripts/require libgtest-dev header gtest/gtest.h
	cmake -S . -B build/debug $(TEST_FLAGS)
	cmake --build build/debug --target floorplan-lab -j $(NPROC)
	tests/golden/check text_classic build/debug/floorplan-lab --record
	tests/golden/check text_benchmark build/debug/floorplan-lab --record

# Small faults applied to the source one at a time, each reported unless the suite fails
# (scripts/mutants lists them); a check to run by hand, not part of CI.
mutants:
	scripts/require libcli11-dev header CLI/CLI.hpp
	scripts/require libgtest-dev header gtest/gtest.h
	scripts/require libxml2-utils command xmllint
	scripts/require libxml2-dev command xml2-config
	scripts/require python3 command python3
	NPROC=$(NPROC) scripts/mutants

# Speed of the moves, of building and evaluating a tree, and of a whole run.
bench:
	scripts/require libcli11-dev header CLI/CLI.hpp
	scripts/require libbenchmark-dev header benchmark/benchmark.h
	scripts/require python3 command python3
	scripts/make-benchmark-sets --large build/bench/sets
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DFLOORPLAN_BUILD_TESTS=OFF \
	  -DFLOORPLAN_BUILD_BENCHMARKS=ON $(CMAKE_FLAGS)
	cmake --build build/bench --target floorplan_bench -j $(NPROC)
	build/bench/floorplan_bench

# Coverage-guided fuzzing: each target runs for FUZZ_SECONDS from its checked-in seed corpus
# (fuzz/corpus/TARGET); what it finds goes to build/fuzz, never into the seeds.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := read_modules tree randomize lab_options bookshelf block_search
FUZZ_FLAGS := -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DFLOORPLAN_FUZZ=ON -DFLOORPLAN_BUILD_TESTS=OFF $(CHECK_FLAGS)
fuzz:
	scripts/require libcli11-dev header CLI/CLI.hpp
	scripts/require clang command clang++
	scripts/require libclang-rt-14-dev fuzzer clang++
	cmake -S . -B build/fuzz $(FUZZ_FLAGS)
	cmake --build build/fuzz -j $(NPROC)
	scripts/fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# Formatting and static analysis of the program's own code, its tests and its fuzz targets,
# each file on a job of its own. The fuzz targets are read through the fuzz build's compile
# commands (configured, not built: clang-tidy needs only the commands).
lint:
	scripts/require clang-format command clang-format
	scripts/require clang-tidy command clang-tidy
	scripts/require clang-tidy command run-clang-tidy
	scripts/require clang command clang++
	scripts/require libcli11-dev header CLI/CLI.hpp
	scripts/require libgtest-dev header gtest/gtest.h
	clang-format --dry-run --Werror $(SOURCES)
	cmake -S . -B build/debug $(TEST_FLAGS) >/dev/null
	cmake -S . -B build/fuzz $(FUZZ_FLAGS) >/dev/null
	NPROC=$(NPROC) scripts/tidy build/debug '^$(CURDIR)/(src|tests)/'
	NPROC=$(NPROC) scripts/tidy build/fuzz '^$(CURDIR)/fuzz/'

format:
	clang-format -i $(SOURCES)

clean:
	rm -rf build
