# about: cross-build every program for 32-bit x86 Linux (i686) and run the test suite on it
set -euo pipefail
source tools/lib/common.sh
source tools/lib/cross.sh
no_options "$@"

# The programs, linked statically, run as they are on a kernel that runs 32-bit x86 programs,
# else under qemu-i386 (a tiny program of the cross compiler's tells).
ensure_packages_of i686
emulator=qemu-i386
probe=build/i686.probe
mkdir -p build
if printf 'int main(void) { return 0; }\n' | i686-linux-gnu-gcc -static -x c - -o "$probe" && "$probe" 2>/dev/null; then
    emulator=
fi
rm -f "$probe"
cross_lane i686 i386 i386-linux-gnu "-DI686_EMULATOR=$emulator"
