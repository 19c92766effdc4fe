# Helpers shared by the tools/ scripts, which ./project runs from the project root.
# Source it; it defines no side effects of its own.

# The Debian packages that building and testing on Linux need.
BASE_PACKAGES=(cmake make g++ pkg-config libcpputest-dev gcovr python3)

# ensure_packages PACKAGE...: installs the Debian packages that are missing, with apt-get as
# root or through sudo; otherwise stops with a message naming them.
ensure_packages() {
    local missing=() pkg
    if ! command -v dpkg-query >/dev/null 2>&1; then
        echo "note: not a Debian system; make sure these are installed: $*" >&2
        return 0
    fi
    for pkg in "$@"; do
        if [[ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null)" != "install ok installed" ]]; then
            missing+=("$pkg")
        fi
    done
    ((${#missing[@]} == 0)) && return 0

    local sudo=()
    if ((EUID != 0)); then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "error: missing Debian packages: ${missing[*]}" >&2
            echo "       install them as root with: apt-get install ${missing[*]}" >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    echo "Installing missing Debian packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# jobs: how many parallel build jobs to use: JOBS when set, else one per core.
jobs() {
    if [[ -n ${JOBS:-} ]]; then echo "$JOBS"; else nproc 2>/dev/null || echo 2; fi
}

# build_preset NAME: configures and builds one CMake preset.
build_preset() {
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" --parallel "$(jobs)"
}
