# Entry points: `make run` builds the optimised program and runs it on examples/input_file.txt;
# `make test` builds and runs the test suite twice, as is and under the sanitizers.
# Under CI (CI set in the environment) compiler warnings are errors.

NPROC := $(shell nproc 2>/dev/null || echo 2)
WERROR := $(if $(CI),ON,OFF)
CMAKE_FLAGS := -DFLOORPLAN_WARNINGS_AS_ERRORS=$(WERROR)
SOURCES := $(wildcard src/*.h src/*.cpp tests/*.cpp bench/*.cpp)

.PHONY: all build run test test-debug test-sanitize lint format clean

all: build

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DFLOORPLAN_BUILD_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build --target floorplan -j $(NPROC)

run: build
	cd examples && ../build/floorplan

test: test-debug test-sanitize

test-debug:
	scripts/require libgtest-dev header gtest/gtest.h
	scripts/require valgrind command valgrind
	cmake -S . -B build/debug -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	cmake --build build/debug -j $(NPROC)
	ctest --test-dir build/debug --output-on-failure -j $(NPROC)

test-sanitize:
	scripts/require libgtest-dev header gtest/gtest.h
	cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DFLOORPLAN_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build build/sanitize -j $(NPROC)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir build/sanitize --output-on-failure -j $(NPROC)

# Formatting and static analysis of the program's own code.
lint:
	scripts/require clang-format command clang-format
	scripts/require clang-tidy command clang-tidy
	scripts/require libgtest-dev header gtest/gtest.h
	clang-format --dry-run --Werror $(SOURCES)
	cmake -S . -B build/debug -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	clang-tidy -p build/debug --quiet $(wildcard src/*.cpp)

format:
	clang-format -i $(SOURCES)

clean:
	rm -rf build
