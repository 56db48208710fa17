# make run  - set up the machine, build and start the program
# make test - set up the machine, build and run every test: every test that starts servers
#             of its own (the end-to-end tests, the tour on laptop screens, a session under
#             other window managers, the GNOME Shell, KWin, sway, phoc and labwc tests, the browser
#             journeys) side by side, then the core, app and X11 tests, built a second time
#             with the address and undefined-behaviour sanitizers; after the build it checks
#             that every source compiles without its unity batch and the precompiled header
#             (scripts/check-compile-alone); it ends with one line per phase and its time
# make test-asan - set up the machine and run only the sanitizer tests
# make format - lay out every C++ source as .clang-format says (what make test checks)
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
# The tests with servers of their own mostly wait for windows and timers: twice as many of
# them as there are cores run at once.
SERVER_JOBS ?= $(shell echo $$(( $$(nproc) * 2 )))

# Labels of tests that each start the servers they need (an X server and window manager, a
# compositor, a browser) and so run beside each other in one phase: a new such label is one
# more line here. The X11 tests (label x11) run in the sanitized build.
SELF_CONTAINED_LABELS := e2e
SELF_CONTAINED_LABELS += screens
SELF_CONTAINED_LABELS += desktops
SELF_CONTAINED_LABELS += gnome
SELF_CONTAINED_LABELS += browser
SELF_CONTAINED_LABELS += sway
SELF_CONTAINED_LABELS += phoc
SELF_CONTAINED_LABELS += labwc
SELF_CONTAINED_LABELS += kwin

empty :=
space := $(empty) $(empty)
SELF_CONTAINED := ^($(subst $(space),|,$(strip $(SELF_CONTAINED_LABELS))))$$
# A compiler cache speeds rebuilds where the machine has one; nothing needs it.
# A whole pass of scripts/check-compile-alone takes about 20 minutes on two cores: make test
# parses the sources changed since the commit .ci/compile-alone-checked names, the last at
# which a whole pass came out clean (COMPILE_ALONE_SINCE= parses all; after a clean whole
# pass, write the commit it ran on there).
COMPILE_ALONE_SINCE ?= $(shell cat .ci/compile-alone-checked 2>/dev/null)
CACHE := $(if $(shell command -v ccache 2>/dev/null),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
PHASE = scripts/phase $(BUILD)/phase-times
BRIEFS = { scripts/show-failure-briefs $(1); exit 1; }

.PHONY: all setup configure build run test test-asan sanitized-tests bench clean format

all: build

setup:
	bash scripts/setup

configure: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CACHE)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	scripts/run-sorvanel $(BUILD)/bin/sorvanel

test:
	@$(PHASE) --start
	@$(PHASE) "setup" bash scripts/setup
	@scripts/make-compositor-root --begin $(BUILD)
	@$(PHASE) "layout" scripts/check-format
	@$(PHASE) "build" sh -c 'cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CACHE) \
		&& cmake --build $(BUILD) -j $(JOBS) --target all-but-sanitized-tests'
	@$(PHASE) "each source compiles alone" scripts/check-compile-alone -j $(JOBS) \
		$(if $(COMPILE_ALONE_SINCE),--since $(COMPILE_ALONE_SINCE)) $(BUILD)
	@$(PHASE) "compositor root (beside the build)" scripts/make-compositor-root --finish $(BUILD)
	@rm -rf $(BUILD)/test-failures
	@$(PHASE) "tests with servers of their own" \
		sh -c 'cd $(BUILD) && ctest -L "$(SELF_CONTAINED)" --output-on-failure -j $(SERVER_JOBS)' \
		|| $(call BRIEFS,$(BUILD))
	@$(MAKE) --no-print-directory sanitized-tests PHASE="$(PHASE)"
	@$(PHASE) --summary

test-asan: setup
	@$(MAKE) --no-print-directory sanitized-tests

# Only what the core, app and X11 tests need (the guard and the stand-ins included): no
# program, no benchmarks, no end-to-end journeys.
sanitized-tests: PHASE = scripts/phase $(ASAN_BUILD)/phase-times
sanitized-tests:
	@$(PHASE) "sanitized build" sh -c 'cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DSORVANEL_SANITIZE=ON $(CACHE) && cmake --build $(ASAN_BUILD) -j $(JOBS) --target test_core test_app \
		test_app_panels fake_script_tool test_platform sorvanel-guard standin_program x11_test_client \
		x11_tray_host font_probe'
	@$(PHASE) "sanitized core and app tests" \
		sh -c 'cd $(ASAN_BUILD) && ctest -L "^(core|app)$$" --output-on-failure -j $(JOBS)'
	@$(PHASE) "sanitized X11 tests" \
		sh -c 'cd $(ASAN_BUILD) && ctest -L "^x11$$" --output-on-failure -j $(SERVER_JOBS)'

format: setup
	scripts/format-tree

bench: build
	scripts/run-benchmarks $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
