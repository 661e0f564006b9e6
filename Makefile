# The two commands of the README, and the rest of the everyday targets.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
WERROR ?= OFF
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRELBOX_WARNINGS_AS_ERRORS=$(WERROR)

# Debian's compiler and linker flags (all of its hardening included) with /usr
# as the prefix: the package is built with them, and with DEBIAN_FLAGS=ON so is
# any other build (CI's, whose tests then run on the program it packages).
export DEB_BUILD_MAINT_OPTIONS = hardening=+all
DEB_CMAKE_FLAGS = -DCMAKE_INSTALL_PREFIX=/usr \
	"-DCMAKE_CXX_FLAGS=$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	"-DCMAKE_EXE_LINKER_FLAGS=$$(dpkg-buildflags --get LDFLAGS)" \
	"-DCMAKE_SHARED_LINKER_FLAGS=$$(dpkg-buildflags --get LDFLAGS)" \
	"-DCMAKE_MODULE_LINKER_FLAGS=$$(dpkg-buildflags --get LDFLAGS)"
DEBIAN_FLAGS ?= OFF
ifeq ($(DEBIAN_FLAGS),ON)
BUILD_FLAGS = $(CMAKE_FLAGS) $(DEB_CMAKE_FLAGS)
else
BUILD_FLAGS = $(CMAKE_FLAGS)
endif

.PHONY: demo check build-sanitizers check-sanitizers deb deps build run bench install format format-check clean

# Set up, build the program alone (not the tests and benchmarks), and open it
# on the bundled sample designs in a throwaway home.
demo: deps
	cmake -S . -B $(BUILD) $(BUILD_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target kestrelbox
	sh tools/run-samples.sh $(BUILD)/bin/kestrelbox samples

# Set up, build, and run every test through CTest.
check: deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# A Debug build with AddressSanitizer and UndefinedBehaviorSanitizer in its own
# folder, and every test run under them (benchmarks are not built: timing a
# sanitized build tells nothing). The page view's engine module is left out of
# it: the browser engine is a large uninstrumented library whose own
# allocations LeakSanitizer would report as ours; the program's side of the
# page view (the note shown without the module) is still checked.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_FLAGS ?= -DCMAKE_BUILD_TYPE=Debug -DKESTRELBOX_SANITIZE=ON -DKESTRELBOX_BENCHMARKS=OFF \
	-DKESTRELBOX_PAGE_VIEW=OFF \
	-DKESTRELBOX_WARNINGS_AS_ERRORS=$(WERROR)
build-sanitizers: deps
	cmake -S . -B $(SANITIZE_BUILD) $(SANITIZE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

check-sanitizers: build-sanitizers
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS)

# The Debian package kestrelbox_<version>_<arch>.deb, made by CPack in its own
# build folder (or in a build made with DEBIAN_FLAGS=ON, given as DEB_BUILD,
# which then compiles nothing again) with Debian's flags, without the tests
# and benchmarks.
DEB_BUILD ?= build-deb
deb:
	sh tools/install-deps.sh packaging
	cmake -S . -B $(DEB_BUILD) $(CMAKE_FLAGS) $(DEB_CMAKE_FLAGS) -DBUILD_TESTING=OFF
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB

# Installs the Debian packages that are missing (as root), or says which to install.
deps:
	sh tools/install-deps.sh

build:
	cmake -S . -B $(BUILD) $(BUILD_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# Runs Kestrelbox for the real user, with the user's own preferences and designs.
run: build
	$(BUILD)/bin/kestrelbox

bench: build
	sh tools/run-benchmarks.sh $(BUILD) $(BENCH_ARGS)

install: build
	cmake --install $(BUILD)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD)
