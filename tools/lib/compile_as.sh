# compile_as [--std=STD] BUILD FORM UNIT FILE [OPTION...]: compiles FILE (no output) as the build in
# BUILD compiles UNIT (a path relative to the root), from the folder where it does, without
# coverage instrumentation, with the options added at the end. FORM is the unit's form:
# "framework", as a test program compiles its copy (the framework's tracked allocation), or
# "plain-malloc", the installed library's form (LIBRARY_PLAIN_MALLOC). --std=STD puts -std=STD in
# place of the command's language standard. Sourced by the lanes that compile files as the build
# does (clang, c99); it lives outside tools/*.sh, so ./project never takes it for a command.
# compile_command [--std=STD] BUILD FORM UNIT: that compile command, one argument a line, the folder
# it runs from first.
compile_command() {
    local std=''
    if [[ $1 == --std=* ]]; then
        std=${1#--std=}
        shift
    fi
    python3 - "$PWD/$3" "$1/compile_commands.json" "$2" "$std" <<'PY'
import json, shlex, sys
unit, database, form, std = sys.argv[1:]
for entry in json.load(open(database)):
    args = shlex.split(entry["command"])
    if entry["file"] == unit and ("-DLIBRARY_PLAIN_MALLOC" in args) == (form == "plain-malloc"):
        out = args.index("-o")
        del args[out:out + 2]
        args = [a for a in args if a not in ("--coverage", "-c", unit) and not a.startswith("-fprofile")]
        if std:
            standards = [i for i, a in enumerate(args) if a.startswith("-std=")]
            if not standards:
                sys.exit(f"the compile command of {unit} names no language standard to replace")
            for i in standards:
                args[i] = "-std=" + std
        print(entry["directory"])
        print("\n".join(args))
        break
else:
    sys.exit(f"no compile command of {unit} in the {form} form in {database}")
PY
}

compile_as() {
    local std=()
    if [[ $1 == --std=* ]]; then
        std=("$1")
        shift
    fi
    local file=$4 command
    mapfile -t command < <(compile_command "${std[@]}" "$1" "$2" "$3") && ((${#command[@]} > 1)) || return 2
    shift 4
    (cd "${command[0]}" && "${command[@]:1}" "$@" -c "$OLDPWD/$file" -o /dev/null)
}
