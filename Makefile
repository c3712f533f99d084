# The two everyday commands: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-asan
JOBS ?= $(shell nproc)

.PHONY: all setup configure build run test test-sanitized lint bench clean install uninstall bench-startup \
	bench-wayland-startup

all: build

setup:
	@scripts/setup

configure: setup
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/vomb

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-sanitized lint

# The whole suite once more, built by clang with AddressSanitizer and UndefinedBehaviorSanitizer;
# under clang the fuzz targets are libFuzzer fuzzers, and each runs a few seconds.
test-sanitized: setup
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DVOMB_SANITIZE=ON -DVOMB_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# clang-tidy with the checks of .clang-tidy over the project's own sources; any finding fails.
lint: build
	run-clang-tidy -quiet -p $(BUILD_DIR) -j $(JOBS) '^$(CURDIR)/(calc|storage|tools|ui|fuzz)/[^/]+\.cpp$$' \
		> $(BUILD_DIR)/clang-tidy.log 2>&1 || { cat $(BUILD_DIR)/clang-tidy.log; exit 1; }
	@echo "lint: clang-tidy clean"

bench: build
	$(BUILD_DIR)/bench/vomb-bench

# Start-up time and memory of the program against a minimal Qt window (bench/startup_floor.cpp),
# on an Xvfb of its own, also with GNOME's platform theme; RUNS interleaved runs of each.
RUNS ?= 21
bench-startup: build
	$(BUILD_DIR)/bench/vomb-startup-bench --runs $(RUNS) --gnome $(BUILD_DIR)/vomb \
		$(BUILD_DIR)/bench/startup-floor

# The same two natively on Wayland (a headless weston), timed to the first frame by their own
# protocol logs.
bench-wayland-startup: build
	bench/wayland_startup.sh $(RUNS) $(BUILD_DIR)/vomb $(BUILD_DIR)/bench/startup-floor

# Per-user install by default: the program keeps its saved inputs beside itself, so its folder
# must be writable by its user. PREFIX=/some/where installs elsewhere.
PREFIX ?= $(HOME)/.local

install: build
	cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --strip

# Removes exactly the files the install into PREFIX listed; the saved inputs stay.
uninstall:
	cmake -DPREFIX="$(PREFIX)" -P cmake/Uninstall.cmake

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
