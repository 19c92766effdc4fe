# about: cross-build every program for big-endian s390x Linux and run the test suite under qemu-s390x
set -euo pipefail
source tools/lib/common.sh
source tools/lib/cross.sh
no_options "$@"

cross_lane s390x s390x s390x-linux-gnu
