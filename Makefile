# The two everyday commands: `make run` and `make test`. Both install what is missing first.
# Each build's options and folder are a configure preset of CMakePresets.json, and how its tests
# run (output on failure) a test preset there. A folder is read from there at its first use, in
# a recipe: after setup has installed cmake.
preset_folder = $(shell cmake -DPRESET=$(1) -P cmake/PresetFolder.cmake)
read_once = $(eval $(1) := $(call preset_folder,$(2)))$($(1))
BUILD_DIR = $(call read_once,BUILD_DIR,default)
SANITIZE_DIR = $(call read_once,SANITIZE_DIR,sanitize)
PORTABLE_DIR = $(call read_once,PORTABLE_DIR,portable)
WINDOWS_DIR = $(call read_once,WINDOWS_DIR,windows)
LINUX_BUNDLE_DIR = $(call read_once,LINUX_BUNDLE_DIR,linux-bundle)
# The tarball and the .rpm of the self-contained program: not a build, only their folder.
LINUX_PACKAGES_DIR ?= build-linux-packages
JOBS ?= $(shell nproc)
# ctest runs the tests of a preset with as many jobs as the builds.
export CTEST_PARALLEL_LEVEL = $(JOBS)

.PHONY: all setup configure build run test test-sanitized test-soak test-soak-sanitized lint bench clean \
	install uninstall bench-startup \
	test-portable build-portable test-arm64 test-s390x bench-wayland-startup deb test-windows windows \
	bench-windows-startup linux-bundle test-linux-bundle linux-packages test-linux-packages

all: build

setup:
	@scripts/setup

configure: setup
	@cmake --preset default >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/vomb

# Each layer is timed (scripts/layer), and a table of the layers and their times ends the run,
# also a failed one.
LAYERS = $(BUILD_DIR)/make-test-layers.tsv
LAYER = scripts/layer $(LAYERS)
SUBMAKE = $(MAKE) --no-print-directory
test: configure
	@mkdir -p $(BUILD_DIR) && : > $(LAYERS)
	@$(LAYER) "build ($(BUILD_DIR)/)" cmake --build $(BUILD_DIR) -j $(JOBS)
	@$(LAYER) "tests ($(BUILD_DIR)/)" ctest --preset default
	@$(LAYER) "sanitizers ($(SANITIZE_DIR)/)" $(SUBMAKE) test-sanitized
	@$(LAYER) "lint (clang-tidy)" $(SUBMAKE) lint
	@$(LAYER) "portable format ($(PORTABLE_DIR)/)" $(SUBMAKE) test-portable
	@$(LAYER) "self-contained Linux program ($(LINUX_BUNDLE_DIR)/)" $(SUBMAKE) test-linux-bundle
	@$(LAYER) "64-bit ARM under qemu ($(call preset_folder,arm64)/)" $(SUBMAKE) test-arm64
	@$(LAYER) "IBM Z under qemu ($(call preset_folder,s390x)/)" $(SUBMAKE) test-s390x
	@$(LAYER) "Windows under Wine ($(WINDOWS_DIR)/)" $(SUBMAKE) test-windows
	@$(LAYER) --table

# The whole suite once more, built by clang with AddressSanitizer and UndefinedBehaviorSanitizer;
# under clang the fuzz targets are libFuzzer fuzzers, and each runs a few seconds.
test-sanitized: setup
	@cmake --preset sanitize >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ctest --preset sanitize

# The soak run (scripts/soak): the whole suite of a build SOAK_RUNS times beside busy loops, every
# failed test's output kept in the build's soak/ folder, and a table of the tests that failed.
# SOAK_TEST=NAME repeats that one test alone until it fails.
SOAK_RUNS ?= 10
SOAK_ARGUMENTS = $(if $(SOAK_TEST),-t $(SOAK_TEST)) $(SOAK_RUNS)
test-soak: build
	scripts/soak -b $(BUILD_DIR) $(SOAK_ARGUMENTS)

test-soak-sanitized: setup
	@cmake --preset sanitize >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	scripts/soak -b $(SANITIZE_DIR) $(SOAK_ARGUMENTS)

# clang-tidy with the checks of .clang-tidy over the project's own sources, the program entry
# included; any finding fails.
lint: build
	run-clang-tidy -quiet -p $(BUILD_DIR) -j $(JOBS) '^$(CURDIR)/((calc|storage|tools|ui|run|fuzz)/[^/]+|vomb)\.cpp$$' \
		> $(BUILD_DIR)/clang-tidy.log 2>&1 || { cat $(BUILD_DIR)/clang-tidy.log; exit 1; }
	@echo "lint: clang-tidy clean"

# The core, vomb-calc, the data file and their tests once more on the portable working format,
# without the window: the oracle and the reference cases on the code that other processors run.
build-portable: setup
	@cmake --preset portable >/dev/null
	@cmake --build $(PORTABLE_DIR) -j $(JOBS)

test-portable: build-portable
	ctest --preset portable

