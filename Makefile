# The two commands: `make run` sets up and starts Zenmora, `make test` sets up and runs every test.
.PHONY: run test setup build bench feed clean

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

# The published calendar feeds, into build/feed/.
feed: build
	scripts/feed.sh

clean:
	rm -rf build
