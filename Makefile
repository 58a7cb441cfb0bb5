# Front door: `make run` and `make test` are all a newcomer needs.
BUILD_DIR ?= build
TEST_DIR ?= build-test
BENCH_DIR ?= build-bench
PACKAGE_DIR ?= build-package
JOBS ?= $(shell nproc)
# The UI suites wait on frames and timers about half of their time, so the test phase runs two
# suites per core.
TEST_JOBS ?= $(shell expr $(JOBS) \* 2)

.PHONY: all setup configure build run test-build test test-repeat soak bench package package-check clean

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
test-build: setup
	@cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFOGAREL_TESTS=ON -DFOGAREL_SANITIZE=ON
	@cmake --build $(TEST_DIR) -j$(JOBS)

# The test phase's length is kept in $(TEST_DIR)/ctest-seconds for scripts/bench-summary.
test: test-build
	@cd $(TEST_DIR) && start=$$(date +%s) && rc=0 && { ctest --output-on-failure -j$(TEST_JOBS) || rc=$$?; } \
		&& echo $$(( $$(date +%s) - start )) > ctest-seconds && exit $$rc

# Runs the test phase N times (default 10) on the test build, stopping at the first failure.
N ?= 10
test-repeat: test-build
	@for i in $$(seq 1 $(N)); do \
		echo "test-repeat: run $$i of $(N)"; \
		(cd $(TEST_DIR) && ctest --output-on-failure -j$(TEST_JOBS)) || { echo "test-repeat: run $$i failed"; exit 1; }; \
	done; echo "test-repeat: $(N) of $(N) runs passed"

# A long seeded random exploration of the app (the test build, with its sanitizers): a fresh
# seed unless SEED is given (WALK=… replays one walk of a failure report; DATOS=1 keeps each walk
# in an SQLite file, SERVIDOR=1 has two windows take turns on a throw-away PostgreSQL server); prints
# "N actions, 0 failures" or the first failure.
ACTIONS ?= 50000
SEED ?=
soak: test-build
	@QT_QPA_PLATFORM=offscreen QT_QUICK_CONTROLS_STYLE=Material \
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0:use_tls=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	$(TEST_DIR)/tests/fogarel_soak $(if $(SEED),--seed $(SEED)) $(if $(WALK),--walk $(WALK)) $(if $(filter 1,$(DATOS)),--datos) $(if $(filter 1,$(SERVIDOR)),--servidor) --actions $(ACTIONS)

bench: setup
	@cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DFOGAREL_BENCH=ON
	@cmake --build $(BENCH_DIR) -j$(JOBS)
	@bash scripts/run-benchmarks $(BENCH_DIR)
	@python3 scripts/bench-summary $(BENCH_DIR) $(TEST_DIR)

# The Debian package from a Release build of its own: $(PACKAGE_DIR)/fogarel-inventario_<version>_<arch>.deb
package:
	@bash scripts/setup --packaging
	@cmake -S . -B $(PACKAGE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	@cmake --build $(PACKAGE_DIR) -j$(JOBS)
	@rm -f $(PACKAGE_DIR)/fogarel-inventario_*.deb
	@cd $(PACKAGE_DIR) && cpack -G DEB

# The package's control fields and contents, then lintian, which fails on any error.
package-check: package
	@deb=$$(ls $(PACKAGE_DIR)/fogarel-inventario_*.deb) && dpkg-deb --info $$deb && dpkg-deb --contents $$deb \
		&& echo "lintian $$deb:" && lintian --fail-on error --display-info $$deb && echo "lintian: no errors"

clean:
	rm -rf $(BUILD_DIR) $(TEST_DIR) $(BENCH_DIR) $(PACKAGE_DIR)
