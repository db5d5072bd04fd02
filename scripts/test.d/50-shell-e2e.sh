# The desktop shell end to end: the real binary with its test page, then with the real page built
# by the page's stage, under Xvfb, a private session bus and a small desktop host; the app itself
# reminding on the eve of a practice day; the status item in real status areas.
set -euo pipefail
cmake --preset release >/dev/null
[[ -f ui/dist/index.html ]] || (cd ui && npm run build)
cmake --build --preset release --target zenmora zenmora-e2e zenmora-e2e-app zenmora-e2e-seed zenmora-e2e-host zenmora-e2e-x11
bash shell/tests/e2e/e2e.sh build/release
bash shell/tests/e2e/reminder.sh build/release

# The status item in two real status areas (xfce4-panel and lxqt-panel), with the test page.
look=$(mktemp -d /tmp/zenmora-look-pictures.XXXXXX)
LOOK_APP=build/release/shell/src/linux/zenmora-e2e \
    bash shell/tests/desktops/look.sh build/release "$look" xfce-top-dark lxqt-bottom-light
rm -rf "$look"
