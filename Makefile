# make run  - set up the machine, build and start the program
# make test - set up the machine, build and run every test (the tour on laptop screens and a
#             session under other window managers six at a time, each on an X server of its
#             own), then the core, app and platform tests
#             again under the address and undefined-behaviour sanitizers
# make test-asan - set up the machine and run only the sanitizer tests
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)

.PHONY: all setup configure build run test test-asan sanitized-tests bench clean

all: build

setup:
	bash scripts/setup

configure: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	scripts/run-sorvanel $(BUILD)/bin/sorvanel

test: build
	scripts/check-includes
	rm -rf $(BUILD)/test-failures
	cd $(BUILD) && ctest -L '^(core|app)$$' --output-on-failure -j $(JOBS)
	cd $(BUILD) && ../scripts/with-x11 ctest -L '^(x11|e2e)$$' --output-on-failure \
		|| { ../scripts/show-failure-briefs .; exit 1; }
	cd $(BUILD) && ctest -L '^(screens|desktops|sway|kwin)$$' --output-on-failure -j 6 \
		|| { ../scripts/show-failure-briefs .; exit 1; }
	$(MAKE) --no-print-directory sanitized-tests

test-asan: setup
	$(MAKE) --no-print-directory sanitized-tests

# Only what the core, app and platform tests need (the guard and the stand-ins included):
# no program, no benchmarks, no end-to-end journeys.
sanitized-tests:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORVANEL_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target test_core test_app test_app_panels fake_script_tool \
		test_platform sorvanel-guard standin_program x11_test_client x11_tray_host font_probe
	cd $(ASAN_BUILD) && ctest -L '^(core|app)$$' --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ../scripts/with-x11 ctest -L '^x11$$' --output-on-failure

bench: build
	scripts/run-benchmarks $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
