#!/bin/sh
# stale_listings.sh DIR: runs ctest, in the empty folder DIR, on two copies of a test program whose
# one test fails, each with a kept listing (tests/library_tests/ctest_entries.cmake) that names
# only a passing test: one listing older than its program, one made with another emulator. The
# listing cache must read neither back, so both entries run the failing test.
set -eu
dir=$1
root=$(pwd)
mkdir -p "$dir"
cd "$dir"
for copy in rebuilt emulated; do
    cat >"$copy" <<'PROGRAM'
#!/bin/sh
# A test program with one test, which fails; it lists it for -ln, and runs it for -v -sg G -sn T.
# Any other test it is asked for passes.
case $1 in
    -ln) echo "Fixture.fails" ;;
    *) if [ "$5" = fails ]; then echo "TEST(Fixture, fails): Failure in TEST(Fixture, fails)"; exit 1; fi ;;
esac
PROGRAM
    chmod +x "$copy"
done
printf -- '-ln \nFixture.passes' >rebuilt-ln.listing
touch -d '1 hour ago' rebuilt-ln.listing
printf -- '-ln another-emulator\nFixture.passes' >emulated-ln.listing
touch -d '1 hour' emulated-ln.listing
for copy in rebuilt emulated; do
    cat <<ENTRIES
set(entry_prefix [==[$copy]==])
set(program [==[$PWD/$copy]==])
set(emulator "")
set(working_directory [==[$PWD]==])
set(cmake_command [==[$(command -v cmake)]==])
include([==[$root/tests/library_tests/ctest_entries.cmake]==])
ENTRIES
done >CTestTestfile.cmake
exec ctest --test-dir . --output-on-failure
