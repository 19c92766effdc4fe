# Helpers shared by the tools/ scripts, which ./project runs from the project root.
# Source it; its one side effect is the trap below. It lives outside tools/*.sh, so ./project
# never takes it for a command.

# An interrupted command (Ctrl-C, or a TERM) says so in one line and ends with the shell's status
# for the signal (130, 143); what it was writing keeps a name that says it is incomplete. A
# command with cleaning up of its own sets its own trap.
trap 'echo "interrupted: ./project $(basename "$0" .sh) stopped before its end" >&2; exit 130' INT
trap 'echo "terminated: ./project $(basename "$0" .sh) stopped before its end" >&2; exit 143' TERM

# packages_of COMMAND...: the Debian packages the commands need, base ones included, one a line,
# from tools/lib/packages.tsv (the one list of them).
packages_of() {
    local command packages wanted=" base $* "
    while IFS=$'\t' read -r command packages; do
        # shellcheck disable=SC2086 # the row's packages, split at its spaces
        [[ $command == \#* || $wanted != *" $command "* ]] || printf '%s\n' $packages
    done <tools/lib/packages.tsv | sort -u
}

# ensure_packages_of COMMAND...: installs what the commands need (packages_of) and is missing.
ensure_packages_of() {
    local packages
    mapfile -t packages < <(packages_of "$@")
    ensure_packages "${packages[@]}"
}

# missing_packages PACKAGE...: those of the Debian packages that are not installed, one a line.
# One dpkg-query asks for all.
missing_packages() {
    local line status pkg
    # One line per installed package: "install ok installed NAME"; unknown names print nothing.
    local -A installed=()
    while IFS= read -r line; do
        status=${line% *}
        [[ $status == "install ok installed" ]] && installed[${line##* }]=1
    done < <(dpkg-query -W -f='${Status} ${Package}\n' "$@" 2>/dev/null || true)
    for pkg in "$@"; do
        [[ -n ${installed[${pkg%%:*}]:-} ]] || echo "$pkg"
    done
}

# ensure_packages PACKAGE...: installs the Debian packages that are missing, with apt-get as
# root or through sudo; otherwise stops with a message naming them. Two commands that install at
# once (two clones, or two lanes side by side) take turns: the second waits on a lock, then
# installs only what is still missing. apt's output goes to build/packages.log; a failed install
# shows the end of it.
ensure_packages() {
    local missing=()
    if ! command -v dpkg-query >/dev/null 2>&1; then
        echo "note: not a Debian system; make sure these are installed: $*" >&2
        return 0
    fi
    mapfile -t missing < <(missing_packages "$@")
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
    local lock fd
    lock=${TMPDIR:-/tmp}/project-apt.lock
    if { exec {fd}>>"$lock"; } 2>/dev/null; then
        if ! flock --nonblock "$fd"; then
            echo "Waiting for another command to finish installing Debian packages ..."
            flock "$fd"
        fi
        mapfile -t missing < <(missing_packages "$@")
        if ((${#missing[@]} == 0)); then
            exec {fd}>&-
            return 0
        fi
    fi
    # apt's output (debconf's notes among it) stays in the log unless a step fails. apt also
    # waits for the lock of any other program that installs.
    local log=build/packages.log apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
    # A CI machine (CI=true, as CI services set it) is thrown away after its run: dpkg need not
    # sync each file it unpacks to disk there.
    if [[ ${CI:-} == true ]]; then
        apt+=(-o "Dpkg::Options::=--force-unsafe-io")
    fi
    mkdir -p build
    echo "Installing missing Debian packages: ${missing[*]} (log: $log) ..."
    if ! { "${sudo[@]}" "${apt[@]}" update -qq &&
        "${sudo[@]}" "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"; } </dev/null >"$log" 2>&1; then
        echo "error: installing ${missing[*]} failed" >&2
        show_log_end "$log"
        exit 1
    fi
    [[ -z ${fd:-} ]] || exec {fd}>&-
}

# check_jobs: stops with a message when JOBS is set to anything but a positive whole number.
check_jobs() {
    if [[ -n ${JOBS:-} && ! $JOBS =~ ^[1-9][0-9]*$ ]]; then
        echo "error: JOBS must be a positive whole number, not '$JOBS'" >&2
        exit 2
    fi
}

# build_jobs: how many parallel build jobs to use: JOBS when set, else one per core this command
# may run on (nproc, which follows taskset), counted once.
cores=$(nproc 2>/dev/null || echo 2)
build_jobs() {
    check_jobs
    echo "${JOBS:-$cores}"
}

# side_by_side FUNCTION ITEM...: runs FUNCTION ITEM for each item, as many at once as there are
# build jobs (for single-threaded tools: checkers, emulators), each one's output kept apart (in
# build/); then shows the outputs in the items' order. Returns 1 when any failed, and leaves the
# items that failed in the array side_by_side_failed.
side_by_side() {
    local function=$1 outputs i pids=()
    shift
    side_by_side_failed=()
    mkdir -p build
    outputs=$(mktemp -d build/side-by-side.XXXXXX)
    for ((i = 1; i <= $#; i++)); do
        while (($(jobs -rp | wc -l) >= $(build_jobs))); do wait -n || true; done
        "$function" "${!i}" >"$outputs/$i" 2>&1 &
        pids[i]=$!
    done
    for ((i = 1; i <= $#; i++)); do
        wait "${pids[i]}" || side_by_side_failed+=("${!i}")
        cat "$outputs/$i"
    done
    rm -rf "$outputs"
    ((${#side_by_side_failed[@]} == 0))
}

# command_usage: the usage line of the running command, from its "# about:" line.
command_usage() {
    local about
    about=$(sed -n 's/^# about: //p' "$0")
    echo "usage: ./project $(basename "$0" .sh)    ($about)"
}

# no_options ARGUMENT...: for a command that takes no arguments: -h/--help prints its usage and
# ends the command; anything else is refused with a message.
no_options() {
    (($# == 0)) && return 0
    case $1 in
        -h | --help) command_usage; exit 0 ;;
        -*) echo "error: unknown option: $1" >&2 ;;
        *) echo "error: unexpected argument: $1" >&2 ;;
    esac
    command_usage >&2
    exit 2
}

# lock_build PRESET: waits until no other command of this clone uses build/PRESET, then holds
# the lock until the calling command ends (the lock is an open file of the command's shell).
# Taking it again in the same command does nothing.
declare -A HELD_BUILD_LOCKS=()
lock_build() {
    [[ -n ${HELD_BUILD_LOCKS[$1]:-} ]] && return 0
    [[ -d build ]] || mkdir -p build
    local fd
    exec {fd}>>"build/$1.lock"
    if ! flock --nonblock "$fd"; then
        echo "Waiting for another command of this clone to finish with build/$1 ..."
        flock "$fd"
    fi
    HELD_BUILD_LOCKS[$1]=$fd
}

# show_log_end LOG: the last lines of a step's log, to stderr, after a failure.
show_log_end() {
    echo "---- the end of $1 ----" >&2
    tail -n 40 "$1" >&2
    echo "---- (the whole log: $1) ----" >&2
}

# configured_here PRESET: true when build/PRESET has a CMake cache made for this checkout with
# the presets' generator; one copied or moved from another place, or made with another generator,
# cannot be configured again and is removed.
configured_here() {
    local dir=build/$1 cache
    [[ -f $dir/CMakeCache.txt ]] || return 1
    cache=$(<"$dir/CMakeCache.txt")
    if [[ $cache != *$'\n'"CMAKE_HOME_DIRECTORY:INTERNAL=$PWD"$'\n'* ]]; then
        echo "build/$1 was configured for another checkout: removing it to configure afresh"
    elif [[ $cache != *$'\n'"CMAKE_GENERATOR:INTERNAL=Ninja"$'\n'* ]]; then
        echo "build/$1 was configured with another generator than Ninja: removing it to configure afresh"
    else
        return 0
    fi
    rm -rf "$dir"
    return 1
}

# needs_configure PRESET: true when build/PRESET has no complete configuration for this checkout,
# or the presets changed since. A complete one is rerun by `cmake --build` itself when a CMake file
# of the project changes, so it need not be configured again.
needs_configure() {
    local dir=build/$1
    configured_here "$1" && [[ -f $dir/build.ninja ]] || return 0
    [[ CMakePresets.json -nt $dir/CMakeCache.txt ]]
}

# build_preset PRESET [CMAKE_OPTION...]: takes the build folder's lock, configures the preset when
# needed (always when options are given) and builds it. The output goes to build/PRESET.log; a
# failed step shows the end of it.
build_preset() {
    local preset=$1 log=build/$1.log
    shift
    check_jobs
    lock_build "$preset"
    : >"$log"
    if (($# > 0)) || needs_configure "$preset"; then
        echo "Configuring build/$preset ..."
        if ! cmake --preset "$preset" "$@" >>"$log" 2>&1 </dev/null; then
            echo "error: configuring build/$preset failed" >&2
            show_log_end "$log"
            exit 1
        fi
        # CMake leaves an unchanged cache as it is: newer than the presets now, it says so.
        touch "build/$preset/CMakeCache.txt"
    fi
    echo "Building build/$preset (log: $log) ..."
    if ! cmake --build --preset "$preset" --parallel "$(build_jobs)" >>"$log" 2>&1 </dev/null; then
        echo "error: building build/$preset failed" >&2
        show_log_end "$log"
        exit 1
    fi
    # The build's output stays in the log, but not a compiler's warning: each once, at the shortest
    # path that compiled it (the same unit's line in a faulted or deep-path copy is the same warning).
    local output=''
    IFS= read -r -d '' output <"$log" || true
    [[ $output == *": warning: "* ]] || return 0
    awk '/: warning: / { key = $0; if (match(key, /:[0-9]+(:[0-9]+)?: warning: /)) { unit = substr(key, 1, RSTART - 1); sub(/.*\//, "", unit); key = unit substr(key, RSTART) } if (!(key in line)) order[n++] = key; if (!(key in line) || length($0) < length(line[key])) line[key] = $0 } END { for (i = 0; i < n; i++) print line[order[i]] }' "$log" >&2
}

# run_suite PRESET WHAT [--log FILE] [CTEST_OPTION...]: runs the preset's ctest suite. Its whole
# output goes to build/PRESET/ctest.log (or FILE); the screen shows what failed (each failed test's
# output, as the presets ask for it) and ctest's closing lines, not a line per passed test; the
# last line is the verdict on WHAT. Returns ctest's exit status. The log and a JUnit report
# (--output-junit) are written under names ending in ".partial" and take their own names when
# ctest has ended, so that an interrupted run leaves nothing that passes for a whole one, and the
# earlier run's are removed first.
run_suite() {
    local preset=$1 what=$2 log=build/$1/ctest.log status
    shift 2
    if [[ ${1:-} == --log ]]; then
        log=$2
        shift 2
    fi
    # The screen names the log and the JUnit report that ctest writes (relative to the build folder).
    local where="log: $log" option previous='' options=() junit=''
    for option in "$@"; do
        if [[ $previous == --output-junit ]]; then
            junit=build/$preset/$option
            where+="; JUnit report: $junit"
            options+=("$option.partial")
        else
            options+=("$option")
        fi
        previous=$option
    done
    rm -f "$log" "$log.partial" ${junit:+"$junit" "$junit.partial"}
    echo "Running the test suite ($where) ..."
    set +e
    ctest --preset "$preset" --no-tests=error --parallel "$(build_jobs)" "${options[@]}" </dev/null 2>&1 |
        tee "$log.partial" | grep -vE '^ *(Start +[0-9]+:|[0-9]+/[0-9]+ Test +#[0-9]+: .* +Passed +[0-9.]+ sec$)|^Test project '
    status=${PIPESTATUS[0]}
    set -e
    mv "$log.partial" "$log"
    if [[ -n $junit && -f $junit.partial ]]; then mv "$junit.partial" "$junit"; fi
    if ((status != 0)); then
        echo "$what FAILED (ctest exit status $status); the failed tests are listed above." >&2
        return "$status"
    fi
    echo "$what passed."
}

# run_self_checks LANE: runs the lane's known-bad inputs, the rows of tests/self_checks.tsv (or
# of the table SELF_CHECKS names) whose lane is LANE, one after another. Each row's command is
# run by this shell (it may call the helpers here and the lane's own functions) with no standard
# input, and must fail: end with exactly the row's status and print the row's text. Each row's
# output goes to build/self-checks/LANE/NAME.txt. Prints one line when every row failed as it
# must; otherwise names each row that did not, with the end of its output, and returns 1. A lane
# runs its rows before its real checks: a check that lets a known-bad input through has no
# verdict to give. A lane without rows fails too.
run_self_checks() {
    local lane=$1 table=${SELF_CHECKS:-tests/self_checks.tsv} dir=build/self-checks/$1
    local row_lane name status text command output content got rows=0 problems=()
    rm -rf "$dir"
    mkdir -p "$dir"
    while IFS=$'\t' read -r row_lane name status text command; do
        [[ $row_lane == "$lane" ]] || continue
        rows=$((rows + 1))
        output=$dir/$name.txt
        got=0
        (eval "$command") </dev/null >"$output" 2>&1 || got=$?
        if ((got == 0)); then
            problems+=("$name PASSED: $command")
        elif [[ $got != "$status" ]]; then
            problems+=("$name failed with status $got, not $status: $command")
        elif IFS= read -r -d '' content <"$output" || true; [[ $content != *"$text"* ]]; then
            problems+=("$name failed without \"$text\" in its output: $command")
        else
            continue
        fi
        echo "---- the end of $output ----" >&2
        tail -n 20 "$output" >&2
    done <"$table"
    ((rows > 0)) || problems+=("$table has no row for the $lane lane")
    if ((${#problems[@]} > 0)); then
        printf 'error: known-bad input %s\n' "${problems[@]}" >&2
        echo "The $lane lane FAILED: its known-bad inputs do not all fail as they must ($table; outputs: $dir/)." >&2
        return 1
    fi
    echo "Known-bad inputs failed as they must: $rows of $rows ($table; outputs: $dir/)."
}

# ctest_canary PRESET ENTRY PROGRAM [ARGUMENT...]: runs the canary ENTRY of the preset's build
# through run_suite, as the real suite runs; its output goes to build/PRESET/canaries/ENTRY.log.
# The build registers the entry from this very row of tests/self_checks.tsv, as a run of the
# program target PROGRAM with the arguments (tests/canaries/CMakeLists.txt), and only while
# PROJECT_CANARIES is set: a plain ctest never sees it.
ctest_canary() {
    [[ -d build/$1/canaries ]] || mkdir -p "build/$1/canaries"
    PROJECT_CANARIES=1 run_suite "$1" "The canary $2" --log "build/$1/canaries/$2.log" -R "^${2//./\\.}\$"
}

# library_units [BUILD]: the library units, one per line, relative to the root, as the build in
# BUILD (default: build/default) read them from the libraries' folders (CMakeLists.txt writes the
# list when it configures).
library_units() {
    local list=${1:-build/default}/library_units.txt
    if [[ ! -f $list ]]; then
        echo "error: $list is missing: configure ${1:-build/default} first" >&2
        return 1
    fi
    cat "$list"
}

# check_coverage_data DIR: stops with a message when DIR holds no coverage data of some library
# unit (no .gcda file of that name), naming the likely cause.
check_coverage_data() {
    local dir=$1 unit missing=()
    local -A found=()
    local name
    while IFS= read -r name; do
        found[$name]=1
    done < <(find "$dir" -name wine-prefix -prune -o -name '*.c.gcda' -printf '%f\n')
    while IFS= read -r unit; do
        [[ -n ${found[$(basename "$unit").gcda]:-} ]] || missing+=("$unit")
    done < <(library_units "$dir")
    ((${#missing[@]} == 0)) && return 0
    echo "error: no coverage data found in $dir for: ${missing[*]}" >&2
    if [[ -n ${GCOV_PREFIX:-} ]]; then
        echo "       GCOV_PREFIX is set ($GCOV_PREFIX): the programs wrote their data under it; unset it" >&2
    else
        echo "       the programs wrote no .gcda files there (did they run, and with coverage instrumentation?)" >&2
    fi
    return 1
}

# library_coverage DATA_DIR TITLE GCOVR_OPTION...: the library units' coverage from the data files
# under DATA_DIR, with the project's gcovr settings (gcovr.cfg) and TITLE on every HTML page.
library_coverage() {
    local data=$1 title=$2 folder filters=()
    shift 2
    # Only the libraries' folders count, whichever program's data files are read.
    while IFS= read -r folder; do
        filters+=(--filter "$folder/")
    done < <(library_units "$data" | sed 's|/[^/]*$||' | sort -u)
    gcovr --config gcovr.cfg --root . "${filters[@]}" --html-title "$title" "$@" "$data"
}
