# The two commands of the README: `make run` and `make test`. Each installs what is
# missing, configures and builds before doing its job.
PRESET ?= dev

.PHONY: all deps configure build run test bench package clean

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
	bash tools/run-app.sh

test: build
	ctest --preset $(PRESET)

bench: build
	bash bench/run.sh

# cpack first brings the whole tree up to date (its preinstall step): it takes the build lock too.
package: build
	cd build && $(LOCK) cpack -G DEB

clean:
	rm -rf build
