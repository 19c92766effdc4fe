# about: build everything and run the project's test suite (JUnit report: build/default/junit.xml)
set -euo pipefail
source tools/lib/common.sh
no_options "$@"
ensure_packages "${BASE_PACKAGES[@]}"

build_preset default
echo "JUnit report: build/default/junit.xml"
run_suite default "The test suite" --output-junit junit.xml
