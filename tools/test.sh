# about: build everything and run the project's test suite (JUnit report: build/default/junit.xml)
set -euo pipefail
source tools/common.sh
ensure_packages "${BASE_PACKAGES[@]}"

build_preset default
ctest --preset default --no-tests=error --output-junit junit.xml --parallel "$(jobs)"
echo "JUnit report: build/default/junit.xml"
