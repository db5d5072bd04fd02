# The packages: the release archive holds one installation directory, the Debian package lints
# clean of errors and holds the same files under /usr, the desktop entries validate, the user's own
# installation works without root, and a signed release's manifest verifies.
set -euo pipefail
ZM_PACKAGE_KEEP_PAGE=1 bash scripts/package.sh
bash scripts/check-package.sh build/package
