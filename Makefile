# The two commands: `make run` sets up and starts Zenmora, `make test` sets up and runs every test.
.PHONY: run test setup build bench clean

run: setup
	scripts/run.sh

test: setup
	scripts/test.sh

setup:
	scripts/setup.sh

build:
	cmake --preset release
	cmake --build --preset release

bench: build
	scripts/bench.sh

clean:
	rm -rf build
