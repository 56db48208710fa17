# make run  - set up the machine, build and start the program
# make test - set up the machine, build and run every test
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all setup configure build run test bench clean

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
	cd $(BUILD) && ctest -L '^(core|app)$$' --output-on-failure -j $(JOBS)
	cd $(BUILD) && ../scripts/with-x11 ctest -L '^(x11|e2e)$$' --output-on-failure

bench: build
	scripts/run-benchmarks $(BUILD)

clean:
	rm -rf $(BUILD)
