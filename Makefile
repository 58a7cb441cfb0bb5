# Front door: `make run` and `make test` are all a newcomer needs.
BUILD_DIR ?= build
TEST_DIR ?= build-test
BENCH_DIR ?= build-bench
JOBS ?= $(shell nproc)

.PHONY: all setup configure build run test bench clean

all: build

setup:
	@bash scripts/setup

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	@cmake --build $(BUILD_DIR) -j$(JOBS)

run: build
	@$(BUILD_DIR)/src/fogarel

# Debug build with AddressSanitizer and UndefinedBehaviorSanitizer; every suite through CTest.
test: setup
	@cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFOGAREL_TESTS=ON -DFOGAREL_SANITIZE=ON
	@cmake --build $(TEST_DIR) -j$(JOBS)
	@cd $(TEST_DIR) && ctest --output-on-failure -j$(JOBS)

bench: setup
	@cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DFOGAREL_BENCH=ON
	@cmake --build $(BENCH_DIR) -j$(JOBS)
	@bash scripts/run-benchmarks $(BENCH_DIR)

clean:
	rm -rf $(BUILD_DIR) $(TEST_DIR) $(BENCH_DIR)
