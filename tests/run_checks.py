"""Runs check_programs.py's checks (its usage says how) from its cached bytecode: a script that
Python is started on is compiled on every start, a module it imports is compiled once. Started
with -X pycache_prefix=DIR (as the build's ctest entries are), it caches the modules' bytecode
in DIR, whatever PYTHONDONTWRITEBYTECODE says, and so leaves no __pycache__ in the source tree."""
import sys

if sys.pycache_prefix:
    sys.dont_write_bytecode = False

import check_programs  # after the switch above, so that it is cached

sys.exit(check_programs.main())
