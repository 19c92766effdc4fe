#!/bin/sh
# A canary of lint's shell check on a script for sh, as its #! line says: a test of bash's
# (SC3010, a warning) and an unquoted expansion (SC2086, a note).
if [[ -n ${HOME:-} ]]; then echo $HOME; fi
