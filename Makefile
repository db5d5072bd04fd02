# The two commands: `make run` sets up and starts Zenmora, `make test` sets up and runs every test.
.PHONY: run test setup build bench bench-weight feed package install-user clean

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

# Zenmora's memory, idle cost and start beside a bare web view and a bare status item (not a test).
bench-weight: setup
	scripts/bench-weight.sh

# The release archive and the Debian package, in build/package/.
package: setup
	scripts/package.sh

# The release archive installed for this user under ~/.local/opt/zenmora, without root.
install-user: package
	scripts/install-user.sh

clean:
	rm -rf build