# The same for 64-bit ARM, cross-built and run under qemu-aarch64, then compared with this
# processor's build: vomb-calc --batch byte for byte, the data file bit for bit. With Debian's
# arm64 Qt (scripts/setup), the window and the program's tests too, and the arm64 package.
test-arm64: build
	JOBS=$(JOBS) scripts/test-cross aarch64-linux-gnu $(BUILD_DIR)

# And for IBM Z, a big-endian processor: the data file must keep its byte order there. Without
# MPFR for s390x in Debian, the oracle tests are left out.
test-s390x: build
	JOBS=$(JOBS) scripts/test-cross s390x-linux-gnu $(BUILD_DIR)

# The Windows edition in the windows preset's folder: vomb.exe, vomb-calc.exe and the installer,
# cross-built with mingw-w64 against a static Qt that scripts/build-qt windows builds once per
# machine (~35 min).
windows: setup
	JOBS=$(JOBS) scripts/build-windows

# The self-contained x86-64 Linux program in the linux-bundle preset's folder: vomb and vomb-calc built with clang
# against a Debian 11 system and a static Qt that scripts/build-qt linux builds once per machine,
# for any distribution with glibc 2.31 or newer. Its folder is a CMake build of its own.
linux-bundle: setup
	JOBS=$(JOBS) scripts/build-linux-bundle $(LINUX_BUNDLE_DIR)

# Its whole suite against its own programs: the unit and window tests, the program tests (X11,
# print, report, screen reader, every ending that saves), and what it needs of its system.
test-linux-bundle: linux-bundle
	ctest --preset linux-bundle

# The same for 64-bit Windows, cross-built with mingw-w64 and run under Wine in a fresh prefix,
# then compared with the Linux build: vomb-calc.exe --batch byte for byte, the data file bit for bit.
test-windows: build
	JOBS=$(JOBS) scripts/test-windows $(BUILD_DIR)

# Both working formats side by side: the calculation benchmarks of each build, then
# vomb-calc --batch of each on the same million cases.
bench: build build-portable
	bench/compare_formats.sh $(BUILD_DIR) $(PORTABLE_DIR)

# Start-up time and memory of the program against a minimal Qt window (bench/startup_floor.cpp),
# on an Xvfb of its own, also with GNOME's platform theme; RUNS interleaved runs of each. The
# self-contained program of $(LINUX_BUNDLE_DIR) runs beside them, against the same floor.
RUNS ?= 21
bench-startup: build linux-bundle
	$(BUILD_DIR)/bench/vomb-startup-bench --runs $(RUNS) --gnome \
		--self-contained $(LINUX_BUNDLE_DIR)/vomb $(BUILD_DIR)/vomb $(BUILD_DIR)/bench/startup-floor

# The same two natively on Wayland (a headless weston), timed to the first frame by their own
# protocol logs.
bench-wayland-startup: build
	bench/wayland_startup.sh $(RUNS) $(BUILD_DIR)/vomb $(BUILD_DIR)/bench/startup-floor

# vomb.exe against the static Qt floor built from the same Qt, both under Wine on an Xvfb: time
# to the window's map and first paint, interleaved, and the programs' sizes.
bench-windows-startup: build windows
	bench/windows_startup.sh $(RUNS) $(BUILD_DIR)/bench/vomb-startup-bench \
		$(WINDOWS_DIR)/vomb.exe $(WINDOWS_DIR)/bench/startup-floor.exe

# Per-user install by default: the program keeps its saved inputs beside itself, so its folder
# must be writable by its user. PREFIX=/some/where installs elsewhere.
PREFIX ?= $(HOME)/.local

install: build
	cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --strip

# Removes exactly the files the install into PREFIX listed; the saved inputs stay.
uninstall:
	cmake -DPREFIX="$(PREFIX)" -P cmake/Uninstall.cmake

# The self-contained program of $(LINUX_BUNDLE_DIR) (vomb, installed/vomb, vomb-calc) packed for
# the systems that cannot take the Debian package: $(LINUX_PACKAGES_DIR)/vomb-VERSION-linux-x86_64.tar.xz
# with its install.sh, and vomb-VERSION-1.x86_64.rpm; both install installed/vomb.
linux-packages: linux-bundle
	scripts/pack-linux $(LINUX_BUNDLE_DIR) $(LINUX_PACKAGES_DIR)

# Their tests alone (label linux-packages, also part of make test-linux-bundle): the tarball's
# install.sh, the .rpm by rpm -qp, and the program in a minimal Debian 11 (root only).
test-linux-packages: linux-bundle
	ctest --preset linux-bundle -L linux-packages

# The Debian package, built by dpkg-buildpackage from a copy of the tree: build-deb/vomb_*.deb.
deb: setup
	scripts/build-deb build-deb

clean:
	rm -rf $(foreach preset,default sanitize portable arm64 s390x windows linux-bundle,$(call preset_folder,$(preset))) \
		$(LINUX_PACKAGES_DIR) build-deb
