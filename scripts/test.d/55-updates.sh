# The update service end to end: a local HTTPS server with a certificate authority of its own, the
# command line's check and install, the hostile suite, the administrator's helper, and the page's
# download, install and restart under Xvfb. The test programs embed the page built by 40-ui.sh,
# with the end-to-end probe.
set -euo pipefail
[[ -f ui/dist/index.html ]] || (cd ui && npm run build)
cmake --preset release >/dev/null
cmake --build --preset release --target zenmora zenmora-cal zenmora-update-helper zenmora-update-test-a \
    zenmora-update-test-b zenmora-update-helper-test zenmora-e2e-host zenmora-e2e-x11
bash shell/tests/update/e2e.sh build/release
