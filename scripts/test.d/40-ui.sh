# The page: its unit tests, then the build (core and page) and the built page end to end in
# Debian's Chromium, served from 127.0.0.1.
set -euo pipefail
cd ui
npx vitest run
npm run build
node --test --test-reporter=spec --test-concurrency=1 e2e/
