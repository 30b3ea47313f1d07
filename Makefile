# The two commands of the README: `make run` and `make test`. Each installs what is
# missing, configures and builds before doing its job.
PRESET ?= dev
# Each preset builds into a folder of its own.
BUILD_DIR := build/$(PRESET)

.PHONY: all deps configure build run test bench package clean deps-windows windows package-windows test-windows

all: build

deps:
	bash tools/bootstrap.sh

# One build at a time: several people (or scripts) may share one build tree.
LOCK := flock /tmp/dosiris-build.lock

configure: deps
	$(LOCK) cmake --preset $(PRESET)

build: configure
	$(LOCK) cmake --build --preset $(PRESET)

run: build
	DOSIRIS_BUILD_DIR=$(CURDIR)/$(BUILD_DIR) bash tools/run-app.sh

# Both platforms' suites run whatever the other's outcome; the run fails if either failed.
test: build package-windows
	status=0; ctest --preset $(PRESET) || status=1; ctest --preset windows || status=1; exit $$status

bench: build
	DOSIRIS_BUILD_DIR=$(CURDIR)/$(BUILD_DIR) bash bench/run.sh

# Long runs kept out of `make test`: each fuzzer for 10 minutes and at least a million inputs, and
# the randomised interaction test for 10,000 actions in each engine (tests/soak/run.sh).
.PHONY: soak
soak: build
	DOSIRIS_BUILD_DIR=$(CURDIR)/$(BUILD_DIR) bash tests/soak/run.sh

# cpack first brings the whole tree up to date (its preinstall step): it takes the build lock too.
package: build
	cd $(BUILD_DIR) && $(LOCK) cpack -G DEB

# The Windows host (build/windows/dosiris.exe), cross-built with mingw-w64; its tests run under Wine.
deps-windows: deps
	bash tools/bootstrap-windows.sh

windows: deps-windows
	$(LOCK) cmake --preset windows
	$(LOCK) cmake --build --preset windows

# build/windows: dosiris-<version>-windows-x64.zip and dosiris-<version>-setup-x64.exe
package-windows: windows
	$(LOCK) cmake --build --preset windows --target package-windows

# The installer test installs the package built here.
test-windows: package-windows
	ctest --preset windows

clean:
	rm -rf build
